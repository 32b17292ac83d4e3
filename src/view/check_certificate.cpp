// SPDX-License-Identifier: MIT
#include "view/check_certificate.h"

#include "view/csv_field.h"
#include "view/units.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace kve {

namespace {

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—");
}

QString orDash(const QString& text)
{
    // Blank text prints a dash; otherwise the trimmed text is escaped.
    return text.trimmed().isEmpty() ? QStringLiteral("—") : esc(text.trimmed());
}

QString row(const QString& caption, const QString& escapedValue)
{
    // The caption is escaped here; the value must arrive already escaped or be generated text such
    // as a number.
    return QStringLiteral("<tr><td>%1</td><td><b>%2</b></td></tr>").arg(esc(caption), escapedValue);
}

QString cells(const QStringList& escaped, const char* tag = "td")
{
    QString line = QStringLiteral("<tr>");
    for (const QString& c : escaped)
        line += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), c);
    return line + QStringLiteral("</tr>");
}

QString unitText(uint16_t unit)
{
    return QString::fromUtf8(MeasurementUnitText(unit));
}

QString strokeText(Stroke stroke)
{
    return stroke == Stroke::Up ? QStringLiteral("вверх") : QStringLiteral("вниз");
}

std::vector<Stroke> strokesOf(const CheckRecord& check)
{
    std::vector<double> percents;
    for (const CheckPoint& p : check.points)
        percents.push_back(p.percent);
    return StrokesOf(percents);
}

QString checkTables(const CheckRecord& check)
{
    // figures() and strokes are both derived from the same point list, so index i matches across
    // points, figures and strokes.
    const CheckFigures figures = check.figures();
    const std::vector<Stroke> strokes = strokesOf(check);
    const QString unit = esc(unitText(check.scale.unit));
    QString html = QStringLiteral("<h3>Результаты поверки %1</h3>").arg(StageText(check.stage));
    html += QStringLiteral("<p>Начата %1; в каждой точке среднее %2 показаний, допустимый разброс %3 %4.</p>")
                .arg(check.started.toString(QStringLiteral("dd.MM.yyyy hh:mm")))
                .arg(check.readings)
                .arg(PressureText(check.stableLimit), unit);
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");
    html += cells({QStringLiteral("№"), QStringLiteral("Ход"), QStringLiteral("Точка, %"),
                   QStringLiteral("Эталон, ") + unit, QStringLiteral("Прибор, ") + unit,
                   QStringLiteral("Разброс, ") + unit, QStringLiteral("Погрешность, ") + unit, QStringLiteral("γ, %"),
                   QStringLiteral("Вывод")},
                  "th");
    for (size_t i = 0; i < check.points.size(); ++i) {
        const CheckPoint& p = check.points[i];
        const PointFigures& f = figures.points[i];
        // An unmeasured point shows its reference and verdict, with dashes where its figures would
        // be zeros.
        if (!p.measured()) {
            html += cells({QString::number(i + 1), strokeText(strokes[i]), QString::number(p.percent, 'g', 6),
                           PressureText(p.reference), QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("—"),
                           QStringLiteral("—"), VerdictText(f.verdict)});
            continue;
        }
        html += cells({QString::number(i + 1), strokeText(strokes[i]), QString::number(p.percent, 'g', 6),
                       PressureText(p.reference), PressureText(f.mean), PressureText(f.spread), PressureText(f.error),
                       PercentText(f.gamma), VerdictText(f.verdict)});
    }
    html += QStringLiteral("</table>");
    // The variation table appears only when a downward point found an upward partner; a run that
    // only rises has none.
    if (!figures.pairs.empty()) {
        html += QStringLiteral("<p>Вариация (допускается %1 %):</p>").arg(PercentText(check.limits.variation));
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">");
        html += cells({QStringLiteral("Точка, %"), QStringLiteral("Точки №"), QStringLiteral("Вариация, %"),
                       QStringLiteral("Вывод")},
                      "th");
        for (const PairFigures& pair : figures.pairs) {
            // Variation stays 0 for a pair with an unmeasured side, so a dash is printed instead.
            const bool measured = check.points[size_t(pair.up)].measured()
                                  && check.points[size_t(pair.down)].measured();
            // The up point's percent equals the down point's, since PairsOf pairs only equal
            // percents.
            html += cells({QString::number(check.points[size_t(pair.up)].percent, 'g', 6),
                           QStringLiteral("%1 и %2").arg(pair.up + 1).arg(pair.down + 1),
                           measured ? PercentText(pair.variation) : QStringLiteral("—"), VerdictText(pair.verdict)});
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("<p>Заключение %1: <b>%2</b></p>").arg(StageText(check.stage), VerdictText(figures.overall));
    return html;
}

} // namespace

