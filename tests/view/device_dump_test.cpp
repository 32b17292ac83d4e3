// Which sensor a saved configuration belongs to: the serial number of the
// file, from its [SERIAL_AND_DATE] section or its header, against the
// device's.
#include "view/device_dump.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kve;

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
        {"the header when the section was not read",
         "serial=70000\n[SERIAL_AND_DATE]\nerror=Ответа не было.\n", 70000, true, ""},
        {"the section before a header edited by hand", "serial=4242\n[SERIAL_AND_DATE]\nfack_num_new=70000\n",
         4242, false, "номером 70000, а подключён датчик с номером 4242"},
        {"another sensor", "serial=70000\n[SERIAL_AND_DATE]\nfack_num_new=70000\n", 4242, false,
         "номером 70000, а подключён датчик с номером 4242"},
        {"no number in the file", "[SERIAL_AND_DATE]\nfack_num_new=x\n", 4242, false,
         "В файле нет заводского номера датчика, с которого сохранена конфигурация; у подключённого датчика номер 4242."},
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
    struct Row { const char* what; const char* text; const char* error; };
    const Row rows[] = {
        {"a key twice", "[DUMP]\nformat=1\n[SENSOR]\nNS=1\nXNUL=0\nNS=2\n",
         "В разделе [SENSOR] ключ NS задан дважды (строки 4 и 6)."},
        {"a section twice, in another case", "[DUMP]\nformat=1\n[SENSOR]\nNS=1\n[Sensor]\nXNUL=0\n",
         "Раздел [Sensor] встречается в файле дважды (строки 3 и 5)."},
        {"the format twice", "[DUMP]\nformat=1\nFormat=1\n", "В разделе [DUMP] ключ Format задан дважды (строки 2 и 3)."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ParseDump(row.text).error, QString::fromUtf8(row.error));
    }
    // The same key in two sections is two keys.
    EXPECT_TRUE(ParseDump("[DUMP]\nformat=1\n[SHIFT]\nSHIFT=0\n[SENSOR]\nSHIFT=0\n").ok());
}

} // namespace
