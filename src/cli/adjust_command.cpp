// SPDX-License-Identifier: MIT
// kvectl adjust zero|span: the sensor page's semi-automatic adjustment for
// rigs and for engineers without a display. The same Adjustment runs as in
// the window's overlay; its questions are answered by options, its progress
// goes to stderr, and the device is locked again on every way out, a signal
// included.
#include "cli/cli.h"
#include "cli/cli_text.h"
#include "cli/command.h"
#include "cli/json_output.h"
#include "cli/options.h"
#include "cli/printable.h"
#include "cli/search_support.h"

#include "device/busy_display.h"
#include "device/operations.h"
#include "device/registers.h"
#include "view/numeric.h"
#include "view/sensor_adjustment.h"
#include "view/trim_view.h"
#include "view/units.h"
#include "view/write_guard.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kve::cli {

namespace {

// The answers the command line can give, one option a kind of question.
enum class Answer
{
    Identity,        // the device did not confirm it is one of ours
    Factors,         // DIAP or DIAP_USR beyond 0.8..1.2
    SmallDifference, // the span's reading lies almost at the shifts
};

// Pairs each kind of question with the option that answers it Yes. kAnswerOptions is the one table
// both the parser and CommandLineDialogs::optionFor search, so an entry added here is accepted on
// the command line and named in the message about an unanswered question.
struct AnswerOption
{
    Answer answer;
    const char* option;
};
constexpr AnswerOption kAnswerOptions[] = {
    {Answer::Identity, "--accept-identity"},
    {Answer::Factors, "--accept-factors"},
    {Answer::SmallDifference, "--accept-small-difference"},
};

// Upper bound handed to parseNumber for --readings; it fits the uint16_t in AdjustArgs, so the
// cast after parsing keeps the value whole.
constexpr uint32_t kMaxReadings = 1000;

// The parsed command line. A non-empty error means parsing stopped at the first problem, and the
// other fields hold only what was filled in before it.
struct AdjustArgs
{
    Adjustment kind = Adjustment::Zero;
    float target = 0.0f;
    // The panel's own default count, used for a span as well as a zero, since both counts are set
    // from this one field before calculating.
    uint16_t readings = AdjustSettings{}.zeroCount;
    // Empty means the limit is derived from the device's range once it has been read, through
    // DefaultAdjustSpread.
    std::optional<double> stable;
    bool yes = false;
    // A repeated option is pushed twice; given() only asks whether an answer is present, so
    // duplicates change nothing.
    std::vector<Answer> answers;
    bool dryRun = false;
    std::string error;
};

// The whole text must be one finite number: from_chars takes no leading spaces or '+', and ptr !=
// end refuses trailing text. So "0.5" passes, "0.5x" and "" fail, and "inf" or "nan", which
// from_chars reads, are refused by isfinite.
std::optional<double> parseDouble(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The first word picks zero or span; options follow in any order, and each value option takes the
// next word as its value. Example: {"span", "--target", "1,5", "--yes"} gives kind Span, target
// 1.5 and yes set.
AdjustArgs adjustArgs(const std::vector<std::string>& args)
{
    AdjustArgs a;
    // Returns a copy of the arguments with the error set, so each check can end parsing with a
    // single return.
    const auto fail = [&a](const std::string& message) {
        a.error = "adjust: " + message;
        return a;
    };
    if (args.empty() || (args[0] != "zero" && args[0] != "span"))
        return fail(cliText(QT_TRANSLATE_NOOP("kvectl", "первым аргументом нужен zero или span")));
    a.kind = args[0] == "zero" ? Adjustment::Zero : Adjustment::Span;
    bool targetGiven = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& o = args[i];
        // The two flags that take no value.
        if (o == "--yes" || o == "--dry-run") {
            (o == "--yes" ? a.yes : a.dryRun) = true;
            continue;
        }
        // A question option only records its answer; it takes no value.
        bool isAnswer = false;
        for (const AnswerOption& answer : kAnswerOptions)
            if (o == answer.option) {
                a.answers.push_back(answer.answer);
                isAnswer = true;
            }
        if (isAnswer)
            continue;
        // Anything not recognised by now is refused, including a second zero or span word.
        if (o != "--target" && o != "--readings" && o != "--stable")
            return fail(cliText(QT_TRANSLATE_NOOP("kvectl", "лишний аргумент '%1'"), o));
        // A value option as the last word has nothing to take.
        if (i + 1 >= args.size())
            return fail(cliText(QT_TRANSLATE_NOOP("kvectl", "%1: нужно значение"), o));
        // The next word is always consumed as the value, even if it looks like an option:
        // "--target --yes" fails as a target that is no number.
        const std::string& v = args[++i];
        if (o == "--target") {
            // The panel's own reader: "," as the decimal point, nothing beyond a float.
            const Parsed<float> target = ParseFieldFloat(v);
            if (target.failed)
                return fail(cliText(QT_TRANSLATE_NOOP("kvectl", "--target: нужно число в единицах прибора: %1"), v));
            a.target = target.value;
            targetGiven = true;
        } else if (o == "--readings") {
            // Refuses 0 and anything above kMaxReadings.
            const auto n = parseNumber(v, 1, kMaxReadings);
            if (!n)
                return fail(cliText(QT_TRANSLATE_NOOP("kvectl", "--readings: от 1 до 1000: %1"), v));
            a.readings = uint16_t(*n);
        } else {
            // 0 is allowed, meaning the readings must not differ at all; a negative limit is
            // refused.
            a.stable = parseDouble(v);
            if (!a.stable || *a.stable < 0)
                return fail(
                    cliText(QT_TRANSLATE_NOOP("kvectl", "--stable: число не меньше 0 в единицах прибора: %1"), v));
        }
    }
    // The target has no default for either kind: without --target the command does nothing.
    if (!targetGiven)
        return fail(cliText(QT_TRANSLATE_NOOP("kvectl", "нужен --target VALUE")));
    return a;
}

// Validates the words without touching the device; an empty string means they parse.
std::string check(const std::vector<std::string>& args)
{
    return adjustArgs(args).error;
}

// The boxes of the adjustment, answered from the command line. A question no
// option answers is answered No, and kept: the run ends on it with exit 2.
class CommandLineDialogs final : public Dialogs
{
public:
    // Keeps a reference, so the arguments must outlive the dialogs; AdjustRun holds both and is
    // given the arguments by run().
    explicit CommandLineDialogs(const AdjustArgs& args) : m_args(args) {}