QDate NextDueDate(const QDate& date, int intervalMonths)
{
    // QDate::addMonths clamps to the month's last day, e.g. 31.01 plus one month gives the end of
    // February.
    return date.addMonths(intervalMonths);
}

QString CertificateHtml(const CertificateInfo& info, std::span<const CheckRecord> checks)
{
    const CheckDevice& d = info.device;
    const QString unit = unitText(d.unit);
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>");
    html += QStringLiteral("<h2>Свидетельство о поверке № %1</h2>").arg(esc(info.number));
    html += QStringLiteral("<p>Дата поверки: %1</p>").arg(dateText(info.date));
    html += QStringLiteral("<table cellpadding=\"2\">");
    QString model = QString::number(d.model);
    // The user text is escaped together with the model at the next row.
    if (!d.userText.isEmpty())
        model += QStringLiteral(" (") + d.userText + u')';
    html += row(QStringLiteral("Прибор, модель"), esc(model));
    html += row(QStringLiteral("Заводской номер"), QString::number(d.serial));
    // The range and, below, the limits come from the first check only.
    if (!checks.empty()) {
        const CheckScale& s = checks.front().scale;
        html += row(QStringLiteral("Диапазон измерений"),
                    PressureText(s.lower) + QStringLiteral(" … ") + PressureText(s.upper) + u' ' + esc(unit));
    }
    html += row(QStringLiteral("Единица измерения"), esc(unit));
    html += row(QStringLiteral("Сетевой адрес"), QString::number(d.address));
    html += row(QStringLiteral("Версия программы"),
                QStringLiteral("%1 (аппаратная %2)").arg(d.software).arg(d.hardware));
    html += row(QStringLiteral("Класс точности прибора"), orDash(d.accuracyClass));
    html += row(QStringLiteral("Эталон"), orDash(info.reference.name));
    html += row(QStringLiteral("Заводской номер эталона"), orDash(info.reference.serial));
    html += row(QStringLiteral("Свидетельство эталона"), orDash(info.reference.certificate));
    html += row(QStringLiteral("Эталон действителен до"), orDash(info.reference.due));
    html += row(QStringLiteral("Условия поверки"), orDash(info.conditions));
    html += row(QStringLiteral("Поверитель"), orDash(info.technician));
    if (!checks.empty()) {
        const CheckLimits& l = checks.front().limits;
        html += row(QStringLiteral("Допускаемая погрешность"),
                    QStringLiteral("±") + PercentText(l.error) + QStringLiteral(" % диапазона"));
        html += row(QStringLiteral("Допускаемая вариация"), PercentText(l.variation) + QStringLiteral(" % диапазона"));
    }
    html += QStringLiteral("</table>");
    for (const CheckRecord& check : checks)
        html += checkTables(check);
    // The final verdict is the last check's overall, not the worst over all checks.
    const Verdict final = checks.empty() ? Verdict::Incomplete : checks.back().figures().overall;
    html += QStringLiteral("<h3>Заключение: прибор %1</h3>").arg(VerdictText(final));
    // A due date is printed only for Pass or Marginal; Incomplete and Fail get a dash.
    const bool fit = final == Verdict::Pass || final == Verdict::Marginal;
    html += QStringLiteral("<p>Следующая поверка: %1</p>")
                .arg(fit ? dateText(NextDueDate(info.date, info.intervalMonths)) : QStringLiteral("—"));
    html += QStringLiteral("<p>Поверитель: %1 ____________</p></body></html>").arg(orDash(info.technician));
    return html;
}

