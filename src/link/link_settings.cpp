// SPDX-License-Identifier: MIT
#include "link/link_settings.h"

#include "files/append_file.h"

#include <QFileInfo>
#include <QStringList>

namespace kve {

namespace {

// Key suffixes for to.dat, one per TimeoutTable slot in the same order. Slot 3 with the prefix
// RTTM makes the key RTTM9600, and the last slot makes RTTMDF.
const char* const kTimeoutRates[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200", "DF"};

const QString kComSettings = QStringLiteral("COM_SETTINGS");
const QString kDevice = QStringLiteral("DEVICE");
const QString kSettings = QStringLiteral("SETTINGS");
const QString kLog = QStringLiteral("LOG");
const QString kTimeOuts = QStringLiteral("TIME_OUTS");

uint16_t readU16(const SettingsFile& file, const QString& section, const char* key, int32_t def)
{
    // The integer is cut to its low 16 bits, so -1 in the file becomes 65535 and 70000 becomes
    // 4464.
    return static_cast<uint16_t>(file.readInteger(section, QString::fromLatin1(key), def));
}

} // namespace

uint32_t baudRateOfIndex(uint16_t baudIndex)
{
    static constexpr uint32_t kRates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    // Keeps the table at one entry per baud index, so any index up to kLastBaudIndex is in range.
    static_assert(sizeof kRates / sizeof kRates[0] == kLastBaudIndex + 1);
    return baudIndex <= kLastBaudIndex ? kRates[baudIndex] : 19200;
}

size_t timeoutSlotOfIndex(uint16_t baudIndex)
{
    // Subtracting kFirstSpeedCode turns a speed code into its slot. Any index that is not a speed
    // code takes the last slot, the DF pair.
    return isSpeedCode(baudIndex) ? size_t(baudIndex - kFirstSpeedCode) : TimeoutTable::kSlots - 1;
}

void parseLineSettings(QStringView text, uint16_t& baudIndex, uint16_t& parity)
{
    baudIndex = kBaudIndex19200;
    // Every speed code is tried in ascending order, and a later match overwrites an earlier one. A
    // text naming two rates therefore ends with the code tried last; no match keeps 19200.
    for (uint16_t code = kFirstSpeedCode; code <= kLastSpeedCode; ++code)
        if (text.contains(QLatin1String(BaudRateText(code)), Qt::CaseSensitive))
            baudIndex = code;
    parity = kParityNone;
    if (text.contains(u'N', Qt::CaseSensitive))
        parity = kParityNone;
    // Tested after N, so a text holding both letters gives even. O, tested last, wins over both.
    if (text.contains(u'E', Qt::CaseSensitive))
        parity = kParityEven;
    if (text.contains(u'O', Qt::CaseSensitive))
        parity = kParityOdd;
}

QString composeLineSettings(uint16_t baudIndex, uint16_t parity)
{
    // speedCodeOr19200 writes any index that is not a speed code as 19200.
    QString text = QLatin1String(BaudRateText(speedCodeOr19200(baudIndex)));
    text += u',';
    text += parity == kParityOdd    ? QStringLiteral("O,")
            : parity == kParityEven ? QStringLiteral("E,")
                                    : QStringLiteral("N,");
    // The data and stop bits are fixed text, not taken from dataBits or stopBits. The 9600 index
    // with odd parity gives 9600,O,8,2.
    text += QStringLiteral("8,2");
    return text;
}

FileResult LoadLinkSettings(LinkSettings& s, const QString& path, QString* refusedLogName)
{
    SettingsFile file(path);
    SettingsBatch batch(file);
    // A missing file is seeded first. UseLogFile is seeded 0 although its read default below is 1,
    // so a new file starts with logging off. LogFileName is not seeded and reads as COM.txt.
    if (!file.exists()) {
        file.writeInteger(kComSettings, u"Number", 1);
        file.writeString(kComSettings, u"Settings", u"19200,N,8,1");
        file.writeInteger(kComSettings, u"DELY", 0);
        file.writeInteger(kDevice, u"NetAdrr", 1);
        file.writeInteger(kSettings, u"TimeOut", 2000);
        file.writeInteger(kSettings, u"TimeGapDev", 0);
        file.writeInteger(kSettings, u"TimeGapPrg", 0);
        file.writeInteger(kLog, u"UseLogFile", 0);
    }

    s.attempts = readU16(file, kSettings, "Reask_val", 2);
    // A stored 0 becomes 1; any other value, even a wrapped one, stays.
    if (s.attempts == 0)
        s.attempts = 1;
    file.writeInteger(kSettings, u"Reask_val", s.attempts);

    s.retryMask = readU16(file, kSettings, "read_hold_reg_err_msk", 127);
    file.writeInteger(kSettings, u"read_hold_reg_err_msk", s.retryMask);

    s.portNumber = readU16(file, kComSettings, "Number", 1);
    file.writeInteger(kComSettings, u"Number", s.portNumber);

    // The text is written back as read, not recomposed. A file holding 19200,N,8,1 keeps the 8,1
    // that composeLineSettings would turn into 8,2.
    const QString line = file.readString(kComSettings, u"Settings", u"19200,N,8,1");
    parseLineSettings(line, s.baudIndex, s.parity);
    file.writeString(kComSettings, u"Settings", line);

    s.netAddress = readU16(file, kDevice, "NetAdrr", 1);
    // Only 1..255 is kept: 0, 300 or -1 (read as 65535) all become 1.
    if (s.netAddress == 0 || s.netAddress > 255)
        s.netAddress = 1;
    file.writeInteger(kDevice, u"NetAdrr", s.netAddress);

    s.replyDelay = readU16(file, kComSettings, "DELY", 0);
    file.writeInteger(kComSettings, u"DELY", s.replyDelay);

    s.timeOut = readU16(file, kSettings, "TimeOut", 2000);
    file.writeInteger(kSettings, u"TimeOut", s.timeOut);

    s.useLogFile = readU16(file, kLog, "UseLogFile", 1);
    file.writeInteger(kLog, u"UseLogFile", s.useLogFile);

    s.logFileName = file.readString(kLog, u"LogFileName", u"COM.txt");
    // The message names the key, only the file-name part of path, and the replacement.
    if (!IsPlainFileName(s.logFileName)) {
        if (refusedLogName)
            *refusedLogName = RefusedLogNameMessage(s.logFileName, u"LogFileName", QFileInfo(path).fileName(),
                                                    u"COM.txt");
        s.logFileName = QStringLiteral("COM.txt");
    }
    file.writeString(kLog, u"LogFileName", s.logFileName);

    // Clamped after the 16-bit cut: 300 and -1 (65535) both become 255.
    s.timeGapDev = std::min<uint16_t>(readU16(file, kSettings, "TimeGapDev", 0), 255);
    file.writeInteger(kSettings, u"TimeGapDev", s.timeGapDev);

    s.timeGapPrg = std::min<uint16_t>(readU16(file, kSettings, "TimeGapPrg", 0), 255);
    file.writeInteger(kSettings, u"TimeGapPrg", s.timeGapPrg);

    // A batch keeps the first failed write and reports it here.
    return batch.commit();
}

FileResult LoadTimeoutTable(LinkSettings& s, const QString& path)
{
    SettingsFile file(path);
    SettingsBatch batch(file);
    // A default TimeoutTable supplies each slot's fallback, both for seeding and for keys the file
    // lacks.
    const TimeoutTable defaults;
    auto key = [](const char* prefix, size_t slot) {
        return QString::fromLatin1(prefix) + QLatin1String(kTimeoutRates[slot]);
    };
    if (!file.exists()) {
        // A missing file gets all 18 keys, the RTTM row first and then the RIT row.
        for (size_t i = 0; i < TimeoutTable::kSlots; ++i)
            file.writeInteger(kTimeOuts, key("RTTM", i), defaults.perByte[i]);
        for (size_t i = 0; i < TimeoutTable::kSlots; ++i)
            file.writeInteger(kTimeOuts, key("RIT", i), defaults.interval[i]);
    }
    for (size_t i = 0; i < TimeoutTable::kSlots; ++i) {
        // The same 16-bit cut as readU16 applies. Each slot is written back right after it is
        // read.
        s.timeouts.perByte[i] = uint16_t(file.readInteger(kTimeOuts, key("RTTM", i), defaults.perByte[i]));
        file.writeInteger(kTimeOuts, key("RTTM", i), s.timeouts.perByte[i]);
    }
    for (size_t i = 0; i < TimeoutTable::kSlots; ++i) {
        s.timeouts.interval[i] = uint16_t(file.readInteger(kTimeOuts, key("RIT", i), defaults.interval[i]));
        file.writeInteger(kTimeOuts, key("RIT", i), s.timeouts.interval[i]);
    }
    // A batch keeps the first failed write and reports it here.
    return batch.commit();
}

FileResult SaveLinkSettings(const LinkSettings& s, const QString& path)
{
    SettingsFile file(path);
    SettingsBatch batch(file);
    file.writeInteger(kSettings, u"reask_val", s.attempts);
    file.writeInteger(kComSettings, u"Number", s.portNumber);
    // Recomposed from baudIndex and parity, so the saved text always ends in 8,2.
    file.writeString(kComSettings, u"Settings", composeLineSettings(s.baudIndex, s.parity));
    file.writeInteger(kDevice, u"NetAdrr", s.netAddress);
    file.writeInteger(kComSettings, u"DELY", s.replyDelay);
    file.writeInteger(kSettings, u"TimeOut", s.timeOut);
    file.writeInteger(kLog, u"UseLogFile", s.useLogFile);
    file.writeString(kLog, u"LogFileName", s.logFileName);
    file.writeInteger(kSettings, u"TimeGapDev", std::min<uint16_t>(s.timeGapDev, 255));
    file.writeInteger(kSettings, u"TimeGapPrg", std::min<uint16_t>(s.timeGapPrg, 255));
    // A batch keeps the first failed write and reports it here.
    return batch.commit();
}

} // namespace kve