    // Answers in order: the two write confirmations are always Yes, then --yes or the question's
    // own option gives Yes, and anything else is No.
    bool ask(const QString& title, const QString& text, DialogIcon) override
    {
        // The write's own confirmation is the command line itself: it asked
        // for the adjustment (--dry-run asks for none).
        if (text == QCoreApplication::translate("kve::SensorPage", "Данные смещения будут переписаны.")
            || text == QCoreApplication::translate("kve::SensorPage", "Данные подстройки диапазона будут переписаны."))
            return true;
        // Null for a question that has no option of its own; then only --yes can answer it.
        const AnswerOption* option = optionFor(title, text);
        if (m_args.yes || (option && given(option->answer)))
            return true;
        // Only the first unanswered question is kept; later ones still get No but are not
        // recorded, and endOnRefusal reports the one kept.
        if (!unanswered)
            unanswered = Question{text, option ? option->option : ""};
        return false;
    }
    // Every box is collected. An error box marks the run refused and is kept as its text alone, as
    // is a box with no title; any other gets its title in front.
    void tell(const QString& title, const QString& text, DialogIcon icon) override
    {
        refused = refused || icon == DialogIcon::Error;
        told.push_back(title.isEmpty() || icon == DialogIcon::Error ? text : title + QLatin1Char(' ') + text);
    }
    // No file is ever chosen: the names come back empty and openFile fails, as if the user had
    // cancelled.
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&) override { return {}; }
    QString folderName(const QString&) override { return {}; }
    bool openFile(const QString&) override { return false; }

    struct Question
    {
        QString text;
        const char* option;
    };
    std::optional<Question> unanswered;
    std::vector<QString> told;
    bool refused = false; // an error box was among them

private:
    // Sorts a question by what it says: the identity question by its exact text, a critical box
    // with a factor question as Factors, and any other critical box as SmallDifference. Every
    // other box has no option.
    static const AnswerOption* optionFor(const QString& title, const QString& text)
    {
        // Each branch that does not return assigns the answer, so this starting value is never
        // used as it stands.
        Answer answer = Answer::Identity;
        if (text == IdentityQuestion())
            answer = Answer::Identity;
        else if (title == Dialogs::CriticalTitle() && IsFactorQuestion(text))
            answer = Answer::Factors;
        else if (title == Dialogs::CriticalTitle())
            answer = Answer::SmallDifference;
        else
            return nullptr;
        for (const AnswerOption& option : kAnswerOptions)
            if (option.answer == answer)
                return &option;
        return nullptr;
    }
    // Linear search; the answers list holds at most a few entries.
    bool given(Answer answer) const
    {
        for (const Answer a : m_args.answers)
            if (a == answer)
                return true;
        return false;
    }