namespace {

QString exact(double value)
{
    // 17 significant digits read back as the same double.
    return QString::number(value, 'g', 17);
}

QString exactFloat(float value)
{
    // 9 significant digits read back as the same float.
    return QString::number(double(value), 'g', 9);
}

} // namespace

QByteArray CertificateCsv(const CertificateInfo& info, std::span<const CheckRecord> checks)
{
    QString text = QString::fromLatin1(kCertificateCsvHeader) + QStringLiteral("\r\n");
    for (const CheckRecord& check : checks) {
        const std::vector<Stroke> strokes = strokesOf(check);
        // Any stage other than AsFound is written as as_left.
        const QString stage = check.stage == CheckStage::AsFound ? QStringLiteral("as_found")
                                                                 : QStringLiteral("as_left");
        // The check's scale, limits and settings, identical on every line of this check.
        const QString tail = QStringList{CsvField(unitText(check.scale.unit)),
                                         exact(check.scale.lower),
                                         exact(check.scale.upper),
                                         exact(check.limits.error),
                                         exact(check.limits.variation),
                                         QString::number(check.readings),
                                         exact(check.stableLimit)}
                                 .join(u',');
        for (size_t i = 0; i < check.points.size(); ++i) {
            const CheckPoint& p = check.points[i];
            const QString head = QStringList{CsvField(info.number),
                                             stage,
                                             QString::number(i + 1),
                                             exact(p.percent),
                                             strokes[i] == Stroke::Up ? QStringLiteral("up") : QStringLiteral("down"),
                                             exact(p.nominal),
                                             exact(p.reference)}
                                     .join(u',');
            // Index of the first averaged reading. Example: 12 readings with used 10 gives
            // firstUsed 2, so readings 3 to 12 are marked used.
            const size_t firstUsed = p.readings.size() - size_t(p.used);
            // A point without readings still gets one line: reading, value, IZMERR and rejected
            // empty, used 0.
            if (p.readings.empty())
                text += head + QStringLiteral(",,,,,0,") + tail + QStringLiteral("\r\n");
            for (size_t k = 0; k < p.readings.size(); ++k) {
                const CheckReading& r = p.readings[k];
                // IZMERR is four uppercase hex digits after a lowercase "0x", e.g. 26 gives
                // 0x001A; rejected and used are 1 or 0, and nothing is marked used on an
                // unmeasured point.
                text += head + u',' + QString::number(k + 1) + u',' + exactFloat(r.value) + u',' + QStringLiteral("0x")
                        + QString::number(r.errorWord, 16).rightJustified(4, u'0').toUpper() + u','
                        + (r.rejected ? u'1' : u'0') + u',' + (p.measured() && k >= firstUsed ? u'1' : u'0') + u','
                        + tail + QStringLiteral("\r\n");
            }
        }
    }
    return text.toUtf8();
}

CertificateFiles NextCertificateFiles(const QString& workingFolder, uint32_t serial)
{
    const QString serialText = QString::number(serial);
    const QDir folder(QDir(workingFolder).filePath(QString::fromLatin1(kCertificateFolder) + u'/' + serialText));
    // Only "<serial>-<digits>" with .pdf or .csv matches; either extension counts toward the
    // number and other files are ignored.
    const QRegularExpression numbered(QStringLiteral("^%1-(\\d+)\\.(pdf|csv)$").arg(serialText));
    int highest = 0;
    for (const QString& name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = numbered.match(name);
        // Example: 123-1.pdf and 123-3.csv give highest 3, so the next is 123-4; an empty or
        // missing folder gives 123-1.
        if (m.hasMatch())
            highest = std::max(highest, m.captured(1).toInt());
    }
    CertificateFiles files;
    files.number = serialText + u'-' + QString::number(highest + 1);
    files.pdf = folder.filePath(files.number + QStringLiteral(".pdf"));
    files.csv = folder.filePath(files.number + QStringLiteral(".csv"));
    return files;
}

QString CsvBeside(const QString& pdfPath)
{
    QString path = pdfPath;
    // ".pdf" is removed in any letter case; any other name just gets ".csv" appended, e.g.
    // "report" gives "report.csv".
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path.chop(4);
    return path + QStringLiteral(".csv");
}

} // namespace kve
