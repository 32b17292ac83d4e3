// SPDX-License-Identifier: MIT
#include "pages/check_page.h"

#include "device/busy_display.h"
#include "files/whole_file.h"
#include "pages/colours.h"
#include "print/pdf_document.h"
#include "ui_check_page.h"
#include "view/numeric.h"
#include "view/poll_control.h"
#include "view/units.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <iterator>

namespace kve {

namespace {

// The column headers are marked for translation under the page's context and translated in the
// constructor. showResults builds one cell for each of these, in this order, so the two must stay
// in step.
constexpr const char* kColumns[] = {
    QT_TRANSLATE_NOOP("kve::CheckPage", "Ход"),         QT_TRANSLATE_NOOP("kve::CheckPage", "Точка, %"),
    QT_TRANSLATE_NOOP("kve::CheckPage", "Подать"),      QT_TRANSLATE_NOOP("kve::CheckPage", "Эталон"),
    QT_TRANSLATE_NOOP("kve::CheckPage", "Прибор"),      QT_TRANSLATE_NOOP("kve::CheckPage", "Разброс"),
    QT_TRANSLATE_NOOP("kve::CheckPage", "Погрешность"), QT_TRANSLATE_NOOP("kve::CheckPage", "γ, %"),
    QT_TRANSLATE_NOOP("kve::CheckPage", "Вариация, %"), QT_TRANSLATE_NOOP("kve::CheckPage", "Вывод"),
};

// The check's words in the window's language; the certificate keeps them in Russian.
QString shownStage(CheckStage stage)
{
    // The Russian stage text, as UTF-8, is the lookup key in the "kve::CheckRun" context; with no
    // translation loaded, the text comes back unchanged.
    return QCoreApplication::translate("kve::CheckRun", StageText(stage).toUtf8().constData());
}

QString shownVerdict(Verdict verdict)
{
    return QCoreApplication::translate("kve::CalibrationCheck", VerdictText(verdict).toUtf8().constData());
}

} // namespace

// The generated form's widgets are copied once into named members, and the rest of the page works
// only through those pointers. The page then shows the profile's fallback values, turns measuring
// off, and lets showPoint ask for a check to be started, since none is running.
CheckPage::CheckPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::CheckPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    Ui::CheckPage& ui = *m_ui;
    m_points = ui.EditCheckPoints;
    m_readings = ui.EditCheckReadings;
    m_stable = ui.EditCheckStable;
    m_class = ui.EditCheckClass;
    m_variation = ui.EditCheckVariation;
    m_interval = ui.EditCheckInterval;
    m_refName = ui.EditRefName;
    m_refSerial = ui.EditRefSerial;
    m_refCertificate = ui.EditRefCertificate;
    m_refDue = ui.EditRefDue;
    m_technician = ui.EditTechnician;
    m_conditions = ui.EditConditions;
    m_deviceLabel = ui.LabelCheckDevice; // it carries the device's own texts: plain text only
    m_apply = ui.LabelCheckApply;
    m_reference = ui.EditCheckReference;
    m_referenceUnit = ui.ComboBoxCheckUnit;
    m_progress = ui.LabelCheckProgress;
    m_verdict = ui.LabelCheckVerdict;
    m_table = ui.StringGridCheck;
    m_found = ui.ButtonCheckFound;
    m_left = ui.ButtonCheckLeft;
    m_measure = ui.ButtonCheckMeasure;
    m_repeat = ui.ButtonCheckRepeat;
    m_stop = ui.ButtonCheckStop;
    m_nominal = ui.ButtonCheckNominal;
    m_adjust = ui.ButtonCheckAdjust;
    m_certificate = ui.ButtonCheckCertificate;

    // What to apply and the verdict are read from across the bench.
    QFont big = m_apply->font();
    // Four points larger and bold, on both the instruction label and the verdict label.
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_apply->setFont(big);
    m_verdict->setFont(big);
    m_referenceUnit->addItems(UnitChoices());
    QStringList columns;
    for (const char* column : kColumns)
        columns << tr(column);
    m_table->setColumnCount(int(columns.size()));
    m_table->setHorizontalHeaderLabels(columns);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    connect(m_found, &QPushButton::clicked, this, &CheckPage::ButtonCheckFoundClick);
    connect(m_left, &QPushButton::clicked, this, &CheckPage::ButtonCheckLeftClick);
    connect(m_measure, &QPushButton::clicked, this, &CheckPage::ButtonMeasureClick);
    connect(m_repeat, &QPushButton::clicked, this, &CheckPage::ButtonRepeatClick);
    connect(m_stop, &QPushButton::clicked, this, &CheckPage::ButtonStopClick);
    connect(m_nominal, &QPushButton::clicked, this, &CheckPage::ButtonNominalClick);
    connect(m_adjust, &QPushButton::clicked, this, &CheckPage::ButtonAdjustClick);
    connect(m_certificate, &QPushButton::clicked, this, &CheckPage::ButtonCertificateClick);

