// SPDX-License-Identifier: MIT
// The time from the last point of a check to its certificate on disk: the
// PDF alone, and the PDF with the raw CSV, for a full check as found and as
// left (21 points, 50 readings each), against a one-line PDF written by the
// same Qt in the same run. Goal: 2 s at most; printed, not asserted.
#include "files/whole_file.h"
#include "print/pdf_document.h"
#include "view/check_certificate.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace kve;

namespace {

CheckRecord fullCheck(CheckStage stage)
{
    CheckRecord r;
    r.stage = stage;
    r.scale = {2, 0, 250};
    r.limits = {0.1, 0.1};
    r.readings = 50;
    r.stableLimit = 0.05;
    r.started = QDateTime::currentDateTime();
    std::vector<double> percents;
    for (int i = 0; i <= 10; ++i)
        percents.push_back(i * 10.0);
    for (int i = 9; i >= 0; --i)
        percents.push_back(i * 10.0);
    r.points = PlanPoints(percents, r.scale);
    for (CheckPoint& p : r.points) {
        for (int k = 0; k < 60; ++k)
            p.readings.push_back({float(p.nominal + 0.01 * std::sin(k)), 0, false});
        p.used = 50;
    }
    return r;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    CertificateInfo info;
    info.number = QStringLiteral("70000-1");
    info.date = QDate::currentDate();
    info.device.serial = 70000;
    info.technician = QStringLiteral("Иванов И.И.");
    const std::vector<CheckRecord> checks{fullCheck(CheckStage::AsFound), fullCheck(CheckStage::AsLeft)};

    for (int round = 0; round < 3; ++round) {
        auto t = std::chrono::steady_clock::now();
        WritePdf(dir.filePath(QStringLiteral("hello-%1.pdf").arg(round)), QStringLiteral("<p>Hello, world</p>"),
                 QStringLiteral("hello"));
        const double hello = msSince(t);

        t = std::chrono::steady_clock::now();
        WritePdf(dir.filePath(QStringLiteral("pdf-%1.pdf").arg(round)), CertificateHtml(info, checks), info.number);
        const double pdf = msSince(t);

        t = std::chrono::steady_clock::now();
        WritePdf(dir.filePath(QStringLiteral("both-%1.pdf").arg(round)), CertificateHtml(info, checks), info.number);
        SaveWholeFile(dir.filePath(QStringLiteral("both-%1.csv").arg(round)), CertificateCsv(info, checks));
        const double both = msSince(t);

        std::printf("round %d: hello-world PDF %.1f ms; certificate PDF %.1f ms; PDF + CSV (%d readings) %.1f ms "
                    "(goal <= 2000 ms)\n",
                    round + 1, hello, pdf, 2 * 21 * 60, both);
    }
    return 0;
}
