// SPDX-License-Identifier: MIT
// kvectl check: the calibration check for automated rigs. The points are
// announced on stderr, the reference values come one per line on stdin (a
// calibrator's driver can pipe them), the results go to stdout as text or
// CSV, and on request the certificate with its raw readings beside it.
#include "cli/cli.h"
#include "cli/cli_text.h"
#include "cli/command.h"
#include "cli/json_output.h"
#include "cli/options.h"
#include "cli/printable.h"

#include "device/busy_display.h"
#include "files/whole_file.h"
#include "print/pdf_loader.h"
#include "view/check_certificate.h"
#include "view/units.h"

#include <QDateTime>
#include <QFileInfo>

#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kve::cli {

namespace {

// The device did not pass (or the check was not finished).
constexpr int kExitCheckFailed = 3;

// The whole text must be one finite number with '.' as the decimal point; empty, trailing text,
// inf and nan give nullopt.
std::optional<double> parseDouble(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Strips spaces, tabs, CR and LF at both ends, so "  1,5\r" from a CRLF pipe becomes "1,5"; a line
// of only blanks becomes empty.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Defaults as the help gives them: 10 readings, at most 200, half a second apart, and 12 months to
// the next check.
struct CheckArgs
{
    std::vector<double> percents = DefaultCheckPercents();
    int readings = 10;
    std::optional<double> stableLimit;
    double periodSeconds = 0.5;
    int maxReadings = 200;
    std::optional<double> accuracyClass;
    std::optional<double> variation;
    bool csv = false;
    bool asLeft = false;
    std::string certificate;
    std::string number;
    // Free texts for the certificate, keyed by the option's own name, which is how the certificate
    // code looks them up.
    std::map<std::string, std::string> texts; // --technician, --reference…, --conditions
    int intervalMonths = 12;
    std::string error;
};

// The options whose values go into texts unchecked.
constexpr const char* kTextOptions[] = {
    "--technician", "--reference", "--reference-serial", "--reference-certificate", "--reference-due", "--conditions"};

// Every option except --csv and --as-left takes the next word as its value, taken before the
// option itself is checked. Example: {"--bogus", "1"} fails as an unexpected argument, while a
// final lone "--bogus" fails as needing a value.
CheckArgs checkArgs(const std::vector<std::string>& args)
{
    CheckArgs c;
    const auto fail = [&c](const std::string& message) {
        c.error = "check: " + message;
        return c;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--csv" || a == "--as-left") {
            (a == "--csv" ? c.csv : c.asLeft) = true;
            continue;
        }
        if (i + 1 >= args.size())
            return fail(a.rfind("--", 0) == 0 ? a + " needs a value" : "unexpected argument '" + a + "'");
        const std::string& v = args[++i];
        bool isText = false;
        for (const char* name : kTextOptions)
            if (a == name) {
                c.texts[a] = v;
                isText = true;
            }
        if (isText)
            continue;
        if (a == "--points") {
            // The list's own parser checks it and supplies the error text.
            const Gathered<std::vector<double>> p = ParseCheckPercents(QString::fromStdString(v));
            if (!p.ok())
                return fail("--points: " + p.error.toStdString());
            c.percents = p.value;
        } else if (a == "--readings") {
            const auto n = parseNumber(v, kCheckReadingsMin, kCheckReadingsMax);
            if (!n)
                return fail("--readings must be 2..1000: " + v);
            c.readings = int(*n);
        } else if (a == "--max-readings") {
            const auto n = parseNumber(v, kCheckReadingsMin, 100000);
            if (!n)
                return fail("--max-readings must be 2..100000: " + v);
            c.maxReadings = int(*n);
        } else if (a == "--stable") {
            c.stableLimit = parseDouble(v);
            if (!c.stableLimit || *c.stableLimit < 0)
                return fail("--stable must be a number not below 0 (the device's unit): " + v);
        } else if (a == "--period") {
            const auto s = parseDouble(v);
            // 0 is allowed and means no pause between readings.
            if (!s || *s < 0 || *s > 60)
                return fail("--period must be 0..60 seconds: " + v);
            c.periodSeconds = *s;
        } else if (a == "--class") {
            c.accuracyClass = parseDouble(v);
            // The class is a percent of span and must be above 0; it is used only when the
            // device's own class is not a number.
            if (!c.accuracyClass || *c.accuracyClass <= 0)
                return fail("--class must be a number above 0 (% of span): " + v);
        } else if (a == "--variation") {
            c.variation = parseDouble(v);
            if (!c.variation || *c.variation <= 0)
                return fail("--variation must be a number above 0 (% of span): " + v);
        } else if (a == "--interval") {
            const auto n = parseNumber(v, 1, 120);
            if (!n)
                return fail("--interval must be 1..120 months: " + v);
            c.intervalMonths = int(*n);
        } else if (a == "--certificate") {
            c.certificate = v;
        } else if (a == "--number") {
            c.number = v;
        } else {
            return fail("unexpected argument '" + a + "'");
        }
    }
    // Checked after all options are read, so their order does not matter: --readings 300 alone
    // fails against the default maximum of 200.
    if (c.maxReadings < c.readings)
        return fail("--max-readings must not be below --readings");
    // The file checks run at parse time, so a wrong name or an existing file fails before the
    // device is touched.
    if (!c.certificate.empty()) {
        const QString pdf = QString::fromStdString(c.certificate);
        if (!pdf.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            return fail("--certificate needs a file name ending in .pdf: " + c.certificate);
        // Nothing is written over: a certificate once issued stays as it was.
        for (const QString& path : {pdf, CsvBeside(pdf)})
            if (QFileInfo::exists(path))
                return fail(path.toStdString() + " exists already; give a new file name");
    }
    return c;
}

// Validates the words without touching the device; an empty string means they parse.
std::string check(const std::vector<std::string>& args)
{
    return checkArgs(args).error;
}

std::string text(const QString& s)
{
    return s.toStdString();
}

// A point as the results show it: its stroke, the variation of its pair (on
// the downward point) and the verdict, the pair's when that is worse.
struct PointRow
{
    bool down = false;
    // Points into the CheckFigures passed to pointRows, so that figures object must outlive the
    // row.
    const PairFigures* pair = nullptr;
    Verdict verdict = Verdict::Incomplete;
};

// Strokes come from the planned percents. Each pair is found through its downward point, and that
// point's verdict becomes the pair's when the pair's is worse by the enumerators' integer order.
// Example: a Pass point whose pair fails on variation shows Fail.
std::vector<PointRow> pointRows(const CheckRecord& record, const CheckFigures& f)
{
    std::vector<double> percents;
    for (const CheckPoint& p : record.points)
        percents.push_back(p.percent);
    const std::vector<Stroke> strokes = StrokesOf(percents);
    // The variation belongs to the downward point of its pair.
    std::map<int, const PairFigures*> pairOfDown;
    // If two pairs named the same downward point, the later one would be kept.
    for (const PairFigures& pair : f.pairs)
        pairOfDown[pair.down] = &pair;
    std::vector<PointRow> rows(record.points.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].down = strokes[i] == Stroke::Down;
        rows[i].verdict = f.points[i].verdict;
        if (const auto pair = pairOfDown.find(int(i)); pair != pairOfDown.end()) {
            rows[i].pair = pair->second;
            if (int(pair->second->verdict) > int(rows[i].verdict))
                rows[i].verdict = pair->second->verdict;
        }
    }
    return rows;
}

// The verdict as the check page shows it; the CSV keeps the Russian of the
// certificate's table.
std::string shownVerdict(Verdict verdict)
{
    // Looks the certificate's verdict text up as a translation in the check page's context, so the
    // text output follows the interface language while the CSV writes VerdictText as it is.
    return QCoreApplication::translate("kve::CalibrationCheck", VerdictText(verdict).toUtf8().constData())
        .toStdString();
}

// One line per planned point, in plan order: CSV with a fixed header, or text with the range and
// limits first. Unmeasured points get empty figures, shown as a dash in text.
void printResults(std::ostream& out, const CheckRecord& record, bool csv)
{
    const CheckFigures f = record.figures();
    const std::vector<PointRow> rows = pointRows(record, f);
    const std::string unit = MeasurementUnitText(record.scale.unit);
    if (csv)
        out << "point,stroke,percent,nominal,reference,mean,spread,error,gamma,variation,verdict\n";
    else
        out << cliText(
            QT_TRANSLATE_NOOP("kvectl", "Диапазон %1 … %2 %3; допускаемая погрешность ±%4 %, вариация %5 % диапазона"),
            text(PressureText(record.scale.lower)), text(PressureText(record.scale.upper)), unit,
            text(PercentText(record.limits.error)), text(PercentText(record.limits.variation)))
            << '\n'
            << cliText(
                   QT_TRANSLATE_NOOP("kvectl", "№ ход точка,% эталон прибор разброс погрешность γ,% вариация,% вывод"))
            << '\n';
    for (size_t i = 0; i < record.points.size(); ++i) {
        const CheckPoint& p = record.points[i];
        const PointFigures& pf = f.points[i];
        const PointRow& row = rows[i];
        const bool down = row.down;
        // Variation is shown only on a measured point that is the downward point of a pair.
        const std::string variation = row.pair && p.measured() ? text(PercentText(row.pair->variation)) : "";
        // Empty for a point that was not measured.
        const auto value = [&](const QString& s) { return p.measured() ? text(s) : std::string(); };
        const Verdict verdict = row.verdict;
        if (csv) {
            out << i + 1 << ',' << (down ? "down" : "up") << ',' << text(QString::number(p.percent, 'g', 6)) << ','
                << text(PressureText(p.nominal)) << ',' << text(PressureText(p.reference)) << ','
                << value(PressureText(pf.mean)) << ',' << value(PressureText(pf.spread)) << ','
                << value(PressureText(pf.error)) << ',' << value(PercentText(pf.gamma)) << ',' << variation << ','
                << text(VerdictText(verdict)) << '\n';
        } else {
            // A dash stands for an empty cell, so the text columns stay separated by single
            // spaces.
            const auto cell = [](const std::string& s) { return s.empty() ? std::string("—") : s; };
            out << i + 1 << ' '
                << (down ? cliText(QT_TRANSLATE_NOOP("kvectl", "вниз")) : cliText(QT_TRANSLATE_NOOP("kvectl", "вверх")))
                << ' ' << text(QString::number(p.percent, 'g', 6)) << ' ' << text(PressureText(p.reference)) << ' '
                << cell(value(PressureText(pf.mean))) << ' ' << cell(value(PressureText(pf.spread))) << ' '
                << cell(value(PressureText(pf.error))) << ' ' << cell(value(PercentText(pf.gamma))) << ' '
                << cell(variation) << ' ' << shownVerdict(verdict) << '\n';
        }
    }
    // The overall conclusion appears only in text; the CSV carries verdicts per point.
    if (!csv)
        out << cliText(QT_TRANSLATE_NOOP("kvectl", "Заключение: %1"), shownVerdict(f.overall)) << '\n';
    out << std::flush;
}

// The verdict's name in the JSON document: stable, for scripts.
const char* verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return "pass";
    case Verdict::Marginal:
        return "marginal";
    case Verdict::Fail:
        return "fail";
    case Verdict::Incomplete:
        break;
    }
    return "incomplete";
}