    // The profile's values until a profile is shown.
    ProfileValues defaults;
    // A default-constructed profile is shown here; each field takes its key's `missing` text
    // wherever the key is absent.
    showProfile(defaults);
    setMeasuring(false);
    showPoint();
}

CheckPage::~CheckPage() = default;

QPushButton* CheckPage::focusButton() const
{
    return m_found;
}

void CheckPage::showProfile(const ProfileValues& profile)
{
    // Looks up key i of kCheckProfileKeys; an absent key yields that key's `missing` text instead
    // of an empty string.
    const auto value = [&profile](int i) {
        const auto it = profile.pageKeys.find(PageKeyName(kCheckProfileKeys[size_t(i)]));
        return it != profile.pageKeys.end() ? it->second : QString::fromUtf8(kCheckProfileKeys[size_t(i)].missing);
    };
    // This order must match kCheckProfileKeys index for index. The static_assert checks only the
    // count, not the order.
    QLineEdit* const fields[] = {m_refName, m_refSerial, m_refCertificate, m_refDue,   m_technician, m_conditions,
                                 m_points,  m_readings,  m_stable,         m_interval, m_class,      m_variation};
    static_assert(std::size(fields) == kCheckProfileKeys.size());
    for (size_t i = 0; i < std::size(fields); ++i)
        fields[i]->setText(value(int(i)));
}

void CheckPage::gatherProfile(ProfileValues& profile) const
{
    // Same field order as showProfile. Each text is trimmed and overwrites whatever value the
    // profile held for that key.
    const QLineEdit* const fields[] = {m_refName, m_refSerial, m_refCertificate, m_refDue,   m_technician, m_conditions,
                                       m_points,  m_readings,  m_stable,         m_interval, m_class,      m_variation};
    for (size_t i = 0; i < std::size(fields); ++i)
        profile.pageKeys[PageKeyName(kCheckProfileKeys[i])] = fields[i]->text().trimmed();
}

// Always returns false. Leaving the page during a measurement only raises the stop flag, and the
// measurement callback ends the point at its next reading.
bool CheckPage::pageChanged(int activePage)
{
    // A point is measured while the engineer watches it; leaving the page stops it.
    if (activePage != kPageCheck && m_measuring)
        m_stopRequested = true;
    return false;
}

// Slot 0 holds the as-found record and slot 1 the as-left one. The result is null until a stage
// has started, or when that stage's record has been dropped.
CheckRecord* CheckPage::running()
{
    if (!m_stage)
        return nullptr;
    std::optional<CheckRecord>& check = m_checks[m_stage == CheckStage::AsFound ? 0 : 1];
    return check ? &*check : nullptr;
}

// Fields are checked in order, and the first bad one shows an input error and returns false. The
// record may then be partly filled, but startCheck discards it.
bool CheckPage::gatherSettings(CheckRecord& record, const CheckDevice& device)
{
    const Gathered<std::vector<double>> points = ParseCheckPercents(m_points->text());
    if (!points.ok()) {
        m_services.dialogs.inputError(points.error);
        return false;
    }
    const Parsed<uint32_t> readings = ParseFieldUnsigned(m_readings->text().toStdString(), kCheckReadingsMax);
    // ParseFieldUnsigned already caps the value at kCheckReadingsMax; the lower bound is checked
    // here.
    if (readings.failed || readings.value < uint32_t(kCheckReadingsMin)) {
        m_services.dialogs.inputError(
            tr("Число показаний в точке должно быть от %1 до %2.").arg(kCheckReadingsMin).arg(kCheckReadingsMax));
        return false;
    }
    // The class the device keeps wins; the field serves a device without one.
    std::optional<double> k = AccuracyClassPercent(device.accuracyClass);
    if (!k)
        k = AccuracyClassPercent(m_class->text());
    if (!k) {
        m_services.dialogs.inputError(
            tr("Класс точности прибора \"%1\" не является числом. Введите допускаемую погрешность в % "
               "диапазона.")
                .arg(device.accuracyClass));
        return false;
    }
    // The class actually used is written back into the field with 6 significant digits, so the
    // form shows the device's own class when it has one.
    m_class->setText(QString::number(*k, 'g', 6));
    // The variation limit defaults to the class. For example, class 0.5 with an empty variation
    // field gives limits {0.5, 0.5}.
    std::optional<double> variation = *k;
    if (!m_variation->text().trimmed().isEmpty()) {
        variation = AccuracyClassPercent(m_variation->text());
        if (!variation) {
            m_services.dialogs.inputError(tr("Допускаемая вариация должна быть числом больше 0."));
            return false;
        }
    }
    record.scale = ScaleOf(device.unit, device.diapMin, device.diapMax);
    if (record.scale.span() == 0) {
        m_services.dialogs.inputError(tr("Диапазон прибора не имеет ширины: поверять не по чему."));
        return false;
    }
    record.limits = {*k, *variation};
    record.readings = int(readings.value);
    // The default stable limit comes from the scale and the class. A non-empty field replaces it,
    // and zero is accepted.
    record.stableLimit = DefaultStableLimit(record.scale, *k);
    if (!m_stable->text().trimmed().isEmpty()) {
        const Parsed<float> stable = ParseFieldFloat(m_stable->text().toStdString());
        if (stable.failed || stable.value < 0) {
            m_services.dialogs.inputError(
                tr("Допустимый разброс должен быть числом не меньше 0 (в единицах прибора)."));
            return false;
        }
        record.stableLimit = stable.value;
    }
    record.points = PlanPoints(points.value, record.scale);
    return true;
}