    const AdjustArgs& m_args;
};

// The waits spaced as the window spaces them, so the averaged readings lie as
// far apart in time as the panel's. A stop request cuts a reading's wait
// short; the pauses between writes are the device's and always run whole.
class AdjustWaiter final : public Waiter
{
public:
    // Sleeps in slices of kSlice until the end time. A read wait checks the stop request in each
    // slice and returns early; every other channel runs its full time. Example: a 500 ms read wait
    // with a signal at 130 ms returns at about 140 ms. A wait of 0 ms returns at once.
    void PumpWait(WaitChannel channel, uint16_t milliseconds) override
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            if (channel == WaitChannel::Read && StopOnSignals::requested())
                return;
            // The min keeps the last slice from sleeping past the end time.
            std::this_thread::sleep_until(std::min(end, std::chrono::steady_clock::now() + kSlice));
        }
    }

private:
    // Bounds how long a stop request waits to be seen during a read wait.
    static constexpr std::chrono::milliseconds kSlice{20};
};

// The progress: the status line on stderr when it is a terminal; wanted
// until a signal asks to stop.
class CommandLineHost final : public AdjustmentHost
{
public:
    CommandLineHost(CommandContext& c, DeviceContext& device) : m_c(c), m_device(device) {}

    // Nothing is printed when stderr is not a terminal or the text is empty, so piped runs get
    // only the final result there.
    void showStatus(const QString& text) override
    {
        if (m_c.errTerminal && !text.isEmpty())
            m_c.err << "kvectl: " << text.toStdString() << '\n';
    }
    // The panel's field and value displays have nothing to show on the command line.
    void showFields() override {}
    void showValue(float, uint16_t, uint16_t) override {}
    // Polled by the adjustment to decide whether to go on; a signal turns it false.
    bool wanted() const override { return !StopOnSignals::requested(); }
    // A failed read is reported but does not end the run: the calculation carries on with the
    // settings already in the device context.
    void readSettings() override
    {
        NoBusyDisplay busy;
        uint16_t exception = 0;
        const ExchangeStatus status = ReadSensorSettings(m_device, busy, exception);
        // exchangeClean weighs both the status word and the Modbus-style exception code, so either
        // one can make the read count as failed.
        if (!exchangeClean(status, exception)) {
            m_c.err << "kvectl: "
                    << cliText(QT_TRANSLATE_NOOP(
                           "kvectl", "настройки датчика не прочитаны, расчёт идёт с прочитанными раньше: "));
            reportFailure(m_c.err, status, exception, m_c.port);
        }
    }

private:
    CommandContext& m_c;
    DeviceContext& m_device;
};

// A float as JSON and text give it: its shortest decimal form, so the
// -0.7 the device holds reads -0.7 and not -0.699999988.
double shortest(float value)
{
    // to_chars without a format writes the shortest text that reads back as the same float, and
    // parsing that text as double gives the double nearest that decimal. Example: -0.7f becomes
    // "-0.7" and then the double -0.7, not -0.699999988. If the parse fails, d keeps the float
    // widened.
    char buffer[32];
    // 32 characters hold the shortest form of any float, so to_chars does not run out of room.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double d = value;
    std::from_chars(buffer, end, d);
    return d;
}

// Printed to 9 significant digits from the shortened double, so -0.7f prints as "-0.7".
std::string numberText(float value)
{
    return QString::number(shortest(value), 'g', 9).toStdString();
}

