// SPDX-License-Identifier: MIT
// kvegate as a process between kvesim's lines and a mosquitto broker of the
// test's own, watched through mosquitto's own clients.
#include "support/child_process.h"
#include "support/json_schema.h"
#include "support/kvesim_process.h"
#include "support/mosquitto_process.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>

namespace kve::test {
namespace {

// kvesim's devices are all made with the serial number 70000; the second
// gets 70001 (registers 1025..1026, high and low word).
constexpr const char* kFirstSerial = "70000";
constexpr const char* kSecondSerial = "70001";

// Runs the four lookups in one shell, so std::system returns 0 only when every `command -v` finds
// its program; `&&` stops at the first one missing. Each gateway test that needs a broker skips
// instead of failing when any is absent.
bool haveBroker()
{
    return std::system("command -v mosquitto >/dev/null && command -v mosquitto_sub >/dev/null && "
                       "command -v mosquitto_pub >/dev/null && command -v mosquitto_passwd >/dev/null")
           == 0;
}

// Accepts a line only when it starts with the topic and one space, which is how mosquitto_sub -v
// prints; `rfind(…, 0)` is a prefix test. The rest is parsed as JSON. Text that does not parse
// gives an empty object, not nullopt, so a caller's ASSERT_TRUE only catches a wrong topic or an
// empty line from a wait that ran out.
std::optional<QJsonObject> payloadOf(const std::string& line, const std::string& topic)
{
    if (line.rfind(topic + ' ', 0) != 0)
        return std::nullopt;
    return QJsonDocument::fromJson(QByteArray::fromStdString(line.substr(topic.size() + 1))).object();
}

// A folder, a broker, one line of two kvesim devices and the gateway on it.
class GateRig
{
public:
    // Leaves m_ready false when the temporary folder, the broker or kvesim cannot be had, so every
    // test stops at ASSERT_TRUE(rig.ready()). `devices` goes into the config verbatim, either as
    // an address list such as "1,2" or as "search 1-3".
    explicit GateRig(int periodMs, const std::string& devices = "1,2")
    {
        // mkdtemp fills in the six X's in place, so the template must be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/kve-gate-XXXXXX";
        if (!::mkdtemp(folder))
            return;
        m_folder = folder;
        broker = std::make_unique<MosquittoProcess>(m_folder);
        sim = std::make_unique<KvesimProcess>(
            KVESIM_PATH, std::vector<std::string>{"--device", "address=1", "--device", "address=2"});
        if (!broker->ok() || !sim->ready())
            return;
        // 70000 is 65536 + 4464, so its high word is 1. Writing 4465 into the low word, register
        // 1026, makes device 2 report 65536 + 4465 = 70001.
        sim->control("device 2");
        sim->control("set 1026 4465");
        // Reselects device 1, because each later stat() or get reads whichever device was selected
        // last.
        sim->control("device 1");
        std::ofstream(m_folder + "/password") << kGatewayPassword << '\n';
        ::chmod((m_folder + "/password").c_str(), 0600);
        // The config points the broker section at this rig's own port and user. It defines one
        // line, "L", on kvesim's pty at 19200 baud with no parity, using the device list and poll
        // period given to the constructor. Writes are switched on, which the command tests rely
        // on.
        std::ofstream(m_folder + "/kvegate.conf")
            << "[broker]\nhost = 127.0.0.1\nport = " << broker->port() << "\nuser = " << kGatewayUser
            << "\npassword_file = " << m_folder << "/password\nclient_id = kvegate-test\n\n"
            << "[line L]\nport = " << sim->pty() << "\nbaud = 19200\nparity = none\ndevices = " << devices
            << "\nperiod = " << periodMs << "\nwrites = on\n";
        // The rig counts as ready only once both files are written.
        m_ready = true;
    }
    // Tears down the gateway before the broker and kvesim it is connected to. The folder, where
    // the broker was started, goes last. m_folder is empty when mkdtemp failed, so nothing is
    // removed then.
    ~GateRig()
    {
        gateway.reset();
        broker.reset();
        sim.reset();
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }

    bool ready() const { return m_ready; }
    const std::string& folder() const { return m_folder; }

