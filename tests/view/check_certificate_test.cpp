// SPDX-License-Identifier: MIT
// The certificate of a calibration check: every figure it shows follows from
// its raw CSV alone, device texts are escaped, and a new certificate never
// takes the name of an old one.
#include "view/check_certificate.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace kve {
namespace {

// Builds one stage over 0..250 kPa with K = 0.5 %, a variation limit of 0.4 %, three readings per
// point and a stable limit of 0.05, planned at 0, 50, 100, 50, 0. The readings and used vectors
// need one entry per point.
CheckRecord check(CheckStage stage, std::vector<std::vector<float>> readings, std::vector<int> used)
{
    CheckRecord r;
    r.stage = stage;
    r.scale = {2, 0.0, 250.0};
    r.limits = {0.5, 0.4};
    r.readings = 3;
    r.stableLimit = 0.05;
    r.started = QDateTime(QDate(2025, 4, 1), QTime(10, 0));
    const std::vector<double> percents{0, 50, 100, 50, 0};
    r.points = PlanPoints(percents, r.scale);
    r.points[3].reference = 125.3; // typed rather than nominal
    for (size_t i = 0; i < r.points.size(); ++i) {
        for (const float v : readings[i])
            r.points[i].readings.push_back({v, 0, false});
        r.points[i].used = used[i];
    }
    return r;
}

// The user text and the reference name carry markup characters that the HTML must escape; the
// 24-month interval sets the next check date.
CertificateInfo info()
{
    CertificateInfo i;
    i.number = QStringLiteral("123456-1");
    i.date = QDate(2025, 4, 1);
    i.device.serial = 123456;
    i.device.model = 20;
    i.device.software = 7;
    i.device.hardware = 2;
    i.device.address = 17;
    i.device.userText = QStringLiteral("<b>Линия & 2</b>");
    i.device.accuracyClass = QStringLiteral("0.5");
    i.reference = {QStringLiteral("Калибратор <К>"), QStringLiteral("A-17"), QStringLiteral("С-2024/55"),
                   QStringLiteral("01.01.2026")};
    i.conditions = QStringLiteral("20 °C, 45 %, 101 кПа");
    i.technician = QStringLiteral("Иванов И.И.");
    i.intervalMonths = 24;
    return i;
}

std::vector<CheckRecord> asFoundAndAsLeft()
{
    // As found, the first point averages its last three readings to 0.61. The second averages
    // 126.05, which is 1.05 over, or 0.42 %, so marginal. The top averages 251.55. As left, the
    // fifth point was never read.
    return {check(CheckStage::AsFound,
                  {{0.9f, 0.61f, 0.6f, 0.62f},
                   {126.0f, 126.1f, 126.05f},
                   {251.6f, 251.55f, 251.5f},
                   {126.2f, 126.25f, 126.3f},
                   {0.7f, 0.7f, 0.71f}},
                  {3, 3, 3, 3, 3}),
            check(CheckStage::AsLeft,
                  {{0.01f, 0.0f, 0.02f},
                   {125.1f, 125.05f, 125.0f},
                   {250.1f, 250.1f, 250.12f},
                   {125.3f, 125.32f, 125.31f},
                   {}},
                  {3, 3, 3, 3, 0})};
}

// The CSV read back as a table of named columns.
std::vector<std::map<QString, QString>> csvRows(const QByteArray& csv)
{
    // Splits on every comma, so this reads only CSV whose fields hold no quoted commas, as
    // info()'s number ensures.
    const QStringList lines = QString::fromUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QStringList header = lines.front().split(u',');
    std::vector<std::map<QString, QString>> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u',');
        EXPECT_EQ(fields.size(), header.size()) << lines[i].toStdString();
        std::map<QString, QString> row;
        for (qsizetype k = 0; k < header.size() && k < fields.size(); ++k)
            row[header[k]] = fields[k];
        rows.push_back(row);
    }
    return rows;
}