// One written register: its name for the output, its address for the JSON list, and the member of
// DeviceParams that holds its value before and after.
struct Register
{
    const char* name;
    uint16_t address;
    float DeviceParams::*field;
};
// What each adjustment writes (WriteShiftGroup, WriteRangeGroup).
const std::vector<Register>& writtenRegisters(Adjustment kind)
{
    // Function-local statics: AdjustOutcome keeps pointers to these entries, so they must live as
    // long as the program, which a static does.
    static const std::vector<Register> kZero = {{"SHIFT", reg::kSHIFT, &DeviceParams::SHIFT},
                                                {"SHIFT_USR", reg::kUserTrim, &DeviceParams::SHIFT_USR},
                                                {"SHIFT_SCALE", reg::kUserTrim + 2, &DeviceParams::SHIFT_SCALE}};
    static const std::vector<Register> kSpan = {{"DIAP", reg::kDIAP, &DeviceParams::DIAP},
                                                {"DIAP_USR", reg::kDIAP_USR, &DeviceParams::DIAP_USR}};
    // Any kind other than Zero gets the span registers.
    return kind == Adjustment::Zero ? kZero : kSpan;
}

enum class Verdict
{
    Written,
    Calculated, // --dry-run: nothing written
    Refused,    // a check or an unanswered question: nothing written
    Failed,
    Stopped,
};

// Fixed names for the JSON document; the final return covers a value outside the enumeration.
const char* verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Written:
        return "written";
    case Verdict::Calculated:
        return "calculated";
    case Verdict::Refused:
        return "refused";
    case Verdict::Failed:
        return "failed";
    case Verdict::Stopped:
        return "stopped";
    }
    return "failed";
}

// What the run found and did, for the text and the JSON document.
struct AdjustOutcome
{
    // A run counts as failed unless some step sets a verdict and exit.
    Verdict verdict = Verdict::Failed;
    int exit = kExitFailed;
    std::string message; // why it did not end in a write (or the dry run)
    // Set when the failure came from an exchange; printJson then builds the error from it instead
    // of from the message.
    std::optional<std::pair<ExchangeStatus, uint16_t>> exchange;
    QString unit;
    size_t readings = 0;
    double spread = 0;
    std::optional<float> average;
    // Both lists follow the order of writtenRegisters, and printText pairs them by index.
    std::vector<std::pair<const Register*, float>> before;
    std::vector<std::pair<const Register*, float>> computed;
    bool written = false;
    std::optional<float> valueAfter;
    // Cleared only when the lock was sent and its exchange failed.
    bool locked = true;
};

class AdjustRun
{
public:
    // Members are built in declaration order, so m_waiter and m_params exist before m_device
    // refers to them, and m_dialogs and m_host before m_adjustment; reordering the declarations
    // would hand out members not yet built.
    AdjustRun(CommandContext& c, const AdjustArgs& args)
        : m_c(c), m_args(args), m_device{c.transport, m_waiter, m_params}, m_dialogs(args), m_host(c, m_device),
          m_adjustment(
              m_device, m_dialogs,
              [this](ExchangeStatus s, uint16_t e) {
                  // Keeps the most recent failed exchange the adjustment reports; endOnRefusal
                  // uses it when no question was left unanswered.
                  m_failure = {s, e};
              },
              m_host)
    {
    }