void CheckPage::startCheck(CheckStage stage)
{
    // A second start during a measurement is ignored.
    if (m_measuring)
        return;
    // Cyclic polling is stopped first, so its exchanges do not mix with the device read.
    if (m_poll.CyclicPollActive())
        m_poll.StopCyclicPoll();
    NoBusyDisplay busy;
    const CheckDeviceRead read = ReadCheckDevice(m_services.device, busy, m_services.link.netAddress);
    if (!read.ok()) {
        m_services.reportExchange(read.status, read.exception);
        return;
    }
    // The as-left check belongs to the device checked as found.
    if (stage == CheckStage::AsLeft && m_device && m_device->serial != read.device.serial)
        m_checks[0].reset();
    CheckRecord record;
    record.stage = stage;
    record.started = QDateTime::currentDateTime();
    if (!gatherSettings(record, read.device))
        return;
    m_device = read.device;
    // A fresh as-found check discards the as-left record, so the certificate never pairs a new
    // as-found run with an old as-left one.
    if (stage == CheckStage::AsFound)
        m_checks[1].reset();
    m_checks[stage == CheckStage::AsFound ? 0 : 1] = std::move(record);
    m_stage = stage;
    m_current = 0;
    // A unit code outside the choice list leaves the combo with no selection.
    m_referenceUnit->setCurrentIndex(read.device.unit < kUnitCodes ? read.device.unit : -1);
    // running() is non-null here, because the record and the stage were both stored just above.
    m_deviceLabel->setText(tr("Прибор %1, адрес %2, диапазон %3 … %4 %5, класс точности \"%6\"")
                               .arg(read.device.serial)
                               .arg(read.device.address)
                               .arg(PressureText(running()->scale.lower), PressureText(running()->scale.upper),
                                    QString::fromUtf8(MeasurementUnitText(read.device.unit)),
                                    read.device.accuracyClass));
    showPoint();
    showResults();
}

void CheckPage::ButtonCheckFoundClick()
{
    startCheck(CheckStage::AsFound);
}

void CheckPage::ButtonCheckLeftClick()
{
    startCheck(CheckStage::AsLeft);
}

void CheckPage::ButtonNominalClick()
{
    // Fills the reference field with the current point's nominal value, in the scale's unit.
    if (const CheckRecord* r = running(); r && m_current < int(r->points.size())) {
        m_referenceUnit->setCurrentIndex(r->scale.unit < kUnitCodes ? r->scale.unit : -1);
        m_reference->setText(PressureText(r->points[size_t(m_current)].nominal));
    }
}

