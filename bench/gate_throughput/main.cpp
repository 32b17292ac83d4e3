// SPDX-License-Identifier: MIT
// What kvegate costs. Four lines of eight kvesim devices each at 115200
// (paced at the rate, no reply delay), polled as fast as the lines allow
// and published to a mosquitto of the bench's own: each line's cycle time
// against its reads' wire floor (goal: at most 1.15 times), and the
// gateway's CPU and memory after the run. Then the publish path alone, in
// this process: a reading's payload built and handed to the broker
// connection, per device per cycle (goal: at most 1 ms).
//
// The floor is the answers' bytes, as in bench_line_poll: on a pty only
// kvesim's answers are paced, the requests cross at once. Each read is the
// measurement block: request 8 bytes, answer 5 + 2 x 11, ten bits a byte.
#include "support/child_process.h"
#include "support/kvesim_process.h"
#include "support/mosquitto_process.h"
#include "support/process_figures.h"

#include "gate/mqtt_publisher.h"
#include "gate/payloads.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <sys/stat.h>

namespace {

// The lines, 4 unless the first argument says otherwise (1 shows what the
// machine's load adds); the seconds they run, 600 unless the second does.
int kLines = 4;
constexpr int kDevices = 8;
constexpr int kBaud = 115200;
// How long the lines are polled: ten minutes unless the second argument says.
int g_runSeconds = 600;

double answersFloorMs()
{
    const double charMs = 10 * 1000.0 / kBaud;
    return kDevices * (5 + 2 * 11) * charMs;
}

// The first device's readings of a line: cycle number and gateway time.
struct Sample
{
    long cycle = 0;
    QDateTime time;
};

// Ticks of user + system CPU and the peak resident kB of a process.
std::pair<double, long> cpuMsAndPeakKb(pid_t pid)
{
    double cpuMs = 0;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    if (const size_t close = text.rfind(')'); close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; fields >> field; ++i) {
            if (i == 14)
                utime = std::stol(field);
            if (i == 15) {
                stime = std::stol(field);
                break;
            }
        }
        cpuMs = double(utime + stime) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
    }
    long peakKb = -1;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            peakKb = std::stol(line.substr(6));
    return {cpuMs, peakKb};
}

void linesAgainstWire(const std::string& folder, kve::test::MosquittoProcess& broker)
{
    std::vector<std::unique_ptr<kve::test::KvesimProcess>> sims;
    std::ofstream(folder + "/password") << kve::test::kGatewayPassword << '\n';
    ::chmod((folder + "/password").c_str(), 0600);
    std::ofstream conf(folder + "/kvegate.conf");
    conf << "[broker]\nhost = 127.0.0.1\nport = " << broker.port() << "\nuser = " << kve::test::kGatewayUser
         << "\npassword_file = " << folder << "/password\n";
    for (int l = 0; l < kLines; ++l) {
        std::vector<std::string> devices;
        for (int a = 1; a <= kDevices; ++a)
            devices.push_back("address=" + std::to_string(a) + ",baud=" + std::to_string(kBaud) + ",parity=none");
        auto sim = std::make_unique<kve::test::KvesimProcess>(KVESIM_PATH, kve::test::pacedDevices(devices));
        if (!sim->ready()) {
            std::printf("kvesim did not start\n");
            return;
        }
        // Serial numbers of their own, so every device has its own topics.
        for (int a = 1; a <= kDevices; ++a) {
            sim->control("device " + std::to_string(a));
            sim->control("set 1026 " + std::to_string(1000 + l * 100 + a));
        }
        conf << "\n[line L" << l << "]\nport = " << sim->pty() << "\nbaud = " << kBaud
             << "\nparity = none\ndevices = 1-" << kDevices << "\nperiod = 0\n";
        sims.push_back(std::move(sim));
    }
    conf.close();

    kve::test::ChildProcess watcher({"mosquitto_sub", "-h", "127.0.0.1", "-p", broker.portText(), "-u",
                                     kve::test::kGatewayUser, "-P", kve::test::kGatewayPassword, "-t", "kve/+/+/value",
                                     "-v"});
    kve::test::ChildProcess gateway({KVEGATE_PATH, "--config", folder + "/kvegate.conf"});
    std::map<std::string, std::vector<Sample>> samples;
    std::map<std::string, long> readings;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(g_runSeconds);
    std::string line;
    while (watcher.readLine(end, &line)) {
        const size_t blank = line.find(' ');
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line.substr(blank + 1))).object();
        const std::string name = o.value("line").toString().toStdString();
        ++readings[name];
        if (o.value("address").toInt() == 1)
            samples[name].push_back({long(o.value("cycle").toInteger()),
                                     QDateTime::fromString(o.value("time").toString(), Qt::ISODateWithMs)});
    }
    const auto [cpuMs, peakKb] = cpuMsAndPeakKb(gateway.pid());
    gateway.signal(SIGTERM);
    const int exit = gateway.wait(kve::test::secondsFromNow(30));

    const double floorMs = answersFloorMs();
    std::printf("kvegate, %d lines x %d devices at %d baud, period 0, %d s:\n", kLines, kDevices, kBaud, g_runSeconds);
    bool allMet = true;
    for (const auto& [name, s] : samples) {
        // From the third cycle on: the first reads identity and configuration too.
        const auto from = std::find_if(s.begin(), s.end(), [](const Sample& x) { return x.cycle >= 3; });
        if (from == s.end() || s.back().cycle <= from->cycle) {
            std::printf("  %s: too few cycles\n", name.c_str());
            allMet = false;
            continue;
        }
        const double cycleMs = double(from->time.msecsTo(s.back().time)) / double(s.back().cycle - from->cycle);
        const double ratio = cycleMs / floorMs;
        allMet &= ratio <= 1.15;
        std::printf("  %s: %ld cycles, %ld readings; cycle %.2f ms, answers' floor %.2f ms, ratio %.3f "
                    "(goal <= 1.15)\n",
                    name.c_str(), s.back().cycle, readings[name], cycleMs, floorMs, ratio);
    }
    std::printf("  gateway: CPU %.0f ms in %d s (%.1f %% of one core), peak resident %ld kB, exit %d\n", cpuMs,
                g_runSeconds, cpuMs / (10.0 * g_runSeconds), peakKb, exit);
    std::printf("  cycle goal: %s\n", allMet ? "met" : "NOT met");
}

