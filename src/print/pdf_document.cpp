// SPDX-License-Identifier: MIT
#include "print/pdf_document.h"

#include "files/whole_file.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <memory>

namespace kve {

namespace {

// A document's fonts come from the platform plug-in, which only a
// QGuiApplication loads. "offscreen" needs no display.
class GuiForPrinting
{
public:
    GuiForPrinting()
    {
        if (QCoreApplication::instance())
            return;
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
    }

private:
    int m_argc = 3;
    char m_name[7] = "kvectl";
    char m_option[10] = "-platform";
    char m_platform[10] = "offscreen";
    char* m_argv[4] = {m_name, m_option, m_platform, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
};

} // namespace

QByteArray PdfFromHtml(const QString& html, const QString& title)
{
    GuiForPrinting gui;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("kveconf"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        // Numbers stay on one line; headers may wrap.
        document.setDefaultStyleSheet(QStringLiteral("td { white-space: nowrap; } th { background-color: #e8e8e8; }"));
        document.setHtml(html);
        // Laid out in points, as the font sizes are; print() scales the pages
        // to the writer's resolution.
        document.setPageSize(writer.pageLayout().paintRect(QPageLayout::Point).size());
        document.print(&writer);
    }
    return bytes;
}

FileResult WritePdf(const QString& path, const QString& html, const QString& title)
{
    if (QFileInfo::exists(path))
        return FileResult::failure(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return SaveWholeFile(path, PdfFromHtml(html, title));
}

} // namespace kve
