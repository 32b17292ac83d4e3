// SPDX-License-Identifier: MIT
// The loadable PDF writer (kve_pdf): WritePdf behind a C entry. kvectl loads
// it through pdf_loader.h; the window links kve_print directly.

#include "print/pdf_document.h"
#include "print/pdf_module_entry.h"

#include <QString>

#include <type_traits>

extern "C" __attribute__((visibility("default"))) int
kve_write_pdf(const char* path, const char* html, const char* title, KvePdfFailure failed, void* context)
{
    const kve::FileResult r = kve::WritePdf(QString::fromUtf8(path), QString::fromUtf8(html), QString::fromUtf8(title));
    if (!r)
        failed(context, r.message.toUtf8().constData(), r.reason.toUtf8().constData());
    return r ? 1 : 0;
}

// The type the loader calls it by.
static_assert(std::is_same_v<decltype(&kve_write_pdf), KveWritePdf>);