void CheckPage::ButtonMeasureClick()
{
    CheckRecord* record = running();
    if (!record || m_measuring || m_current >= int(record->points.size()))
        return;
    CheckPoint& point = record->points[size_t(m_current)];
    const Parsed<float> typed = ParseFieldFloat(m_reference->text().toStdString());
    // An empty reference field takes the nominal value as the reference. A typed value is
    // converted from the chosen unit, or from the scale's unit when none is chosen, into the
    // scale's unit.
    if (m_reference->text().trimmed().isEmpty()) {
        point.reference = point.nominal;
    } else if (typed.failed) {
        m_services.dialogs.inputError(tr("Показание эталона не удается представить числом. Проверьте "
                                         "поле ввода."));
        return;
    } else {
        const int unit = m_referenceUnit->currentIndex();
        point.reference = ConvertPressure(typed.value, unit < 0 ? record->scale.unit : unsigned(unit),
                                          record->scale.unit, m_device->diapMin, m_device->diapMax);
    }
    if (m_poll.CyclicPollActive())
        m_poll.StopCyclicPoll();
    // The third setting is max(200, readings × 20): 5 readings give 200, 20 readings give 400.
    const PointSettings settings{record->readings, record->stableLimit, std::max(200, record->readings * 20)};
    const QString unit = QString::fromUtf8(MeasurementUnitText(record->scale.unit));
    setMeasuring(true);
    const PointOutcome outcome = MeasurePoint(
        m_services.device, point, settings, [&](const CheckPoint& p, const Stability& s) {
            m_progress->setText(tr("Показание %1 %2; разброс последних %3 из %4: %5 %2 (допуск %6)")
                                    .arg(PressureText(p.readings.back().value), unit)
                                    .arg(s.counted)
                                    .arg(record->readings)
                                    .arg(PressureText(s.spread), PressureText(record->stableLimit)));
            if (m_stopRequested || !m_services.isCurrentPage(kPageCheck))
                return false;
            m_services.device.waiter.PumpWait(WaitChannel::Read, uint16_t(m_services.pollPeriodMs));
            return !m_stopRequested && m_services.isCurrentPage(kPageCheck);
        });
    // Also clears the stop flag, so a stop that came during this point cannot end the next one.
    setMeasuring(false);
    switch (outcome.end) {
    case PointEnd::Stable: {
        const PointFigures f = FiguresOfPoint(point, record->scale, record->limits.error);
        m_progress->setText(tr("Точка %1 измерена: среднее %2 %3, разброс %4 %3.")
                                .arg(m_current + 1)
                                .arg(PressureText(f.mean), unit, PressureText(f.spread)));
        // On to the first point not measured yet (after a repeat, back to where the run was).
        int next = 0;
        while (next < int(record->points.size()) && record->points[size_t(next)].measured())
            ++next;
        m_current = next;
        m_reference->clear();
        break;
    }
    case PointEnd::Stopped:
        m_progress->setText(tr("Измерение точки остановлено."));
        break;
    // The point's readings never settled within the limits; the dialog text is built from the
    // point and the settings.
    case PointEnd::Unsettled:
        m_services.dialogs.error(UnsettledText(point, settings));
        break;
    case PointEnd::ExchangeFailed:
        m_services.reportExchange(outcome.status, outcome.exception);
        break;
    }
    // The instruction and the table are refreshed after every outcome, including a stop or a
    // failed exchange.
    showPoint();
    showResults();
}

void CheckPage::ButtonRepeatClick()
{
    const CheckRecord* record = running();
    const int row = m_table->currentRow();
    if (!record || m_measuring || row < 0 || row >= int(record->points.size()))
        return;
    // The selected row becomes the point the next Measure takes.
    m_current = row;
    m_reference->clear();
    showPoint();
}

void CheckPage::ButtonStopClick()
{
    m_stopRequested = true;
}

void CheckPage::ButtonAdjustClick()
{
    // Adjustment is refused while a point is being measured.
    if (m_measuring)
        return;
    Q_EMIT adjustmentWanted();
}

void CheckPage::ButtonCertificateClick()
{
    // At least one record is needed. m_device is always set whenever a record exists, because
    // startCheck stores the device before the record.
    if (!m_checks[0] && !m_checks[1]) {
        m_services.dialogs.inputError(tr("Нет результатов поверки: сначала проведите поверку."));
        return;
    }
    std::vector<CheckRecord> checks;
    // The records go in as-found then as-left order, skipping the one that is absent.
    for (const std::optional<CheckRecord>& c : m_checks)
        if (c)
            checks.push_back(*c);
    const CertificateFiles files = NextCertificateFiles(QDir::currentPath(), m_device->serial);
    CertificateInfo info;
    info.number = files.number;
    info.date = QDate::currentDate();
    info.device = *m_device;
    info.reference = {m_refName->text().trimmed(), m_refSerial->text().trimmed(), m_refCertificate->text().trimmed(),
                      m_refDue->text().trimmed()};
    info.technician = m_technician->text().trimmed();
    info.conditions = m_conditions->text().trimmed();
    const Parsed<uint32_t> interval = ParseFieldUnsigned(m_interval->text().toStdString(), 120);
    // Values above 120 fail to parse; a failure or 0 gives 12 months.
    info.intervalMonths = interval.failed || interval.value == 0 ? 12 : int(interval.value);
    const QString title = QStringLiteral("Свидетельство о поверке ") + info.number;
    FileResult r = WritePdf(files.pdf, CertificateHtml(info, checks), title);
    // The CSV is written only after the PDF has been written. Either failure shows its message,
    // plus its reason when there is one.
    if (r)
        r = SaveWholeFile(files.csv, CertificateCsv(info, checks));
    if (!r) {
        m_services.dialogs.error(r.message + (r.reason.isEmpty() ? QString() : QStringLiteral(": ") + r.reason));
        return;
    }
    m_services.dialogs.result(
        tr("Свидетельство № %1 записано:\n%2\n%3")
            .arg(info.number, QDir::toNativeSeparators(files.pdf), QDir::toNativeSeparators(files.csv)));
}