// The results as JSON, the figures at full precision: the scale and limits,
// each point (figures null where it was not measured) and the verdict.
void putResults(QJsonObject& d, const CheckRecord& record)
{
    const CheckFigures f = record.figures();
    const std::vector<PointRow> rows = pointRows(record, f);
    d.insert(QStringLiteral("stage"), record.stage == CheckStage::AsLeft ? "as_left" : "as_found");
    d.insert(QStringLiteral("unit"), json::text(MeasurementUnitText(record.scale.unit)));
    d.insert(QStringLiteral("unit_code"), record.scale.unit);
    d.insert(QStringLiteral("lower"), json::real(record.scale.lower));
    d.insert(QStringLiteral("upper"), json::real(record.scale.upper));
    d.insert(QStringLiteral("permitted_error"), json::real(record.limits.error));
    d.insert(QStringLiteral("permitted_variation"), json::real(record.limits.variation));
    d.insert(QStringLiteral("readings"), record.readings);
    d.insert(QStringLiteral("stable_limit"), json::real(record.stableLimit));
    QJsonArray points;
    for (size_t i = 0; i < record.points.size(); ++i) {
        const CheckPoint& p = record.points[i];
        const PointFigures& pf = f.points[i];
        const PointRow& row = rows[i];
        // A null JSON value where the point was not measured.
        const auto measured = [&](double value) { return p.measured() ? json::real(value) : QJsonValue(); };
        points.append(QJsonObject{
            {QStringLiteral("point"), int(i + 1)},
            {QStringLiteral("stroke"), row.down ? "down" : "up"},
            {QStringLiteral("percent"), json::real(p.percent)},
            {QStringLiteral("nominal"), json::real(p.nominal)},
            {QStringLiteral("reference"), json::real(p.reference)},
            {QStringLiteral("measured"), p.measured()},
            {QStringLiteral("mean"), measured(pf.mean)},
            {QStringLiteral("spread"), measured(pf.spread)},
            {QStringLiteral("error"), measured(pf.error)},
            {QStringLiteral("gamma"), measured(pf.gamma)},
            {QStringLiteral("variation"), row.pair && p.measured() ? json::real(row.pair->variation) : QJsonValue()},
            {QStringLiteral("verdict"), verdictName(row.verdict)},
            {QStringLiteral("verdict_text"), VerdictText(row.verdict)}});
    }
    d.insert(QStringLiteral("points"), points);
    d.insert(QStringLiteral("verdict"), verdictName(f.overall));
    d.insert(QStringLiteral("verdict_text"), VerdictText(f.overall));
}

