// SPDX-License-Identifier: MIT
#include "print/pdf_loader.h"

#include "print/pdf_module_entry.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace kve {

namespace {

// Builds a failed result; the reason is the loader's text from dlerror(), decoded as local 8-bit,
// or empty when there is none.
FileResult notLoaded(const QString& message, const char* why)
{
    FileResult r;
    r.ok = false;
    r.message = message;
    r.reason = why ? QString::fromLocal8Bit(why) : QString();
    return r;
}

// Handed to the module's write entry with the caller's FileResult as context, so a failure the
// module reports overwrites that result with its UTF-8 message and reason.
void keepFailure(void* context, const char* message, const char* reason)
{
    auto* r = static_cast<FileResult*>(context);
    r->ok = false;
    r->message = QString::fromUtf8(message);
    r->reason = QString::fromUtf8(reason);
}

} // namespace

// Candidates in order of preference, since firstFound() takes the first that exists: the installed
// module beside the program, then the one in the build tree.
QStringList PdfModuleCandidates()
{
    // /proc/self/exe rather than the application object: kvectl makes none.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString installed = QFileInfo(program).absolutePath() + QStringLiteral("/../" KVE_PDF_MODULE_DIR "/")
                              + QStringLiteral(KVE_PDF_MODULE_NAME);
    return {QDir::cleanPath(installed), QStringLiteral(KVE_PDF_MODULE_BUILT)};
}

FileResult WritePdfByModule(const QString& path, const QString& html, const QString& title)
{
    return WritePdfByModule(PdfModuleCandidates(), path, html, title);
}

namespace {

QString firstFound(const QStringList& candidates)
{
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile())
            return c;
    return {};
}

} // namespace

// Starts the module's application when the module loads and its begin entry returns 1; any other
// outcome leaves nothing to end, silently.
PdfApplication::PdfApplication()
{
    const QString found = firstFound(PdfModuleCandidates());
    if (found.isEmpty())
        return;
    // Never unloaded, as for a write.
    void* module = ::dlopen(QFile::encodeName(found).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return;
    const auto begin = reinterpret_cast<KvePdfApplicationBegin>(::dlsym(module, kPdfApplicationBeginEntry));
    const auto end = reinterpret_cast<KvePdfApplicationEnd>(::dlsym(module, kPdfApplicationEndEntry));
    // Both entries must resolve, and end is kept only after a successful begin, so the destructor
    // never ends what never began.
    if (begin && end && begin() == 1)
        m_end = end;
}

PdfApplication::~PdfApplication()
{
    if (m_end)
        m_end();
}

// The first existing candidate is loaded and its write entry called; each failure on the way names
// path as not written.
FileResult WritePdfByModule(const QStringList& candidates, const QString& path, const QString& html,
                            const QString& title)
{
    const QString found = firstFound(candidates);
    // The message lists every candidate searched.
    if (found.isEmpty())
        return notLoaded(QStringLiteral("Не найден модуль записи PDF: ") + candidates.join(QStringLiteral(", "))
                             + QStringLiteral("; файл ") + path + QStringLiteral(" не записан"),
                         nullptr);
    // Never unloaded: Qt Gui, once in, stays to the end of the process.
    void* module = ::dlopen(QFile::encodeName(found).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return notLoaded(QStringLiteral("Не удалось загрузить модуль записи PDF ") + found + QStringLiteral("; файл ")
                             + path + QStringLiteral(" не записан"),
                         ::dlerror());
    const auto write = reinterpret_cast<KveWritePdf>(::dlsym(module, kWritePdfEntry));
    if (!write)
        return notLoaded(QStringLiteral("Модуль записи PDF ") + found + QStringLiteral(" не подходит; файл ") + path
                             + QStringLiteral(" не записан"),
                         ::dlerror());
    FileResult r;
    const int written = write(path.toUtf8().constData(), html.toUtf8().constData(), title.toUtf8().constData(),
                              keepFailure, &r);
    // A zero result with the callback never called leaves r ok, so a generic failure for path is
    // returned instead.
    if (written == 0 && r.ok)
        return FileResult::failure(path);
    return r;
}

} // namespace kve