    // The lock is attempted after adjust() whatever way it ended, and only counts when it was
    // actually sent. A failed lock turns a successful exit into a failure carrying the lock's
    // exchange; an earlier failure keeps its exit and exchange and gets the lock's message
    // appended.
    AdjustOutcome run()
    {
        adjust();
        const SensorAdjustment::LockOutcome lock = m_adjustment.lock();
        if (lock.sent && !exchangeClean(lock.status, lock.exception)) {
            m_out.locked = false;
            const std::string unlocked = cliText(QT_TRANSLATE_NOOP("kvectl",
                                                                   "Защита от записи не восстановлена, прибор может "
                                                                   "остаться открытым для записи: %1"),
                                                 exchangeText(lock.status, lock.exception));
            if (m_out.exit == kExitOk) {
                m_out.exit = kExitFailed;
                m_out.exchange = {lock.status, lock.exception};
                m_out.message = unlocked;
            } else {
                m_out.message += ' ' + unlocked;
            }
        }
        return m_out;
    }

private:
    // Overwrites the verdict, exit and message together; the last call wins.
    void end(Verdict verdict, int exit, const std::string& message)
    {
        m_out.verdict = verdict;
        m_out.exit = exit;
        m_out.message = message;
    }
    void endOnExchange(ExchangeStatus status, uint16_t exception, const std::string& consequence)
    {
        m_out.exchange = {status, exception};
        end(Verdict::Failed, kExitFailed, exchangeText(status, exception) + ' ' + consequence);
    }
    // Uses the readable message for the exchange when exchangeMessage has one, made printable;
    // otherwise it gives the status word as four hex digits.
    std::string exchangeText(ExchangeStatus status, uint16_t exception) const
    {
        if (const auto message = exchangeMessage(status, exception, m_c.port))
            return PrintableLines((message->title + QLatin1Char(' ') + message->text).toStdString());
        return cliText(QT_TRANSLATE_NOOP("kvectl", "Обмен не удался, слово состояния 0x%1."), FormatHex4(status));
    }
    // A step that answered No or reported: the question left unanswered
    // (exit 2), the exchange that failed, or what was said.
    void endOnRefusal(const std::string& consequence)
    {
        if (m_dialogs.unanswered) {
            const auto& q = *m_dialogs.unanswered;
            // An empty option string means the question has only --yes as its answer.
            const std::string how = *q.option
                                        ? cliText(QT_TRANSLATE_NOOP("kvectl", "ответ Да даёт %1 или --yes"), q.option)
                                        : cliText(QT_TRANSLATE_NOOP("kvectl", "ответ Да даёт --yes"));
            end(Verdict::Refused, kExitBadUsage,
                cliText(QT_TRANSLATE_NOOP("kvectl", "вопрос без ответа: «%1» (%2)."), q.text.toStdString(), how) + ' '
                    + consequence);
            return;
        }
        if (m_failure) {
            endOnExchange(m_failure->first, m_failure->second, consequence);
            return;
        }
        // The boxes' texts joined with single spaces.
        std::string said;
        for (const QString& text : m_dialogs.told)
            said += (said.empty() ? "" : " ") + text.toStdString();
        // An error box refuses a result; any other is an exchange's warning.
        end(m_dialogs.refused ? Verdict::Refused : Verdict::Failed, kExitFailed,
            said.empty() ? consequence : PrintableLines(said));
    }
    // Checked between steps: a signal before the write ends the run as stopped with nothing
    // written. There is no check after the write has started.
    bool stopped()
    {
        if (!StopOnSignals::requested())
            return false;
        end(Verdict::Stopped, kExitFailed,
            cliText(QT_TRANSLATE_NOOP("kvectl", "Подстройка прервана сигналом. Ничего не записано.")));
        return true;
    }

