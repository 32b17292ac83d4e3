// SPDX-License-Identifier: MIT
#pragma once

#include "files/settings_file.h"

#include <QString>
#include <QStringList>

namespace kve {

// Where the PDF writer module is looked for, first found wins: beside an
// installed program (<bindir>/../lib/<multiarch>/kveconf/, on Debian
// lib/x86_64-linux-gnu/kveconf), then where the build put it.
QStringList PdfModuleCandidates();

// WritePdf (pdf_document.h) through the module, loaded on the first call and
// kept: Qt Gui is mapped into the process only then. With no module found,
// or one without the entry, nothing is written and the message names the file.
FileResult WritePdfByModule(const QString& path, const QString& html, const QString& title);
FileResult WritePdfByModule(const QStringList& candidates, const QString& path, const QString& html,
                            const QString& title);

// For a run that needs an application object before it writes a PDF (kvectl
// holding a translator): while it lives, the application is the module's
// QGuiApplication, which the writer can print with. begun() is false when
// the module is not found or an application exists; the caller then makes
// its own, and a later write says what is wrong, as it always does.
class PdfApplication
{
public:
    PdfApplication();
    ~PdfApplication();
    PdfApplication(const PdfApplication&) = delete;
    PdfApplication& operator=(const PdfApplication&) = delete;
    bool begun() const { return m_end != nullptr; }

private:
    void (*m_end)() = nullptr;
};

} // namespace kve