// The reference for a point: a line of stdin; "-" or an empty line takes
// the nominal, a number (with "." or ",") is the reading in the device's
// unit. None at the end of the input.
struct ReferenceLine
{
    // Three outcomes: ended at end of input; a value; or neither, meaning the nominal. bad holds
    // the trimmed line when it is no number.
    bool ended = false;
    std::optional<double> value;
    std::string bad;
};

// Trims the line, takes "-" or an empty line as the nominal, and otherwise reads a number with
// every ',' turned into '.'. Example: " 101,3 " gives 101.3; "1,000.5" becomes "1.000.5" and is
// refused as bad.
ReferenceLine readReference(std::istream& in)
{
    ReferenceLine r;
    std::string line;
    if (!std::getline(in, line)) {
        r.ended = true;
        return r;
    }
    line = trimmed(line);
    if (line.empty() || line == "-")
        return r;
    std::string dotted = line;
    for (char& ch : dotted)
        if (ch == ',')
            ch = '.';
    r.value = parseDouble(dotted);
    if (!r.value)
        r.bad = line;
    return r;
}

// Reads the device, plans the points, then for each one prompts on stderr, reads one stdin line
// and measures. Missing or bad input stops the loop and leaves later points unmeasured; a failed
// exchange prints what was measured and ends at once. Results and any certificate follow, and the
// exit is 0 only for a finished check that passes.
int run(CommandContext& c, const std::vector<std::string>& args)
{
    const CheckArgs a = checkArgs(args);
    DeviceParams params;
    SleepWaiter waiter;
    DeviceContext context{c.transport, waiter, params};
    NoBusyDisplay busy;
    // A failed device read ends before any prompt, with the exchange reported.
    const CheckDeviceRead read = ReadCheckDevice(context, busy, c.address);
    if (!read.ok())
        return fail(c, "check", read.status, read.exception);
    const CheckDevice& d = read.device;
    QJsonObject document = json::document("check", kExitOk);
    // A failure told on err, or as the document's error.
    const auto stop = [&](int exitCode, const std::string& message) {
        if (!c.json)
            c.err << "kvectl: check: " << message << '\n';
        return finish(c, document, exitCode, json::messageError(message));
    };

    CheckRecord record;
    record.stage = a.asLeft ? CheckStage::AsLeft : CheckStage::AsFound;
    record.started = QDateTime::currentDateTime();
    record.scale = ScaleOf(d.unit, d.diapMin, d.diapMax);
    // With no width between diap_min and diap_max there is no span to take percents or errors of.
    if (record.scale.span() == 0)
        return stop(kExitFailed, "the device's range " + shortestText(d.diapMin) + " … " + shortestText(d.diapMax)
                                     + " kPa has no width; nothing to check against");
    // The device's own class wins; --class is used only when the class the device holds is not a
    // number.
    const std::optional<double> deviceClass = AccuracyClassPercent(d.accuracyClass);
    const std::optional<double> k = deviceClass ? deviceClass : a.accuracyClass;
    if (!k)
        return stop(kExitBadUsage, "the device's accuracy class \"" + Printable(text(d.accuracyClass))
                                       + "\" is not a number; give it with --class K (% of span)");
    // The permitted variation defaults to the permitted error.
    record.limits = {*k, a.variation.value_or(*k)};
    record.readings = a.readings;
    // With no --stable the limit comes from DefaultStableLimit, which the help text gives as a
    // fifth of the permitted error.
    record.stableLimit = a.stableLimit.value_or(DefaultStableLimit(record.scale, *k));
    record.points = PlanPoints(a.percents, record.scale);

    const PointSettings settings{a.readings, record.stableLimit, a.maxReadings};
    const std::string unit = MeasurementUnitText(d.unit);
    // Seconds as a double, so a period such as 0.25 is slept whole.
    const auto period = std::chrono::duration<double>(a.periodSeconds);
    bool finished = true;
    std::string unfinished;
    for (size_t i = 0; i < record.points.size(); ++i) {
        CheckPoint& point = record.points[i];
        // Flushed, so a driver reading stderr sees the prompt before this end blocks on stdin.
        c.err << "check: point " << i + 1 << '/' << record.points.size() << ": apply "
              << text(PressureText(point.nominal)) << ' ' << unit << " ("
              << text(QString::number(point.percent, 'g', 6)) << " %), reference?\n"
              << std::flush;
        const ReferenceLine ref = readReference(*c.in);
        if (ref.ended)
            unfinished = "the input ended before point " + std::to_string(i + 1) + "; the check is not finished";
        else if (!ref.bad.empty())
            unfinished = "the reference \"" + Printable(ref.bad) + "\" is not a number (give it in " + unit
                         + ", or \"-\" for the nominal)";
        // An unfinished check stops the loop, but its results and certificate are still produced
        // below.
        if (!unfinished.empty()) {
            if (!c.json)
                c.err << "kvectl: check: " << unfinished << '\n';
            finished = false;
            break;
        }
        // With no number given, the point's reference is its nominal pressure.
        point.reference = ref.value.value_or(point.nominal);
        // The callback runs after each reading: it shows the progress on a terminal, sleeps the
        // period and returns true to go on, so the pause between readings happens here.
        const PointOutcome outcome = MeasurePoint(context, point, settings, [&](const CheckPoint&, const Stability& s) {
            if (c.errTerminal)
                c.err << "\rcheck: " << s.counted << '/' << a.readings << " readings, spread "
                      << text(PressureText(s.spread)) << ' ' << unit << "   " << std::flush;
            std::this_thread::sleep_for(period);
            return true;
        });
        // Ends the progress line, which was redrawn with '\r'.
        if (c.errTerminal)
            c.err << '\n';
        // In text mode the partial results go to stdout before the exchange is reported; in JSON
        // they go into the document, with finished false.
        if (outcome.end == PointEnd::ExchangeFailed) {
            if (!c.json) {
                printResults(c.out, record, a.csv);
                return reportFailure(c.err, outcome.status, outcome.exception, c.port);
            }
            putResults(document, record);
            document.insert(QStringLiteral("finished"), false);
            return finish(c, document, kExitFailed, json::exchangeError(outcome.status, outcome.exception, c.port));
        }
        // An unsettled point stays unmeasured and the check moves to the next point.
        if (outcome.end == PointEnd::Unsettled)
            c.err << "kvectl: check: point " << i + 1 << ": " << text(UnsettledText(point, settings)) << '\n';
    }
    if (c.json) {
        putResults(document, record);
        document.insert(QStringLiteral("finished"), finished);
    } else {
        printResults(c.out, record, a.csv);
    }

    // The certificate is written whenever it was asked for, even for a check that was not finished
    // or did not pass.
    if (!a.certificate.empty()) {
        CertificateInfo info;
        const QString pdf = QString::fromStdString(a.certificate);
        // Example: without --number, "out/cert.v2.pdf" gives the number "cert.v2".
        info.number = a.number.empty() ? QFileInfo(pdf).completeBaseName() : QString::fromStdString(a.number);
        info.date = record.started.date();
        info.device = d;
        const auto textOf = [&a](const char* name) {
            const auto it = a.texts.find(name);
            return it == a.texts.end() ? QString() : QString::fromStdString(it->second);
        };
        info.technician = textOf("--technician");
        info.reference = {textOf("--reference"), textOf("--reference-serial"), textOf("--reference-certificate"),
                          textOf("--reference-due")};
        info.conditions = textOf("--conditions");
        info.intervalMonths = a.intervalMonths;
        // The certificate is given this one check.
        const std::vector<CheckRecord> checks{record};
        const QString title = QStringLiteral("Свидетельство о поверке ") + info.number;
        const auto unwritten = [&](const FileResult& r) {
            const std::string message = text(r.message) + (r.reason.isEmpty() ? "" : ": " + text(r.reason));
            if (!c.json)
                c.err << "kvectl: " << message << '\n';
            return finish(c, document, kExitFailed, json::messageError(message));
        };
        // The PDF is written first; if the CSV then fails, the PDF stays on disk and the run exits
        // 1.
        if (const FileResult r = WritePdfByModule(pdf, CertificateHtml(info, checks), title); !r)
            return unwritten(r);
        if (const FileResult r = SaveWholeFile(CsvBeside(pdf), CertificateCsv(info, checks)); !r)
            return unwritten(r);
        // Reported on stderr in JSON mode too, while the document gets both paths.
        c.err << "check: certificate " << a.certificate << " and " << text(CsvBeside(pdf)) << " written\n";
        document.insert(QStringLiteral("certificate"), pdf);
        document.insert(QStringLiteral("certificate_csv"), CsvBeside(pdf));
    }
    const Verdict overall = record.figures().overall;
    // Example: a finished check with overall Marginal exits 0; an unfinished one exits 3 whatever
    // its verdict.
    const int exitCode = finished && (overall == Verdict::Pass || overall == Verdict::Marginal) ? kExitOk
                                                                                                : kExitCheckFailed;
    // The unfinished reason, if any, becomes the document's error.
    return finish(c, document, exitCode, unfinished.empty() ? QJsonObject() : json::messageError(unfinished));
}

} // namespace