    // The steps in order: read unit and range, check the target, confirm identity, unlock and
    // read, calculate, round as shown, check the spread, then write and read back. Each refusal
    // returns before the write.
    void adjust()
    {
        const bool zero = m_args.kind == Adjustment::Zero;
        const std::string nothing = cliText(QT_TRANSLATE_NOOP("kvectl", "Ничего не записано."));
        // The unit and the sensor range first: the target is checked against
        // them before anything is written.
        uint16_t exception = 0;
        // The range is read only if the unit was read; status then holds the result of whichever
        // read ran last.
        ExchangeStatus status = ReadUnit(m_device, exception);
        if (readSucceeded(status, exception))
            status = ReadSensorRange(m_device, exception);
        if (!readSucceeded(status, exception))
            return endOnExchange(status, exception, nothing);
        // Kept for the output even if the target is refused next.
        m_out.unit = QString::fromUtf8(MeasurementUnitText(m_params.unit));
        // A target outside the sensor's range ends with exit 2, before the identity check and the
        // unlock.
        if (const QString refusal = AdjustTargetRefusal(m_params, m_args.target); !refusal.isEmpty())
            return end(Verdict::Refused, kExitBadUsage, refusal.toStdString());
        if (stopped())
            return;

        // The identity question goes through CommandLineDialogs, so --accept-identity or --yes can
        // answer it.
        if (!ConfirmDeviceIdentity(m_device, m_dialogs, m_c.port))
            return endOnRefusal(nothing);
        if (!m_adjustment.unlockAndRead())
            return endOnRefusal(nothing);
        // Snapshot of the values in m_params after unlockAndRead, in writtenRegisters order.
        for (const Register& r : writtenRegisters(m_args.kind))
            m_out.before.push_back({&r, m_params.*r.field});

        // Zero and span fields get the same target and count because only one kind runs; the other
        // fields keep AdjustSettings' defaults.
        AdjustSettings settings;
        settings.zeroTarget = settings.spanTarget = m_args.target;
        settings.zeroCount = settings.spanCount = m_args.readings;
        const SensorAdjustment::Calculated calculated = m_adjustment.calculate(m_args.kind, settings);
        // The count and spread are kept even when the calculation fails, so the output shows how
        // far the averaging got.
        m_out.readings = m_adjustment.readings().size();
        m_out.spread = ReadingsSpread(m_adjustment.readings());
        // A signal cuts the averaging short through the waiter and wanted(), so the stop is
        // checked before the short result is judged.
        if (stopped())
            return;
        if (calculated != SensorAdjustment::Calculated::Ready)
            return endOnRefusal((zero ? cliText(QT_TRANSLATE_NOOP("kvectl", "Смещение не рассчитано."))
                                      : cliText(QT_TRANSLATE_NOOP("kvectl", "Коррекция диапазона не рассчитана.")))
                                + ' ' + nothing);
        // The average the calculation used, printed beside the target.
        m_out.average = m_adjustment.average(m_args.kind);
        // Rounds before the computed values are taken, so computed, the write and the read-back
        // comparison all see the rounded values.
        takeAsShown(settings);
        for (const Register& r : writtenRegisters(m_args.kind))
            m_out.computed.push_back({&r, m_params.*r.field});
        // Example: with no --stable the limit comes from DefaultAdjustSpread, which the help text
        // gives as 0.5 % of the sensor's range.
        const double limit = m_args.stable.value_or(DefaultAdjustSpread(m_params));
        // A spread beyond the limit refuses with exit 1, not the exit 2 of a bad argument.
        if (const QString refusal = AdjustReadingsRefusal(m_adjustment.readings(), limit); !refusal.isEmpty())
            return end(Verdict::Refused, kExitFailed, refusal.toStdString());
        // A dry run ends successfully before the write; run() still sends the lock.
        if (m_args.dryRun)
            return end(Verdict::Calculated, kExitOk, {});
        // The last point at which a signal can stop the run.
        if (stopped())
            return;

        // A failed write may have written part of the group, so it is reported with its exchange;
        // any other end that is not a full write counts as a refusal.
        const SensorAdjustment::Written written = m_adjustment.write(m_args.kind);
        if (written.end == SensorAdjustment::WriteEnd::Failed)
            return endOnExchange(
                written.status, written.exception,
                cliText(QT_TRANSLATE_NOOP("kvectl", "Записано не всё: группа прервана на этой записи.")));
        if (written.end != SensorAdjustment::WriteEnd::Written)
            return endOnRefusal(nothing);
        m_out.written = true;
        // A reading after the write is shown when it succeeds; if it fails, valueAfter stays empty
        // and the run goes on.
        if (m_adjustment.readValue())
            m_out.valueAfter = m_params.processing.IZMPsensun.value;
        // Sets the final verdict and exit for a completed write.
        readBack();
    }

    // The window writes what its fields show, six decimals in the unit held
    // (-0.700000, not the -0.70000005 computed): the same texts go through
    // the same reader here, so both write the same value.
    void takeAsShown(const AdjustSettings& settings)
    {
        // The window's field texts rebuilt from the calculated values and parsed back by the same
        // reader the window uses.
        const AdjustFieldsView shown = ViewAdjustFields(m_params, settings);
        const Gathered<AdjustInput> taken = ParseAdjustFields(
            {shown.shiftUsr.toStdString(), shown.diapUsr.toStdString(), shown.zeroTarget.toStdString(),
             shown.spanTarget.toStdString()},
            m_params);
        // If the texts do not parse back, the computed values stay as they are.
        if (!taken.ok())
            return;
        // Only SHIFT_USR and DIAP_USR are taken from the parsed texts; the other registers keep
        // their computed values.
        m_params.SHIFT_USR = taken.value.SHIFT_USR;
        m_params.DIAP_USR = taken.value.DIAP_USR;
    }