    // Kept apart from the constructor so that a test can subscribe first, or stop the broker
    // first, before the gateway publishes anything. Calling it again replaces the running gateway.
    void startGateway()
    {
        gateway = std::make_unique<ChildProcess>(
            std::vector<std::string>{KVEGATE_PATH, "--config", m_folder + "/kvegate.conf"});
    }

    // mosquitto_sub as the gateway's user, one "TOPIC PAYLOAD" line each;
    // a session kept by the broker, so nothing sent while it was away is lost.
    std::unique_ptr<ChildProcess> subscribe(const std::vector<std::string>& topics, bool keptSession = false,
                                            const std::vector<std::string>& extra = {})
    {
        // `-q 1` subscribes at QoS 1, and `-v` puts the topic before each payload, which payloadOf
        // and isValueOf depend on.
        std::vector<std::string> args{"mosquitto_sub",    "-h", "127.0.0.1",  "-p",
                                      broker->portText(), "-u", kGatewayUser, "-P",
                                      kGatewayPassword,   "-q", "1",          "-v"};
        // `-c` with a fixed client id asks the broker to keep the session and queue QoS 1 messages
        // for it. The outage test comes back under the same id to collect what was queued.
        if (keptSession)
            args.insert(args.end(), {"-c", "-i", "kve-test-watcher"});
        for (const std::string& topic : topics)
            args.insert(args.end(), {"-t", topic});
        // Extra flags let a caller bound the client, e.g. `-C 1 -W 20` ends it after one message
        // or after 20 seconds.
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProcess>(args);
    }

    // A command published as user; the client's whole output.
    std::vector<std::string> publish(const char* user, const char* password, const std::string& topic,
                                     const std::string& message)
    {
        // `-d` makes the client print its protocol exchange, including the PUBACK. Under MQTT v5
        // that PUBACK carries a reason code, which the first test looks for.
        ChildProcess pub({"mosquitto_pub", "-V", "mqttv5", "-d", "-h", "127.0.0.1", "-p", broker->portText(), "-u",
                          user, "-P", password, "-q", "1", "-t", topic, "-m", message});
        // Waits up to 20 seconds for the client to exit, so the returned lines are its whole
        // output.
        pub.wait(secondsFromNow(20));
        return pub.lines();
    }

    // A field of kvesim's stats line of the selected device.
    long stat(const std::string& name)
    {
        // Reads the stats of the device selected last with "device N". A field is matched as "
        // name=digits", so " write=3" gives 3. An absent field gives -1, which keeps loops such as
        // `stat("read") < x` waiting rather than passing.
        const std::string line = sim->control("stats");
        std::smatch m;
        if (!std::regex_search(line, m, std::regex(' ' + name + "=([0-9]+)")))
            return -1;
        return std::stol(m[1]);
    }