// Every figure, recomputed from the CSV alone, as the certificate's tables
// would print it, in their order.
QStringList figuresFromCsv(const QByteArray& csv)
{
    struct Point
    {
        double percent = 0, reference = 0, lower = 0, upper = 0, permitted = 0, permittedVariation = 0;
        QString stroke;
        std::vector<double> used;
    };
    // Readings are grouped by stage in order of first appearance, then by point number, which the
    // map keeps ascending. Each CSV row is one reading, and only rows with used equal to 1 add a
    // value.
    std::map<QString, std::map<int, Point>> stages;
    std::vector<QString> stageOrder;
    for (const auto& row : csvRows(csv)) {
        const QString stage = row.at(QStringLiteral("stage"));
        if (std::find(stageOrder.begin(), stageOrder.end(), stage) == stageOrder.end())
            stageOrder.push_back(stage);
        Point& p = stages[stage][row.at(QStringLiteral("point")).toInt()];
        p.percent = row.at(QStringLiteral("percent")).toDouble();
        p.reference = row.at(QStringLiteral("reference")).toDouble();
        p.lower = row.at(QStringLiteral("lower")).toDouble();
        p.upper = row.at(QStringLiteral("upper")).toDouble();
        p.permitted = row.at(QStringLiteral("permitted_error")).toDouble();
        p.permittedVariation = row.at(QStringLiteral("permitted_variation")).toDouble();
        p.stroke = row.at(QStringLiteral("stroke"));
        if (row.at(QStringLiteral("used")) == QStringLiteral("1"))
            p.used.push_back(row.at(QStringLiteral("value")).toDouble());
    }
    // Uses the check's thresholds: beyond the permitted share is unfit, beyond 0.8 of it is
    // marginal, and anything else is fit.
    const auto verdict = [](double share, double permitted) {
        return std::fabs(share) > permitted         ? QStringLiteral("не годен")
               : std::fabs(share) > 0.8 * permitted ? QStringLiteral("годен, на границе допуска")
                                                    : QStringLiteral("годен");
    };
    QStringList figures;
    for (const QString& stage : stageOrder) {
        std::map<int, double> errors;
        for (const auto& [number, p] : stages[stage]) {
            figures << QString::number(number) << QString::number(p.reference, 'f', 4);
            if (p.used.empty()) {
                figures << QStringLiteral("не завершена");
                continue;
            }
            double sum = 0;
            for (const double v : p.used)
                sum += v;
            const double mean = sum / double(p.used.size());
            const double spread = *std::max_element(p.used.begin(), p.used.end())
                                  - *std::min_element(p.used.begin(), p.used.end());
            const double error = mean - p.reference;
            // The span comes from the lower and upper columns; at the as-found top, 1.55 / 250 *
            // 100 = 0.62 %.
            const double gamma = error / (p.upper - p.lower) * 100;
            errors[number] = error;
            figures << QString::number(mean, 'f', 4) << QString::number(spread, 'f', 4)
                    << QString::number(error, 'f', 4) << QString::number(gamma, 'f', 3) << verdict(gamma, p.permitted);
        }
        // The variation of each downward point against the upward one of its share.
        for (const auto& [down, pd] : stages[stage]) {
            if (pd.stroke != QStringLiteral("down"))
                continue;
            // Points match by exact equality of the percent parsed from text. Here points 2 and 4
            // pair at 50 %, and 1 and 5 at 0 %.
            for (const auto& [up, pu] : stages[stage])
                if (pu.stroke == QStringLiteral("up") && pu.percent == pd.percent) {
                    figures << QStringLiteral("%1 и %2").arg(up).arg(down);
                    if (errors.count(up) && errors.count(down)) {
                        // As found at 50 %: 1.05 up and 0.95 down against the typed 125.3 give 0.1
                        // / 250 * 100, about 0.040 %.
                        const double v = std::fabs(errors[up] - errors[down]) / (pd.upper - pd.lower) * 100;
                        figures << QString::number(v, 'f', 3) << verdict(v, pd.permittedVariation);
                    } else {
                        // A pair with an unmeasured side gets only the incomplete mark, as the
                        // as-left 0 % pair does.
                        figures << QStringLiteral("не завершена");
                    }
                }
        }
    }
    return figures;
}

// The same figures as the certificate's tables show them.
QStringList figuresOnCertificate(const QString& html)
{
    // Only rows made wholly of td cells holding no tags match; other rows are passed over.
    static const QRegularExpression rowPattern(QStringLiteral("<tr>((?:<td>[^<]*</td>)+)</tr>"));
    static const QRegularExpression cellPattern(QStringLiteral("<td>([^<]*)</td>"));
    QStringList figures;
    for (auto rows = rowPattern.globalMatch(html); rows.hasNext();) {
        QStringList cells;
        for (auto c = cellPattern.globalMatch(rows.next().captured(1)); c.hasNext();)
            cells << c.next().captured(1);
        // Point rows and pair rows are told apart by cell count, and the output order mirrors
        // figuresFromCsv so the two lists compare whole.
        if (cells.size() == 9) { // a point: № ход точка эталон прибор разброс погрешность γ вывод
            figures << cells[0] << cells[3];
            // A dash in the device column means no readings; only the verdict follows.
            if (cells[4] == QStringLiteral("—"))
                figures << cells[8];
            else
                figures << cells[4] << cells[5] << cells[6] << cells[7] << cells[8];
        } else if (cells.size() == 4) { // a pair: точка, точки, вариация, вывод
            figures << cells[1];
            if (cells[2] == QStringLiteral("—"))
                figures << cells[3];
            else
                figures << cells[2] << cells[3];
        }
    }
    return figures;
}

