// SPDX-License-Identifier: MIT
// Which sensor a saved configuration belongs to: the serial number of the
// file, from its [SERIAL_AND_DATE] section or its header, against the
// device's; and the polynomial section of a dump, written and restored.
#include "view/device_dump.h"

#include "support/fake_bus.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kve;
using namespace kve::test;

namespace {

DeviceDump deviceWithSerial(std::optional<uint32_t> serial)
{
    DeviceDump dump;
    dump.image.params.exchange.fack_num_new_hi = uint16_t(serial.value_or(0) >> 16);
    dump.image.params.exchange.fack_num_new_lo = uint16_t(serial.value_or(0));
    // A group that failed keeps whatever the mirror held; only its error counts.
    if (!serial)
        dump.image.params.exchange.fack_num_new_lo = 4242;
    dump.sections.push_back({"SERIAL_AND_DATE", {}, serial.has_value()});
    return dump;
}

TEST(CheckSerial, FileAgainstDevice)
{
    struct Row
    {
        const char* what;
        const char* file; // after the format line
        std::optional<uint32_t> device;
        bool same;
        const char* says; // part of the message when not the same
    };
    const Row rows[] = {
        {"a dump from before the header", "[SERIAL_AND_DATE]\nfack_num_new=70000\n", 70000, true, ""},
        {"the header when the section was not read", "serial=70000\n[SERIAL_AND_DATE]\nerror=Ответа не было.\n", 70000,
         true, ""},
        {"the section before a header edited by hand", "serial=4242\n[SERIAL_AND_DATE]\nfack_num_new=70000\n", 4242,
         false, "номером 70000, а подключён датчик с номером 4242"},
        {"another sensor", "serial=70000\n[SERIAL_AND_DATE]\nfack_num_new=70000\n", 4242, false,
         "номером 70000, а подключён датчик с номером 4242"},
        {"no number in the file", "[SERIAL_AND_DATE]\nfack_num_new=x\n", 4242, false,
         "В файле нет заводского номера датчика, с которого сохранена конфигурация; у подключённого датчика номер "
         "4242."},
        {"the device's number not read", "[SERIAL_AND_DATE]\nfack_num_new=70000\n", std::nullopt, false,
         "номер подключённого датчика не прочитан"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Gathered<SavedDump> saved = ParseDump(QByteArray("[DUMP]\nformat=1\n") + row.file);
        ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
        const SerialCheck check = CheckSerial(deviceWithSerial(row.device), saved.value);
        EXPECT_EQ(check.same(), row.same);
        if (!row.same) {
            EXPECT_TRUE(SerialMismatchText(check).contains(QString::fromUtf8(row.says)))
                << SerialMismatchText(check).toStdString();
        }
    }
}

TEST(ParseDump, ASectionOrKeyTwiceIsRefusedWithItsLines)
{
    struct Row
    {
        const char* what;
        const char* text;
        const char* error;
    };
    const Row rows[] = {
        {"a key twice", "[DUMP]\nformat=1\n[SENSOR]\nNS=1\nXNUL=0\nNS=2\n",
         "В разделе [SENSOR] ключ NS задан дважды (строки 4 и 6)."},
        {"a section twice, in another case", "[DUMP]\nformat=1\n[SENSOR]\nNS=1\n[Sensor]\nXNUL=0\n",
         "Раздел [Sensor] встречается в файле дважды (строки 3 и 5)."},
        {"the format twice", "[DUMP]\nformat=1\nFormat=1\n",
         "В разделе [DUMP] ключ Format задан дважды (строки 2 и 3)."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ParseDump(row.text).error, QString::fromUtf8(row.error));
    }
    // The same key in two sections is two keys.
    EXPECT_TRUE(ParseDump("[DUMP]\nformat=1\n[SHIFT]\nSHIFT=0\n[SENSOR]\nSHIFT=0\n").ok());
}

// The coefficients of a dump follow the polynomial files: S0..S3 after M1
// and M2, WS last, then the words a polynomial write sends back.
TEST(DumpPolynomial, CoefficientsInThePolynomialFilesOrder)
{
    FakeBus bus;
    bus.set(1341, {0x3F80, 0x0000}); // A0 = 1
    bus.set(1461, {0x3F00, 0x0000}); // S0 = 0.5
    bus.set(1467, {0xBFA0, 0x0000}); // S3 = -1.25
    bus.set(1469, {0x4000, 0x0000}); // M1 = 2
    bus.set(1473, {0x437A, 0x0000}); // WS = 250
    const DeviceDump dump = ReadDeviceDump(bus, bus, true);
    const DumpSection* section = dump.section("POLYNOMIAL");
    ASSERT_TRUE(section && section->read);
    ASSERT_GT(section->lines.size(), 68u);
    std::string keys;
    for (size_t i = 0; i < 68; ++i)
        keys += section->lines[i].first + ' ';
    EXPECT_EQ(keys, "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 B0 B1 B2 B3 B4 B5 B6 B7 B8 B9 "
                    "C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 D0 D1 D2 D3 D4 D5 D6 D7 D8 D9 "
                    "E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 "
                    "M1 M2 S0 S1 S2 S3 WS word1475 ");
    const std::string text = DumpText(dump);
    EXPECT_NE(text.find("[POLYNOMIAL]\nA0=1\nA1=0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nF9=0\nM1=2\nM2=0\nS0=0.5\nS1=0\nS2=0\nS3=-1.25\nWS=250\nword1475=0x0000\n"),
              std::string::npos)
        << text;
}

// What restoring a dump with the given [POLYNOMIAL] lines sends to a device
// whose polynomial is all zeros: the second polynomial frame.
std::string secondPolynomialFrame(const std::string& polynomial)
{
    FakeBus device;
    const DeviceDump before = ReadDeviceDump(device, device, true);
    std::string text = DumpText(before);
    const size_t start = text.find("[POLYNOMIAL]\n") + std::string("[POLYNOMIAL]\n").size();
    text.replace(start, text.find('[', start) - start, polynomial);
    const Gathered<SavedDump> saved = ParseDump(QByteArray::fromStdString(text));
    EXPECT_TRUE(saved.ok()) << saved.error.toStdString();
    Gathered<RestorePlan> plan = PlanRestore(before, saved.value, {});
    EXPECT_TRUE(plan.ok()) << plan.error.toStdString();
    EXPECT_EQ(plan.value.sections, std::vector<std::string>{"POLYNOMIAL"});
    FakeBus bus;
    DeviceContext context{bus, bus, plan.value.target.params};
    const RestoreRun run = WriteRestorePlan(context, plan.value, [] { return true; });
    EXPECT_EQ(run.status, 0);
    for (const std::string& event : bus.events)
        if (event.rfind("W 1426x79 ", 0) == 0)
            return event;
    return "no second frame";
}

// Dumps made before the coefficients followed the files' order list S0..S3
// before M1, M2 and WS. A restore takes them by name: they go to the same
// registers.
TEST(DumpPolynomial, AnOldOrderDumpRestoresToTheSameRegisters)
{
    std::string rows = "A0=1\n";
    for (const char letter : std::string("ABCDEF"))
        for (char digit = letter == 'A' ? '1' : '0'; digit <= '9'; ++digit)
            rows += std::string{letter, digit} + "=0\n";
    std::string words;
    for (unsigned address = 1475; address < 1504; ++address)
        words += "word" + std::to_string(address) + "=0x0000\n";
    words += "word1504=0x1234\n";
    const std::string oldOrder = "S0=0.5\nS1=0\nS2=0\nS3=-1.25\nM1=2\nM2=0\nWS=250\n";
    const std::string filesOrder = "M1=2\nM2=0\nS0=0.5\nS1=0\nS2=0\nS3=-1.25\nWS=250\n";

    const auto zeros = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " 0000";
        return text;
    };
    // 1426..1460, then S0..S3, M1, M2, WS at 1461..1474, then 1475..1504.
    const std::string expected = "W 1426x79" + zeros(35) + " 3F00 0000 0000 0000 0000 0000 BFA0 0000"
                                 + " 4000 0000 0000 0000 437A 0000" + zeros(29) + " 1234 | Записать коэфф полинома.";
    EXPECT_EQ(secondPolynomialFrame(rows + oldOrder + words), expected);
    EXPECT_EQ(secondPolynomialFrame(rows + filesOrder + words), expected);
}

} // namespace