// The text shown as this command's help.
constexpr const char* kCheckHelp = "check runs a calibration check against a reference instrument. --points LIST\n"
                                   "gives the points in percent of the device's range diap_min..diap_max (3 to 21,\n"
                                   "separated by blanks, \";\" or \",\"; default \"0 25 50 75 100 75 50 25 0\":\n"
                                   "up to the highest point, then down). For each point the pressure to apply is\n"
                                   "announced on stderr, and one line is read from stdin: the reference\n"
                                   "instrument's reading in the device's unit (\".\" or \",\" as the decimal\n"
                                   "point), or \"-\" or an empty line to take the nominal pressure. Then the\n"
                                   "measured value is read every --period SECONDS (default 0.5) until the last\n"
                                   "--readings N (default 10) of them lie within --stable LIMIT of each other (in\n"
                                   "the device's unit; default a fifth of the permitted error), and those N are\n"
                                   "averaged; a point that has not settled after --max-readings (default 200) is\n"
                                   "left unmeasured. The permitted error in percent of span is the device's\n"
                                   "accuracy class, or --class K when the class the device holds is not a number;\n"
                                   "--variation KV sets the permitted variation (default K). stdout gets the\n"
                                   "results per point (reference, mean, spread, error, error in % of span,\n"
                                   "variation on the downward point of a pair, verdict) and the verdict, or with\n"
                                   "--csv the header point,stroke,percent,nominal,reference,mean,spread,error,\n"
                                   "gamma,variation,verdict and a line per point. --certificate FILE.pdf writes\n"
                                   "the certificate and FILE.csv beside it with every raw reading; neither may\n"
                                   "exist yet. It names the --technician, the --reference instrument with its\n"
                                   "--reference-serial, --reference-certificate and --reference-due, the\n"
                                   "--conditions, the --interval in months to the next check (default 12) and the\n"
                                   "--number (default the file's name); --as-left marks the check as made after\n"
                                   "an adjustment. Exit 0 when the device passes, 3 when it does not or the\n"
                                   "check was not finished (the input ended, a reference was no number). The\n"
                                   "JSON document holds the range, the limits, each point's figures at full\n"
                                   "precision with its verdict, the verdict and the certificate's files.\n";

// Registers the command with its usage and summary lines, the argument validator and the runner.
Command checkCommand()
{
    Command command{
        "check", "check [--points LIST] [--readings N] [--stable LIMIT] [--csv] [--certificate FILE.pdf] [OPTIONS]",
        "calibration check: reference values on stdin, errors, variation and verdict, a certificate", &check, &run};
    command.help = kCheckHelp;
    return command;
}

} // namespace kve::cli