    // These members are public so tests can drive the broker, kvesim and the gateway directly,
    // e.g. stop or restart the broker or send kvesim faults.
    std::unique_ptr<MosquittoProcess> broker;
    std::unique_ptr<KvesimProcess> sim;
    std::unique_ptr<ChildProcess> gateway;

private:
    // Stays empty until mkdtemp succeeds; the destructor relies on that.
    std::string m_folder;
    bool m_ready = false;
};

// The trailing space ties the match to the whole topic as -v prints it. "kve/L/70000/value {…}"
// matches serial 70000, while a status or reply line of the same device does not.
bool isValueOf(const std::string& line, const char* serial)
{
    return line.rfind(std::string("kve/L/") + serial + "/value ", 0) == 0;
}

TEST(Gateway, PublishesReadingsRetainsIdentityAndCarriesOutOnlyAuthorisedWrites)
{
    if (!haveBroker())
        GTEST_SKIP() << "mosquitto, mosquitto-clients missing (scripts/bootstrap installs them)";
    // 100 ms poll period, so three cycles of both devices fit well inside the 30-second deadline.
    GateRig rig(100);
    ASSERT_TRUE(rig.ready());
    // Subscribes before the gateway starts, so the first non-retained readings are not missed.
    auto watcher = rig.subscribe({"kve/#"});
    rig.startGateway();

    // Readings of both devices under their own serial numbers, cycle by cycle.
    std::map<std::string, long> cycles;
    // Both serials start at 0 through std::map's operator[]. The loop alternates serials until
    // each has reached cycle 3 or the deadline passes.
    const Deadline deadline = secondsFromNow(30);
    while ((cycles[kFirstSerial] < 3 || cycles[kSecondSerial] < 3) && std::chrono::steady_clock::now() < deadline)
        for (const char* serial : {kFirstSerial, kSecondSerial}) {
            const std::string line = watcher->waitFor([&](const std::string& l) { return isValueOf(l, serial); },
                                                      deadline);
            const auto value = payloadOf(line, std::string("kve/L/") + serial + "/value");
            ASSERT_TRUE(value) << "no reading of " << serial;
            // The serial inside the payload is a number and must equal the one in the topic.
            EXPECT_EQ(value->value("serial").toInteger(), std::stol(serial));
            EXPECT_EQ(value->value("unit").toString(), QStringLiteral("кПа"));
            EXPECT_TRUE(value->value("time").toString().endsWith(QLatin1Char('Z')));
            const long cycle = long(value->value("cycle").toInteger());
            // Each reading's cycle must be strictly above the last one seen for that serial; the
            // first is compared with 0.
            EXPECT_GT(cycle, cycles[serial]) << "cycle numbers only grow";
            cycles[serial] = cycle;
        }
    // The loop can also end at the deadline; this makes that a failure.
    ASSERT_GE(cycles[kSecondSerial], 3);

    // A subscriber that comes late still finds who is on the line.
    auto late = rig.subscribe({std::string("kve/L/") + kSecondSerial + "/identity"}, false, {"-C", "1", "-W", "20"});
    const std::string identity = late->waitFor([](const std::string&) { return true; }, secondsFromNow(25));
    // Checked as raw text, a fragment of the serialised JSON, rather than by parsing.
    EXPECT_NE(identity.find("\"identity.serial\",\"value\":70001"), std::string::npos) << identity;

    // The dashboard may read but not command: the broker refuses its request
    // (PUBACK reason 0x87) and the device sees no write.
    const std::string setTopic = std::string("kve/L/") + kFirstSerial + "/cmd/set";
    // Counts writes on device 1, which the constructor left selected.
    const long writesBefore = rig.stat("write");
    const std::vector<std::string> refused = rig.publish(kDashboardUser, kDashboardPassword, setTopic,
                                                         R"({"id":1,"name":"sensor.ns","value":"2.5"})");
    // RC:135 is 0x87 in decimal, the refusal the comment above names.
    const bool notAuthorised = std::any_of(refused.begin(), refused.end(), [](const std::string& l) {
        return l.find("PUBACK") != std::string::npos && l.find("RC:135") != std::string::npos;
    });
    EXPECT_TRUE(notAuthorised) << "mosquitto_pub said:\n" << ::testing::PrintToString(refused);

    // The gateway's own user may: unlock, write, lock, read back.
    rig.publish(kGatewayUser, kGatewayPassword, setTopic, R"({"id":2,"name":"sensor.ns","value":"1.5"})");
    const std::string replyTopic = std::string("kve/L/") + kFirstSerial + "/reply";
    // The first reply on the topic is taken. Because it carries id 2, the refused request with id
    // 1 produced no reply.
    const std::string reply = watcher->waitFor([&](const std::string& l) { return l.rfind(replyTopic, 0) == 0; },
                                               secondsFromNow(30));
    const auto answer = payloadOf(reply, replyTopic);
    ASSERT_TRUE(answer) << "no reply";
    EXPECT_EQ(answer->value("id").toInt(), 2) << "the dashboard's request must never have reached the gateway";
    EXPECT_TRUE(answer->value("ok").toBool()) << reply;
    // 1.5 seconds is written as 15, in tenths, to register 1287.
    EXPECT_EQ(rig.sim->control("get 1287"), "ok 15") << "NS is held in tenths of a second";
    EXPECT_GT(rig.stat("write"), writesBefore);
    // After the write the device is locked again.
    EXPECT_EQ(rig.stat("unlocked"), 0);

    // Each kind of payload as its schema in share/kvegate/schema says.
    const std::pair<const char*, const char*> kinds[] = {
        {"/value ", "value"}, {"/identity ", "settings"}, {"/config ", "settings"}, {"/reply ", "reply"}};
    for (const auto& [leaf, schema] : kinds) {
        // Takes the first line in the watcher's whole history that has the leaf.
        const auto line = std::find_if(watcher->lines().begin(), watcher->lines().end(),
                                       [leaf](const std::string& l) { return l.find(leaf) != std::string::npos; });
        ASSERT_NE(line, watcher->lines().end()) << leaf;
        // The payload starts after the first space; topics here contain none.
        const std::string payload = line->substr(line->find(' ') + 1);
        // The schema path is relative, so it resolves against the working directory the test runs
        // in. An empty string means the payload raised no errors.
        EXPECT_EQ(schemaErrors(QByteArray::fromStdString(payload),
                               QStringLiteral("../../share/kvegate/schema/%1.schema.json").arg(QLatin1String(schema))),
                  "");
    }

    // SIGTERM: the gateway ends cleanly, every device locked, and says it went.
    rig.gateway->signal(SIGTERM);
    // A clean stop is exit code 0.
    EXPECT_EQ(rig.gateway->wait(secondsFromNow(30)), 0);
    // Selects each device in turn; this leaves device 2 selected.
    for (const char* address : {"1", "2"}) {
        rig.sim->control(std::string("device ") + address);
        EXPECT_EQ(rig.stat("unlocked"), 0) << "device " << address;
    }
    // With the gateway gone, only retained messages can reach a new subscriber. `-C 2` ends the
    // client after both statuses, and they must come in this order.
    auto after = rig.subscribe({"kve/gateway/status", "kve/L/status"}, false, {"-C", "2", "-W", "20"});
    after->wait(secondsFromNow(25));
    EXPECT_EQ(after->lines(), (std::vector<std::string>{"kve/gateway/status offline", "kve/L/status offline"}));
}

TEST(Gateway, ReadingsOfABrokerOutageArriveInOrderAfterReconnection)
{
    if (!haveBroker())
        GTEST_SKIP() << "mosquitto, mosquitto-clients missing (scripts/bootstrap installs them)";
    GateRig rig(100);
    ASSERT_TRUE(rig.ready());
    // A kept session, opened before the gateway starts.
    auto watcher = rig.subscribe({"kve/L/+/value"}, true);
    rig.startGateway();
    // The first reading shows the gateway is connected and the session exists before the outage
    // begins.
    ASSERT_FALSE(
        watcher->waitFor([](const std::string& l) { return isValueOf(l, kFirstSerial); }, secondsFromNow(30)).empty());

    // The broker goes away while the line keeps being read.
    watcher.reset();
    ASSERT_TRUE(rig.broker->stop());
    // Reads of device 1, which the constructor left selected.
    const long readsAtStop = rig.stat("read");
    const Deadline gap = secondsFromNow(30);
    // Polls every 50 ms until ten more reads have happened, or 30 seconds pass, so the gap holds
    // readings the gateway could not publish.
    while (rig.stat("read") < readsAtStop + 10 && std::chrono::steady_clock::now() < gap)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(rig.stat("read"), readsAtStop + 10) << "the line stopped being read while the broker was away";
    const long readsAtRestart = rig.stat("read");
    ASSERT_TRUE(rig.broker->start());

    // Everything from the first reading on, in order: each cycle at least
    // once (a resent one carries its own cycle number), none missing, up to
    // a reading taken after the broker came back.
    watcher = rig.subscribe({"kve/L/+/value"}, true);
    // Each cycle reads both devices once.
    const long gapCycles = (readsAtRestart - readsAtStop) / 2;
    // Every cycle number in order of arrival, repeats included.
    std::vector<long> seen;
    // 0 means no reading yet, so the first cycle is accepted whatever its number.
    long lastNew = 0;
    long distinct = 0;
    const Deadline deadline = secondsFromNow(45);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string line = watcher->waitFor([](const std::string& l) { return isValueOf(l, kFirstSerial); },
                                                  deadline);
        const auto value = payloadOf(line, std::string("kve/L/") + kFirstSerial + "/value");
        ASSERT_TRUE(value) << "readings stopped after cycle " << lastNew;
        const long cycle = long(value->value("cycle").toInteger());
        seen.push_back(cycle);
        // A new highest cycle must be exactly one above the last: after 41 comes 42, and 43 would
        // mean 42 was lost.
        if (cycle > lastNew) {
            if (lastNew != 0) {
                EXPECT_EQ(cycle, lastNew + 1) << "a reading went missing or came out of order";
            }
            lastNew = cycle;
            ++distinct;
        } else {
            // A repeat passes only if the same cycle arrived before. `seen.end() - 1` leaves out
            // the entry just pushed, which would otherwise always match.
            EXPECT_TRUE(std::find(seen.begin(), seen.end() - 1, cycle) != seen.end() - 1)
                << "cycle " << cycle << " came after " << lastNew << " without having come before";
        }
        // Enough once the readings run past those the gap held.
        if (distinct > gapCycles + 2)
            break;
    }
    EXPECT_GT(distinct, gapCycles + 2) << "the readings of the gap did not all arrive";
}

// At boot the broker may come up after the gateway: the gateway keeps
// trying, and once it is in, the readings and the retained identity follow.
TEST(Gateway, ABrokerThatComesAfterTheGatewayIsReached)
{
    if (!haveBroker())
        GTEST_SKIP() << "mosquitto, mosquitto-clients missing (scripts/bootstrap installs them)";
    GateRig rig(100);
    ASSERT_TRUE(rig.ready());
    // The broker is down before the gateway ever starts.
    ASSERT_TRUE(rig.broker->stop());
    rig.startGateway();
    // Polling already, with nobody to publish to.
    const Deadline polling = secondsFromNow(30);
    // Four reads show the gateway polls the line even with no broker to publish to.
    while (rig.stat("read") < 4 && std::chrono::steady_clock::now() < polling)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(rig.stat("read"), 4);
    ASSERT_TRUE(rig.broker->start());
    auto watcher = rig.subscribe({"kve/L/+/value", "kve/L/+/identity"});
    const std::string identity = std::string("kve/L/") + kFirstSerial + "/identity ";
    // The 60-second wait leaves room for the gateway's retrying before the retained identity
    // appears.
    EXPECT_FALSE(
        watcher->waitFor([&](const std::string& l) { return l.rfind(identity, 0) == 0; }, secondsFromNow(60)).empty())
        << "no retained identity once the broker came";
    EXPECT_FALSE(
        watcher->waitFor([](const std::string& l) { return isValueOf(l, kFirstSerial); }, secondsFromNow(30)).empty())
        << "no readings once the broker came";
}

// Two devices that give one serial number share its topics: a command to
// it cannot tell them apart, so it writes to neither.
TEST(Gateway, ACommandToASerialNumberTwoDevicesShareIsRefused)
{
    if (!haveBroker())
        GTEST_SKIP() << "mosquitto, mosquitto-clients missing (scripts/bootstrap installs them)";
    // 200 ms period for this test.
    GateRig rig(200);
    ASSERT_TRUE(rig.ready());
    // Selects device 2 so the next set changes its serial.
    rig.sim->control("device 2");
    rig.sim->control("set 1026 4464"); // 70000, as the first
    auto watcher = rig.subscribe({"kve/L/+/value", "kve/L/+/reply"});
    rig.startGateway();
    ASSERT_FALSE(
        watcher->waitFor([](const std::string& l) { return isValueOf(l, kFirstSerial); }, secondsFromNow(30)).empty());
    // Each element selects a device with the comma operator and then reads its write count. A
    // braced initialiser list is evaluated left to right, so element 0 belongs to device 1.
    const long writesBefore[] = {(rig.sim->control("device 1"), rig.stat("write")),
                                 (rig.sim->control("device 2"), rig.stat("write"))};
    rig.publish(kGatewayUser, kGatewayPassword, std::string("kve/L/") + kFirstSerial + "/cmd/set",
                R"({"id":7,"name":"sensor.ns","value":"1.5"})");
    const std::string replyTopic = std::string("kve/L/") + kFirstSerial + "/reply";
    const auto answer = payloadOf(
        watcher->waitFor([&](const std::string& l) { return l.rfind(replyTopic, 0) == 0; }, secondsFromNow(30)),
        replyTopic);
    ASSERT_TRUE(answer) << "no reply";
    // The refusal is reported in the reply, with ok false and a message naming several devices.
    EXPECT_FALSE(answer->value("ok").toBool());
    EXPECT_TRUE(answer->value("message").toString().contains(QStringLiteral("нескольких приборов")));
    // Neither device's write count moved, so the command reached neither.
    rig.sim->control("device 1");
    EXPECT_EQ(rig.stat("write"), writesBefore[0]);
    rig.sim->control("device 2");
    EXPECT_EQ(rig.stat("write"), writesBefore[1]);
}

TEST(Gateway, ASilentDeviceGoesOfflineAndComesBackByItself)
{
    if (!haveBroker())
        GTEST_SKIP() << "mosquitto, mosquitto-clients missing (scripts/bootstrap installs them)";
    GateRig rig(100);
    ASSERT_TRUE(rig.ready());
    // Line status, each device's status and the readings, all on one watcher.
    auto watcher = rig.subscribe({"kve/L/status", "kve/L/+/status", "kve/L/+/value"});
    rig.startGateway();
    const std::string first = std::string("kve/L/") + kFirstSerial + "/status ";
    // Waits up to 40 seconds for a line exactly equal to the one given.
    const auto says = [&](const std::string& line) {
        return !watcher->waitFor([&](const std::string& l) { return l == line; }, secondsFromNow(40)).empty();
    };
    ASSERT_TRUE(says(first + "online"));

    // The first device stops answering; the second, on the same line, goes on.
    rig.sim->control("device 1");
    // Only device 1 is silenced; device 2 on the same line keeps answering.
    rig.sim->control("fault noanswer");
    ASSERT_TRUE(says(first + "offline")) << ::testing::PrintToString(watcher->lines());
    EXPECT_FALSE(
        watcher->waitFor([](const std::string& l) { return isValueOf(l, kSecondSerial); }, secondsFromNow(30)).empty())
        << "the other device's readings stopped";

    // Clearing the fault should bring the device back with no action from the test.
    rig.sim->control("fault clear");
    ASSERT_TRUE(says(first + "online"));
    EXPECT_FALSE(
        watcher->waitFor([](const std::string& l) { return isValueOf(l, kFirstSerial); }, secondsFromNow(30)).empty())
        << "readings did not resume";
    const auto& lines = watcher->lines();
    // A line status of offline must never appear while device 2 still answers.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "kve/L/status offline"), lines.end())
        << "the line stays online while one of its devices answers";
}

TEST(Gateway, SearchedLineFindsItsDevices)
{
    if (!haveBroker())
        GTEST_SKIP() << "mosquitto, mosquitto-clients missing (scripts/bootstrap installs them)";
    // The devices setting asks the gateway to search addresses 1 to 3. kvesim has devices at 1 and
    // 2 only, so both serials must be found.
    GateRig rig(100, "search 1-3");
    ASSERT_TRUE(rig.ready());
    auto watcher = rig.subscribe({"kve/L/+/value"});
    rig.startGateway();
    for (const char* serial : {kFirstSerial, kSecondSerial})
        EXPECT_FALSE(
            watcher->waitFor([serial](const std::string& l) { return isValueOf(l, serial); }, secondsFromNow(60))
                .empty())
            << serial << " was not found";
}

// Needs no broker, since each config is rejected before any connection.
TEST(Gateway, BadSettingsStopItWithExit2AndTheReason)
{
    char folder[] = "/tmp/kve-gate-bad-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    const std::string conf = std::string(folder) + "/kvegate.conf";
    std::ofstream(conf) << "[broker]\nhost = 127.0.0.1\n\n[line A]\nport = /dev/null\nbaud = 19201\n";
    ChildProcess gateway({KVEGATE_PATH, "--config", conf});
    // Bad settings end the gateway with exit code 2.
    EXPECT_EQ(gateway.wait(secondsFromNow(20)), 2);
    ASSERT_FALSE(gateway.lines().empty());
    EXPECT_EQ(gateway.lines().front().rfind("kvegate: " + conf + ":6: [line A] baud: скорость", 0), 0u)
        << gateway.lines().front();

    // Settings that are otherwise valid, with a password file readable by group and others.
    std::ofstream(conf) << "[broker]\npassword_file = " << folder << "/pw\n[line A]\nport = /dev/null\nbaud = "
                        << "19200\nparity = none\ndevices = 1\n";
    std::ofstream(std::string(folder) + "/pw") << "secret\n";
    ::chmod((std::string(folder) + "/pw").c_str(), 0644);
    ChildProcess open({KVEGATE_PATH, "--config", conf});
    EXPECT_EQ(open.wait(secondsFromNow(20)), 2);
    ASSERT_FALSE(open.lines().empty());
    // The reason names the mode that would fix the file.
    EXPECT_NE(open.lines().front().find("chmod 600"), std::string::npos) << open.lines().front();
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace kve::test