void CheckPage::setMeasuring(bool measuring)
{
    m_measuring = measuring;
    // Clearing the flag on both entry and exit means only a stop made during this measurement
    // counts.
    m_stopRequested = false;
    m_stop->setEnabled(measuring);
    // While measuring, only Stop is enabled.
    for (QPushButton* b : {m_found, m_left, m_measure, m_repeat, m_nominal, m_adjust, m_certificate})
        b->setEnabled(!measuring);
}

void CheckPage::showPoint()
{
    const CheckRecord* record = running();
    if (!record) {
        m_apply->setText(tr("Начните поверку до настройки."));
        return;
    }
    const QString unit = QString::fromUtf8(MeasurementUnitText(record->scale.unit));
    // An index past the last point means every point is measured.
    if (m_current >= int(record->points.size())) {
        m_apply->setText(tr("Все точки измерены (%1).").arg(shownStage(record->stage)));
        return;
    }
    const CheckPoint& p = record->points[size_t(m_current)];
    m_apply->setText(tr("Точка %1 из %2 (%3 %): подайте %4 %5")
                         .arg(m_current + 1)
                         .arg(record->points.size())
                         .arg(QString::number(p.percent, 'g', 6), PressureText(p.nominal), unit));
    // Selecting the row keeps the table on the current point, and makes Repeat default to it.
    m_table->selectRow(m_current);
}

void CheckPage::showResults()
{
    const CheckRecord* record = running();
    if (!record) {
        // With no running check, the table is emptied and the verdict cleared.
        m_table->setRowCount(0);
        m_verdict->clear();
        return;
    }
    const CheckFigures f = record->figures();
    std::vector<double> percents;
    for (const CheckPoint& p : record->points)
        percents.push_back(p.percent);
    const std::vector<Stroke> strokes = StrokesOf(percents);
    // The table is rebuilt on every call. setItem replaces earlier items, and the table owns the
    // new ones.
    m_table->setRowCount(int(record->points.size()));
    for (int i = 0; i < int(record->points.size()); ++i) {
        const CheckPoint& p = record->points[size_t(i)];
        const PointFigures& pf = f.points[size_t(i)];
        QString variation;
        Verdict verdict = pf.verdict;
        // A pair's variation and verdict appear on its down-stroke row, and only once that row is
        // measured. Of the point's verdict and the pair's verdict, the one with the larger enum
        // value is shown.
        for (const PairFigures& pair : f.pairs)
            if (pair.down == i && p.measured()) {
                variation = PercentText(pair.variation);
                verdict = int(pair.verdict) > int(verdict) ? pair.verdict : verdict;
            }
        const QStringList cells = {strokes[size_t(i)] == Stroke::Up ? tr("вверх") : tr("вниз"),
                                   QString::number(p.percent, 'g', 6),
                                   PressureText(p.nominal),
                                   p.measured() ? PressureText(p.reference) : QString(),
                                   p.measured() ? PressureText(pf.mean) : QString(),
                                   p.measured() ? PressureText(pf.spread) : QString(),
                                   p.measured() ? PressureText(pf.error) : QString(),
                                   p.measured() ? PercentText(pf.gamma) : QString(),
                                   variation,
                                   p.measured() ? shownVerdict(verdict) : QString()};
        for (int c = 0; c < int(cells.size()); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Yellow, the colour of an error elsewhere in the window.
            if (c == int(cells.size()) - 1 && p.measured() && verdict == Verdict::Fail) {
                item->setBackground(colours::kYellow);
                item->setForeground(colours::inkOn(colours::kYellow));
            }
            m_table->setItem(i, c, item);
        }
    }
    // The overall verdict is given for the stage that is running, not for both records.
    m_verdict->setText(tr("Заключение %1: %2").arg(shownStage(record->stage), shownVerdict(f.overall)));
}

} // namespace kve
