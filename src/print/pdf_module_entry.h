// SPDX-License-Identifier: MIT
#pragma once

// The door between kvectl and the PDF writer it loads on demand: kvectl itself
// starts on Qt Core alone, and Qt Gui (the fonts and the text layout a PDF
// needs) comes in only with the module, only when a certificate is written.
// Plain C types, so that nothing of either side's C++ crosses it.

extern "C" {

// Called once by the entry with the FileResult's message and reason (UTF-8)
// when the file was not written.
using KvePdfFailure = void (*)(void* context, const char* message, const char* reason);

// Writes the PDF of html (UTF-8) with its title at path (UTF-8), as WritePdf
// does: 1 when it was written, 0 when not (failed has then been called).
using KveWritePdf = int (*)(const char* path, const char* html, const char* title, KvePdfFailure failed, void* context);

// Makes the process's application object a QGuiApplication on the
// display-free platform (1), for a run that needs an application before it
// writes a PDF (to hold a translator): the writer cannot make its own then,
// and a plain QCoreApplication has no fonts. 0 when one exists already.
using KvePdfApplicationBegin = int (*)();
// Deletes the application the entry above made.
using KvePdfApplicationEnd = void (*)();
}

namespace kve {

inline constexpr const char* kWritePdfEntry = "kve_write_pdf";
inline constexpr const char* kPdfApplicationBeginEntry = "kve_pdf_application_begin";
inline constexpr const char* kPdfApplicationEndEntry = "kve_pdf_application_end";

} // namespace kve