    // What the tool says it wrote is what the device holds.
    void readBack()
    {
        // Reads back the same group the adjustment wrote.
        uint16_t exception = 0;
        const ExchangeStatus status = m_args.kind == Adjustment::Zero ? ReadShiftGroup(m_device, exception)
                                                                      : ReadRangeGroup(m_device, exception);
        // A write that cannot be read back still counts as written but exits 1, carrying the
        // read's exchange.
        if (!readSucceeded(status, exception)) {
            m_out.exchange = {status, exception};
            m_out.verdict = Verdict::Written;
            m_out.exit = kExitFailed;
            m_out.message = cliText(QT_TRANSLATE_NOOP("kvectl", "Записано, но не прочитано обратно: %1"),
                                    exchangeText(status, exception));
            return;
        }
        // Compares bit for bit, with no tolerance: -0.0 and 0.0 count as different, and any change
        // in the last bit counts as a mismatch.
        for (const auto& [r, value] : m_out.computed) {
            const float held = m_params.*r->field;
            if (std::memcmp(&held, &value, sizeof value) != 0) {
                m_out.verdict = Verdict::Written;
                m_out.exit = kExitFailed;
                m_out.message = cliText(QT_TRANSLATE_NOOP("kvectl", "Прибор хранит %1 = %2, а записано %3."), r->name,
                                        numberText(held), numberText(value));
                return;
            }
        }
        // Every register held what was written.
        end(Verdict::Written, kExitOk, {});
    }

    CommandContext& m_c;
    const AdjustArgs& m_args;
    AdjustWaiter m_waiter;
    DeviceParams m_params;
    DeviceContext m_device;
    CommandLineDialogs m_dialogs;
    CommandLineHost m_host;
    SensorAdjustment m_adjustment;
    std::optional<std::pair<ExchangeStatus, uint16_t>> m_failure;
    AdjustOutcome m_out;
};

// One JSON object keyed by register name, each value in its shortest decimal form.
QJsonObject registersJson(const std::vector<std::pair<const Register*, float>>& values)
{
    QJsonObject o;
    for (const auto& [r, value] : values)
        o.insert(QString::fromLatin1(r->name), shortest(value));
    return o;
}

// Optional fields appear only when known; "written" is always an array, empty unless the write
// happened. The error object appears only for a non-zero exit, built from the exchange when there
// is one, and always carries the message.
void printJson(CommandContext& c, const AdjustArgs& args, const AdjustOutcome& o)
{
    QJsonObject d = json::document("adjust", o.exit);
    d.insert(QStringLiteral("adjustment"), args.kind == Adjustment::Zero ? "zero" : "span");
    d.insert(QStringLiteral("target"), shortest(args.target));
    if (!o.unit.isEmpty())
        d.insert(QStringLiteral("unit"), o.unit);
    d.insert(QStringLiteral("verdict"), verdictName(o.verdict));
    // The spread is left out when no reading was taken.
    d.insert(QStringLiteral("readings"), int(o.readings));
    if (o.readings > 0)
        d.insert(QStringLiteral("spread"), o.spread);
    if (o.average)
        d.insert(QStringLiteral("average"), shortest(*o.average));
    if (!o.before.empty())
        d.insert(QStringLiteral("before"), registersJson(o.before));
    if (!o.computed.empty())
        d.insert(QStringLiteral("computed"), registersJson(o.computed));
    QJsonArray written;
    if (o.written)
        for (const auto& [r, value] : o.computed)
            written.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(r->name)},
                                       {QStringLiteral("register"), r->address},
                                       {QStringLiteral("value"), shortest(value)}});
    d.insert(QStringLiteral("written"), written);
    if (o.valueAfter)
        d.insert(QStringLiteral("valueAfter"), shortest(*o.valueAfter));
    d.insert(QStringLiteral("locked"), o.locked);
    if (o.exit != kExitOk) {
        QJsonObject error = o.exchange ? json::exchangeError(o.exchange->first, o.exchange->second, c.port)
                                       : json::messageError(o.message);
        error.insert(QStringLiteral("message"), QString::fromStdString(o.message));
        d.insert(QStringLiteral("error"), error);
    }
    json::print(c.out, d);
}