// The payload of a reading built and handed to the connection, per device.
void publishPath(kve::test::MosquittoProcess& broker)
{
    kve::gate::BrokerConfig config;
    config.host = "127.0.0.1";
    config.port = uint16_t(broker.port());
    config.user = kve::test::kGatewayUser;
    config.clientId = "kvegate-bench";
    kve::gate::MqttPublisher publisher(config, kve::test::kGatewayPassword, 100000);
    if (const std::string error = publisher.start({}); !error.empty()) {
        std::printf("publisher: %s\n", error.c_str());
        return;
    }
    kve::DeviceImage image;
    image.params.measurement.PIZMF.value = 101.25f;
    image.params.measurement.relativeValue = 26000;
    image.params.measurement.STATP = 0x0200;
    image.params.measurement.TIZMF.value = 23.5f;
    const kve::gate::Topics topics{"kve", "bench"};
    constexpr int kMessages = 20000;
    const double cpuBefore = kve::bench::processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMessages; ++i) {
        const uint32_t serial = 1000 + uint32_t(i % 32);
        publisher.publishEvent(topics.device(serial, "value"),
                               kve::gate::ValuePayload({"bench", uint16_t(1 + i % 8), serial}, uint64_t(i / 32 + 1),
                                                       QDateTime::currentDateTimeUtc(), image, 0),
                               {});
    }
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpuMs = kve::bench::processCpuMs() - cpuBefore;
    publisher.stop(10000);
    const double perDevice = wallMs / kMessages;
    std::printf("publish path (payload + hand-over to libmosquitto), %d readings: %.4f ms a device a cycle "
                "(CPU %.4f ms); goal <= 1 ms: %s\n",
                kMessages, perDevice, cpuMs / kMessages, perDevice <= 1.0 ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        kLines = std::max(1, std::atoi(argv[1]));
    if (argc > 2)
        g_runSeconds = std::max(5, std::atoi(argv[2]));
    char folder[] = "/tmp/kve-bench-gate-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    {
        kve::test::MosquittoProcess broker(folder);
        if (!broker.ok()) {
            std::printf("mosquitto did not start (Debian: mosquitto, mosquitto-clients)\n");
            return 1;
        }
        linesAgainstWire(folder, broker);
        publishPath(broker);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
