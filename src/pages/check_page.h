// SPDX-License-Identifier: MIT
#pragma once

// The page "Поверка": a calibration check against a reference instrument,
// point by point, as found and, after a trim on the sensor page's adjustment
// panel, as left; both go onto one certificate (PDF and raw CSV).

#include "pages/page.h"
#include "pages/page_services.h"
#include "view/check_certificate.h"

#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace Ui {
class CheckPage;
}

namespace kve {

class PollControl;

class CheckPage final : public QWidget, public Page
{
    Q_OBJECT

public:
    static constexpr PageTab kTab = {kPageCheck, "TabSheetCheck", QT_TRANSLATE_NOOP("kve::PageTab", "Поверка"), true,
                                     "ButtonCheckFound"};
    const PageTab& tab() const override { return kTab; }
    QPushButton* focusButton() const override;

    CheckPage(PageServices& services, PollControl& poll, QWidget* parent = nullptr);
    ~CheckPage() override;

    void showProfile(const ProfileValues& profile) override;
    void gatherProfile(ProfileValues& profile) const override;
    bool pageChanged(int activePage) override;
    void stopPolls() override { m_stopRequested = true; }
    bool pollRunning() const override { return m_measuring; }

    // The checks so far (the certificate's content).
    const std::optional<CheckRecord>& asFound() const { return m_checks[0]; }
    const std::optional<CheckRecord>& asLeft() const { return m_checks[1]; }
    // The point the next measurement takes.
    int currentPoint() const { return m_current; }

public Q_SLOTS:
    void ButtonCheckFoundClick();
    void ButtonCheckLeftClick();
    void ButtonMeasureClick();
    void ButtonRepeatClick();
    void ButtonStopClick();
    void ButtonNominalClick();
    void ButtonAdjustClick();
    void ButtonCertificateClick();

Q_SIGNALS:
    // The engineer wants the sensor page's zero and span adjustment.
    void adjustmentWanted();

private:
    void startCheck(CheckStage stage);
    CheckRecord* running();
    void showPoint();
    void showResults();
    void setMeasuring(bool measuring);
    bool gatherSettings(CheckRecord& record, const CheckDevice& device);

    std::unique_ptr<Ui::CheckPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    std::optional<CheckRecord> m_checks[2]; // as found, as left
    std::optional<CheckStage> m_stage;      // the check under way
    std::optional<CheckDevice> m_device;
    int m_current = 0;
    bool m_measuring = false;
    bool m_stopRequested = false;

    // The form's controls, named for the code that uses them.
    QLineEdit* m_points;
    QLineEdit* m_readings;
    QLineEdit* m_stable;
    QLineEdit* m_class;
    QLineEdit* m_variation;
    QLineEdit* m_interval;
    QLineEdit* m_refName;
    QLineEdit* m_refSerial;
    QLineEdit* m_refCertificate;
    QLineEdit* m_refDue;
    QLineEdit* m_technician;
    QLineEdit* m_conditions;
    QLabel* m_deviceLabel;
    QLabel* m_apply;
    QLineEdit* m_reference;
    QComboBox* m_referenceUnit;
    QLabel* m_progress;
    QLabel* m_verdict;
    QTableWidget* m_table;
    QPushButton* m_found;
    QPushButton* m_left;
    QPushButton* m_measure;
    QPushButton* m_repeat;
    QPushButton* m_stop;
    QPushButton* m_nominal;
    QPushButton* m_adjust;
    QPushButton* m_certificate;
};

} // namespace kve