// The summary line appears only once an average exists; each register line pairs before and
// computed by index and stops at the shorter list.
void printText(CommandContext& c, const AdjustArgs& args, const AdjustOutcome& o)
{
    const std::string unit = o.unit.toStdString();
    const bool zero = args.kind == Adjustment::Zero;
    if (o.average)
        c.out << (zero ? cliText(
                      QT_TRANSLATE_NOOP("kvectl",
                                        "Подстройка нуля: требуемое %1 %2, среднее %3 показаний %4 %2, разброс %5"),
                      numberText(args.target), unit, std::to_string(o.readings), numberText(*o.average),
                      QString::number(o.spread, 'g', 6).toStdString())
                       : cliText(QT_TRANSLATE_NOOP(
                                     "kvectl",
                                     "Подстройка диапазона: требуемое %1 %2, среднее %3 показаний %4 %2, разброс %5"),
                                 numberText(args.target), unit, std::to_string(o.readings), numberText(*o.average),
                                 QString::number(o.spread, 'g', 6).toStdString()))
              << '\n';
    for (size_t i = 0; i < o.computed.size() && i < o.before.size(); ++i)
        c.out << o.computed[i].first->name << ' ' << numberText(o.before[i].second) << " -> "
              << numberText(o.computed[i].second) << '\n';
    // After a write the line depends on the exit: success means the read-back matched.
    if (o.written)
        c.out << (o.exit == kExitOk ? cliText(QT_TRANSLATE_NOOP("kvectl", "Записано в прибор и прочитано обратно."))
                                    : cliText(QT_TRANSLATE_NOOP("kvectl", "Записано в прибор.")))
              << '\n';
    else if (o.verdict == Verdict::Calculated)
        c.out << cliText(QT_TRANSLATE_NOOP("kvectl", "Рассчитано, не записано (--dry-run).")) << '\n';
    if (o.valueAfter)
        c.out << cliText(QT_TRANSLATE_NOOP("kvectl", "Показание после записи %1 %2"), numberText(*o.valueAfter), unit)
              << '\n';
    // Flushes stdout before the error goes to stderr, so the lines stay in order on a shared
    // terminal.
    c.out << std::flush;
    if (o.exit != kExitOk)
        c.err << "kvectl: " << PrintableLines(o.message) << '\n';
}

// Parses the arguments again and builds the run inside the signal catcher's lifetime, so a signal
// during the adjustment or the lock is caught, not left to end the process.
int run(CommandContext& c, const std::vector<std::string>& rawArgs)
{
    const AdjustArgs args = adjustArgs(rawArgs);
    // Caught from before the unlock to after the lock: a signal ends the
    // averaging at its next reading, and the lock still goes out.
    const StopOnSignals stop;
    AdjustRun adjustRun(c, args);
    const AdjustOutcome outcome = adjustRun.run();
    if (c.json)
        printJson(c, args, outcome);
    else
        printText(c, args, outcome);
    return outcome.exit;
}

} // namespace

// The text shown as this command's help.
constexpr const char* kAdjustHelp = "adjust zero|span --target VALUE runs the sensor page's semi-automatic\n"
                                    "adjustment: apply the reference pressure first. It reads the unit and the\n"
                                    "sensor's range (VALUE, in the device's unit, must lie within it), checks the\n"
                                    "identity, unlocks, averages the processed reading as the panel does, computes\n"
                                    "the new SHIFT_USR (zero) or DIAP with DIAP_USR 1 (span), writes it, reads the\n"
                                    "value back and locks the device again, on every way out, SIGINT and SIGTERM\n"
                                    "included (they stop the averaging; nothing is written then).\n"
                                    "  --readings N     averaging steps, as the panel's count: N+1 readings,\n"
                                    "                   1..1000 (default 32)\n"
                                    "  --stable LIMIT   the spread (max - min) the readings may have, device unit\n"
                                    "                   (default 0.5 % of the sensor's range); a reading with a\n"
                                    "                   measurement error, or a wider spread, writes nothing\n"
                                    "  --dry-run        compute and print, write nothing\n"
                                    "  --accept-identity, --accept-factors, --accept-small-difference\n"
                                    "                   answer Yes to the device's doubtful identity, to a DIAP or\n"
                                    "                   DIAP_USR beyond 0.8..1.2 (the span takes the limit), to a\n"
                                    "                   span reading almost at the shifts; --yes answers all.\n"
                                    "                   A question left unanswered ends the run, exit 2, with\n"
                                    "                   nothing written.\n"
                                    "Exit 0 when written and read back (or computed with --dry-run), 1 on a\n"
                                    "failure or a refused result, 2 for bad arguments, a target outside the\n"
                                    "range or an unanswered question.\n";

// Registers the command with its usage and summary lines, the argument validator and the runner.
Command adjustCommand()
{
    Command command{"adjust", "adjust zero|span --target VALUE [--readings N] [--yes]",
                    "trim zero or span against a reference, as the adjustment panel", &check, &run};
    command.help = kAdjustHelp;
    return command;
}

} // namespace kve::cli
