// SPDX-License-Identifier: MIT
// The loadable PDF writer (kve_pdf): WritePdf behind a C entry. kvectl loads
// it through pdf_loader.h; the window links kve_print directly.

#include "print/pdf_document.h"
#include "print/pdf_module_entry.h"

#include <QGuiApplication>
#include <QString>

#include <memory>

#include <type_traits>

extern "C" __attribute__((visibility("default"))) int
kve_write_pdf(const char* path, const char* html, const char* title, KvePdfFailure failed, void* context)
{
    const kve::FileResult r = kve::WritePdf(QString::fromUtf8(path), QString::fromUtf8(html), QString::fromUtf8(title));
    if (!r)
        failed(context, r.message.toUtf8().constData(), r.reason.toUtf8().constData());
    return r ? 1 : 0;
}

namespace {

int g_argc = 3;
char g_name[] = "kvectl";
char g_option[] = "-platform";
char g_platform[] = "offscreen";
char* g_argv[] = {g_name, g_option, g_platform, nullptr};
std::unique_ptr<QGuiApplication> g_application;

} // namespace

extern "C" __attribute__((visibility("default"))) int kve_pdf_application_begin()
{
    if (QCoreApplication::instance())
        return 0;
    g_application = std::make_unique<QGuiApplication>(g_argc, g_argv);
    return 1;
}

extern "C" __attribute__((visibility("default"))) void kve_pdf_application_end()
{
    g_application.reset();
}

// The types the loader calls them by.
static_assert(std::is_same_v<decltype(&kve_write_pdf), KveWritePdf>);
static_assert(std::is_same_v<decltype(&kve_pdf_application_begin), KvePdfApplicationBegin>);
static_assert(std::is_same_v<decltype(&kve_pdf_application_end), KvePdfApplicationEnd>);