TEST(CheckCertificate, EveryFigureFollowsFromTheRawCsv)
{
    const std::vector<CheckRecord> checks = asFoundAndAsLeft();
    const QString html = CertificateHtml(info(), checks);
    const QStringList shown = figuresOnCertificate(html);
    // Both tables of both checks: 5 points and 2 pairs each.
    EXPECT_EQ(shown.count(QStringLiteral("1 и 5")), 2);
    // Element-by-element equality ties each printed number and verdict to the raw readings in the
    // CSV.
    EXPECT_EQ(shown, figuresFromCsv(CertificateCsv(info(), checks)));
    // The as-found check fails at the top (+1.55 kPa = 0.62 %); the as-left
    // one was stopped before its last point.
    EXPECT_TRUE(html.contains(QStringLiteral("Заключение до настройки: <b>не годен</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Заключение после настройки: <b>не завершена</b>")));
    // While one check is unfinished, no next date is given.
    EXPECT_TRUE(html.contains(QStringLiteral("Следующая поверка: —")));
}

TEST(CheckCertificate, DeviceAndUserTextsAreEscapedAndTheHeaderComplete)
{
    std::vector<CheckRecord> checks = asFoundAndAsLeft();
    // Completing the as-left last point lets that check pass: its largest error, 250.107 at the
    // top, is about 0.043 %.
    checks[1].points[4].readings = {{0.0f, 0, false}, {0.01f, 0, false}, {0.0f, 0, false}};
    checks[1].points[4].used = 3;
    const QString html = CertificateHtml(info(), checks);
    EXPECT_FALSE(html.contains(QStringLiteral("<b>Линия")));
    EXPECT_TRUE(html.contains(QStringLiteral("20 (&lt;b&gt;Линия &amp; 2&lt;/b&gt;)")));
    EXPECT_TRUE(html.contains(QStringLiteral("Калибратор &lt;К&gt;")));
    // The closing conclusion reads fit although the as-found check failed, and the next date is
    // the certificate date plus 24 months.
    for (const char* expected :
         {"№ 123456-1", "01.04.2025", "123456", "0.0000 … 250.0000 кПа", "A-17", "С-2024/55", "01.01.2026",
          "20 °C, 45 %, 101 кПа", "Иванов И.И.", "±0.500 %", "7 (аппаратная 2)", "Заключение: прибор годен",
          // Passed: due again after the 24 months set.
          "Следующая поверка: 01.04.2027"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(expected))) << expected;
}

TEST(CheckCertificate, CsvMarksTheAveragedReadingsAndQuotesTexts)
{
    CertificateInfo withComma = info();
    withComma.number = QStringLiteral("12,3");
    const QStringList lines =
        QString::fromUtf8(CertificateCsv(withComma, asFoundAndAsLeft())).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QString::fromLatin1(kCertificateCsvHeader));
    // The first point took four readings and averaged the last three.
    EXPECT_EQ(lines[1], QStringLiteral("\"12,3\",as_found,1,0,up,0,0,1,0.899999976,0x0000,0,0,кПа,0,250,0.5,0."
                                       "40000000000000002,3,0.050000000000000003"));
    // Floats print with nine significant digits (0.61f as 0.610000014) and doubles with seventeen,
    // enough to read back the same number. The second reading is marked used where the first was
    // not.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("\"12,3\",as_found,1,0,up,0,0,2,0.610000014,0x0000,0,1,")));
    // A point never measured still has its line.
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "\"12,3\",as_left,5,0,down,0,0,,,,,0,кПа,0,250,0.5,0.40000000000000002,3,0.050000000000000003")));
}

TEST(CheckCertificate, NewNumberEachTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Files go under certificates/<serial>/ as <serial>-<n> with .pdf and .csv, starting at n = 1.
    const CertificateFiles first = NextCertificateFiles(dir.path(), 123456);
    EXPECT_EQ(first.number, QStringLiteral("123456-1"));
    EXPECT_EQ(first.pdf, dir.filePath(QStringLiteral("certificates/123456/123456-1.pdf")));
    EXPECT_EQ(first.csv, dir.filePath(QStringLiteral("certificates/123456/123456-1.csv")));

    // A CSV left alone (its PDF was removed) still holds its number.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("certificates/123456"))));
    // The highest number among this serial's files of either extension is 7, from the lone CSV, so
    // the next is 8. A file of another serial and a non-numeric name are ignored.
    for (const char* name : {"123456-1.pdf", "123456-7.csv", "654321-9.pdf", "notes-12.pdf"}) {
        QFile f(dir.filePath(QStringLiteral("certificates/123456/") + QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(NextCertificateFiles(dir.path(), 123456).number, QStringLiteral("123456-8"));
    // Another serial looks in its own folder and starts at 1.
    EXPECT_EQ(NextCertificateFiles(dir.path(), 7).number, QStringLiteral("7-1"));
    // The extension is replaced whatever its case.
    EXPECT_EQ(CsvBeside(QStringLiteral("/a/b/c.PDF")), QStringLiteral("/a/b/c.csv"));
}

} // namespace
} // namespace kve
