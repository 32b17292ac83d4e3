// SPDX-License-Identifier: MIT
#include "sim/sim_device.h"

#include "sim/register_map.h"
#include "sim/wire.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kve::sim {
namespace {

// Speed code c maps to kBauds[c - 3].
constexpr uint32_t kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Modbus exception codes, sent as the second byte of an exception answer.
constexpr uint8_t kIllegalFunction = 1;
constexpr uint8_t kIllegalAddress = 2;
constexpr uint8_t kIllegalValue = 3;

uint16_t be16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Device texts are single-byte Windows-1251: ASCII as is, А..я at 0xC0..0xFF.
std::vector<uint8_t> cp1251(std::string_view utf8)
{
    // Two-byte UTF-8 sequences from U+0410 to U+044F map to 0xC0..0xFF; for example, U+041F
    // becomes 0xCF. Any other non-ASCII character becomes '?', and each byte of a three-byte
    // sequence becomes its own '?'. A lead byte at the end of the input also becomes '?'.
    std::vector<uint8_t> out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<uint8_t>(utf8[i]);
        if (c < 0x80) {
            out.push_back(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            // Joins the five payload bits of the lead byte with the six of the continuation byte
            // and steps past it.
            const unsigned cp = (c & 0x1Fu) << 6 | (static_cast<uint8_t>(utf8[++i]) & 0x3Fu);
            out.push_back(cp >= 0x410 && cp <= 0x44F ? static_cast<uint8_t>(cp - 0x410 + 0xC0) : '?');
        } else {
            out.push_back('?');
        }
    }
    return out;
}

// Two characters per register, the first in the high byte, padded with blanks.
void putText(uint16_t* words, size_t count, std::string_view utf8)
{
    std::vector<uint8_t> bytes = cp1251(utf8);
    // Truncates long text and pads short text. For example, "kvesim" in 8 registers is 6 bytes
    // plus 10 blanks.
    bytes.resize(count * 2, ' ');
    for (size_t i = 0; i < count; ++i)
        words[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
}

// The program-memory checksum the device reports: fixed, computed over a
// stand-in for its firmware image.
uint16_t programChecksum()
{
    static const char kImage[] = "kvesim firmware image 1.05";
    // Always the same value, written to both the checksum and its reference so that a fresh device
    // reports no mismatch.
    return crc16(reinterpret_cast<const uint8_t*>(kImage), sizeof kImage - 1);
}

} // namespace

// For example, 9600 is at index 3, so its code is 6.
uint16_t speedCodeOf(uint32_t baud)
{
    for (uint16_t i = 0; i < 8; ++i)
        if (kBauds[i] == baud)
            return static_cast<uint16_t>(i + 3);
    return 0;
}

uint32_t baudOfSpeedCode(uint16_t code)
{
    return code >= 3 && code <= 10 ? kBauds[code - 3] : 0;
}

const char* parityName(Parity parity)
{
    switch (parity) {
    case Parity::None:
        return "none";
    case Parity::Odd:
        return "odd";
    case Parity::Even:
        return "even";
    }
    // Reached only for values outside the enum.
    return "none";
}

// setDefaults must run first: m_factory snapshots the defaults for FSET, and m_head keeps the
// writable polynomial area that a head reload restores.
SimDevice::SimDevice(uint8_t address, LineSettings line, const GuardWords& guard) : m_regs(65536, 0), m_guard(guard)
{
    setDefaults(address, line);
    m_factory = m_regs;
    m_head.assign(m_regs.begin() + reg::kPolynomial, m_regs.begin() + reg::kPolynomialWritableEnd);
}

void SimDevice::setDefaults(uint8_t address, LineSettings line)
{
    using namespace reg;
    uint16_t* r = m_regs.data();
    r[kModel] = 20;
    r[kSerialHi] = 1; // serial number 70000
    r[kSerialLo] = 4464;
    r[kHardware] = 1;
    r[kSoftware] = 5;
    r[kDay] = 15;
    r[kMonth] = 6;
    r[kYear] = 24;
    r[kNetAddress] = address;
    r[kSpeedCode] = speedCodeOf(line.baud);
    // Stored as the enum's value (None 0, Odd 1, Even 2), which answerLine decodes back.
    r[kParityCode] = static_cast<uint16_t>(line.parity);
    r[kWdt] = 1;
    putText(r + kUserText, 8, "kvesim");
    r[kDely] = 0;
    r[kTimeGapDev] = 0;
    r[kChecksum] = programChecksum();
    r[kChecksumRef] = programChecksum();
    r[kIdentity] = m_guard.designator[0];
    r[kIdentity + 1] = m_guard.designator[1];
    r[kIdentity + 2] = m_guard.identity3;

    r[kUnit] = 2; // кПа
    r[kXnul] = 0x0002;
    // Enables both overload margins (XBND bits 0 and 1 in the sensor model).
    r[kXbnd] = 0x0003;
    r[kXfset] = 0x0001;
    r[kXepwr] = 0;
    r[kXhchk] = 0;
    r[kNs] = 0;
    putFloat(r + kDiapMin, 0.0f);
    putFloat(r + kDiapMax, 250.0f);
    r[kNulCutoff] = 0;
    r[kMaxCutoff] = 0;
    r[kLinCutoff] = 655; // 1 %
    r[kMaxOvld] = 6553;  // 10 %
    r[kMinOvld] = 6553;
    r[kXsqr] = 0;
    putFloat(r + kShift, 0.0f);
    putFloat(r + kDiap, 1.0f);
    r[kFltype] = 0;
    putFloat(r + kRangeMin, 0.0f);
    putFloat(r + kRangeMax, 250.0f);
    putText(r + kDesignText, 16, "КВЕ 20 MB 0-250 кПа");

    // ADCMAX, ADCMIN (u32), ADCGAIN, ADCRATE, ADCNS, ADCCALIB, XADC, ADCGAIN2
    r[kAdcSettings + 0] = 0x00FF;
    r[kAdcSettings + 1] = 0xFFFF;
    r[kAdcSettings + 4] = 1;
    r[kAdcSettings + 5] = 10;
    r[kAdcSettings + 9] = 1;

    // A linear calibration: A1 = 1, M1 = 1, everything else 0.
    putFloat(r + kPolynomial + 2, 1.0f);
    putFloat(r + 1469, 1.0f);

    r[kSensorUnit] = 2;
    r[kSensorNumber] = 0x0001; // 123456
    r[kSensorNumber + 1] = 0xE240;
    r[kAccuracy] = static_cast<uint16_t>('.' << 8 | '0'); // "0.1", first character in the low byte
    r[kAccuracy + 1] = '1';

    r[kMetran + 0] = 1;  // msenstype
    r[kMetran + 4] = 25; // mprecis 0.25 %
    r[kMetran + 5] = 1;  // mmat
    putText(r + kMetran + 6, 16, "kvesim");

    putFloat(r + kShiftUsr, 0.0f);
    putFloat(r + kShiftScale, 0.0f);
    putFloat(r + kDiapUsr, 1.0f);
    r[kDigits] = 2;

    // Filled here, so the constant block is also part of the factory snapshot.
    SensorModel::fillConstantBlock(r);
}

uint8_t SimDevice::answerAddress() const
{
    // INIT mode overrides the stored address without changing it.
    return m_initMode ? 1 : static_cast<uint8_t>(m_regs[reg::kNetAddress]);
}

LineSettings SimDevice::answerLine() const
{
    if (m_initMode)
        return {19200, Parity::None};
    LineSettings line;
    line.baud = baudOfSpeedCode(m_regs[reg::kSpeedCode]);
    // A stored speed code outside 3..10 falls back to 19200, and parity codes other than 1 or 2
    // mean none.
    if (line.baud == 0)
        line.baud = 19200;
    const uint16_t parity = m_regs[reg::kParityCode];
    line.parity = parity == 1 ? Parity::Odd : parity == 2 ? Parity::Even : Parity::None;
    return line;
}

// The deadline is checked lazily. The first call at or after it restores the polynomial area from
// m_head, so anything written there during the wait is overwritten.
bool SimDevice::busy(Clock::time_point now)
{
    if (!m_busyUntil)
        return false;
    if (now < *m_busyUntil)
        return true;
    m_busyUntil.reset();
    std::copy(m_head.begin(), m_head.end(), m_regs.begin() + reg::kPolynomial);
    return false;
}

std::vector<uint8_t> SimDevice::handle(const uint8_t* pdu, size_t size, Clock::time_point now)
{
    // Counted before any check, so refused and faulted requests count too.
    ++m_stats.received;
    const uint8_t function = pdu[0];
    // Reads and writes name their registers: start and count after the function.
    const bool named = (function == 3 || function == 16) && size >= 5;
    const auto first = static_cast<uint16_t>(named ? pdu[1] << 8 | pdu[2] : 0);
    const auto count = static_cast<uint16_t>(named ? pdu[3] << 8 | pdu[4] : 0);
    // A fault returned by takeFault answers in place of the request, its param becoming the
    // exception code; the read, write and other counters are then not bumped.
    if (const auto fault = takeFault(m_faults, FaultKind::Exception, first, count))
        return exception(function, static_cast<uint8_t>(fault->param));
    switch (function) {
    case 3:
        ++m_stats.reads;
        return readRegisters(pdu, size, now);
    case 16:
        ++m_stats.writes;
        return writeRegisters(pdu, size, now);
    default:
        ++m_stats.other;
        return exception(function, kIllegalFunction);
    }
}

// Sets the high bit of the function code, so function 3 answers as 0x83.
std::vector<uint8_t> SimDevice::exception(uint8_t function, uint8_t code)
{
    ++m_stats.exceptions;
    return {static_cast<uint8_t>(function | 0x80), code};
}

uint16_t SimDevice::readWord(uint16_t address) const
{
    // INIT_FLAG comes from the mode, not from the stored word.
    if (address == reg::kInitFlag)
        return m_initMode ? 1 : 0;
    return m_regs[address];
}

void SimDevice::refreshMeasurement(Clock::time_point now)
{
    SensorModel::Flags flags;
    flags.initMode = m_initMode;
    flags.checksumMismatch = m_regs[reg::kChecksum] != m_regs[reg::kChecksumRef];
    m_sensor.refresh(m_regs.data(), now, flags);
}

void SimDevice::latch(Clock::time_point now)
{
    refreshMeasurement(now);
    // Refreshes first, so the latched block is a current snapshot of the whole live block.
    std::copy_n(m_regs.begin() + reg::kLive, reg::kBlockSize, m_regs.begin() + reg::kLatched);
}

std::vector<uint8_t> SimDevice::readRegisters(const uint8_t* pdu, size_t size, Clock::time_point now)
{
    // A read request is exactly the function, a start and a count.
    if (size != 5)
        return exception(3, kIllegalValue);
    const uint32_t start = be16(pdu + 1);
    const uint32_t count = be16(pdu + 3);
    // 125 words is 250 data bytes, which still fits the one-byte count field.
    if (count < 1 || count > 125)
        return exception(3, kIllegalValue);
    // Done in 32 bits, so it cannot wrap. For example, start 65530 with count 10 fails here.
    if (start + count > 65536)
        return exception(3, kIllegalAddress);
    // One unreadable word refuses the whole read.
    for (uint32_t a = start; a < start + count; ++a)
        if (!reg::isReadable(static_cast<uint16_t>(a)))
            return exception(3, kIllegalAddress);
    // One refresh before the copy keeps the words of each float together. Reads that touch none of
    // these blocks do not advance the damping.
    if (reg::overlaps(start, count, reg::kLive, reg::kBlockSize) || reg::overlaps(start, count, reg::kProcessing, 18)
        || reg::overlaps(start, count, reg::kAdc, 12))
        refreshMeasurement(now);

    std::vector<uint8_t> answer{3, static_cast<uint8_t>(2 * count)};
    for (uint32_t a = start; a < start + count; ++a) {
        const uint16_t value = readWord(static_cast<uint16_t>(a));
        answer.push_back(static_cast<uint8_t>(value >> 8));
        answer.push_back(static_cast<uint8_t>(value));
    }
    return answer;
}

// Range checks for registers with coded values; every other address takes any value.
bool SimDevice::valueAccepted(uint16_t address, uint16_t value) const
{
    using namespace reg;
    switch (address) {
    case kNetAddress:
        return value >= 1 && value <= 247;
    case kSpeedCode:
        return value >= 3 && value <= 10;
    case kParityCode:
        return value <= 2;
    case kUnit:
        return value <= 11;
    case kFltype:
        return value <= 3;
    case kDigits:
        return value <= 3;
    case kBlink:
    case kLatch:
        return value == 1;
    case kFset:
        return value == 1 || value == m_guard.unlockWord;
    case kHeadReadAsk:
        return value == m_guard.unlockWord;
    default:
        return true;
    }
}

std::vector<uint8_t> SimDevice::writeRegisters(const uint8_t* pdu, size_t size, Clock::time_point now)
{
    if (size < 6)
        return exception(16, kIllegalValue);
    const uint32_t start = be16(pdu + 1);
    const uint32_t count = be16(pdu + 3);
    const uint32_t bytes = pdu[5];
    // The byte count must be exactly twice the count, and the request must end right after the
    // data. For example, count 2 needs byte count 4 and a 10-byte request.
    if (count < 1 || count > 123 || bytes != 2 * count || size != 6 + bytes)
        return exception(16, kIllegalValue);
    if (start + count > 65536)
        return exception(16, kIllegalAddress);
    // A single protected word in the range refuses the whole write while locked, and the refusal
    // is counted.
    bool needsUnlock = false;
    for (uint32_t a = start; a < start + count; ++a) {
        if (!reg::isWritable(static_cast<uint16_t>(a)))
            return exception(16, kIllegalAddress);
        needsUnlock = needsUnlock || reg::isProtected(static_cast<uint16_t>(a));
    }
    if (needsUnlock && !m_unlocked) {
        ++m_stats.writesRefused;
        return exception(16, kIllegalValue);
    }
    // Every value is checked before any is stored, so a rejected request changes nothing.
    for (uint32_t i = 0; i < count; ++i)
        if (!valueAccepted(static_cast<uint16_t>(start + i), be16(pdu + 6 + 2 * i)))
            return exception(16, kIllegalValue);

    // Link registers are held back so that the answer leaves under the old address and line.
    for (uint32_t i = 0; i < count; ++i)
        store(static_cast<uint16_t>(start + i), be16(pdu + 6 + 2 * i), now, true);

    // Re-evaluated after the words are stored, so both designator words may arrive in one request
    // or in separate ones.
    if (reg::overlaps(start, count, reg::kUlDesig, 2))
        m_designatorOk = m_ulDesig[0] == m_guard.designator[0] && m_ulDesig[1] == m_guard.designator[1];
    if (reg::overlaps(start, count, reg::kUserLock, 2)) {
        if (m_userLock[0] == 0 && m_userLock[1] == 0)
            m_designatorOk = false; // locking asks for the designator again
        // Unlocking needs a matching designator and both lock words equal to the unlock word.
        m_unlocked = m_designatorOk && m_userLock[0] == m_guard.unlockWord && m_userLock[1] == m_guard.unlockWord;
    }
    // The normal write answer echoes the start and count.
    return {16, pdu[1], pdu[2], pdu[3], pdu[4]};
}

// UL_DESIG and USER_LOCK go to side arrays, and BLINK, LATCH and HEAD_READ_ASK only trigger
// actions; FSET too only acts. None of these writes change the image, so reading such a word
// returns whatever the image already holds there.
void SimDevice::store(uint16_t address, uint16_t value, Clock::time_point now, bool deferLink)
{
    using namespace reg;
    switch (address) {
    case kUlDesig:
    case kUlDesig + 1:
        m_ulDesig[address - kUlDesig] = value;
        return;
    case kUserLock:
    case kUserLock + 1:
        m_userLock[address - kUserLock] = value;
        return;
    case kBlink:
        ++m_stats.blinks;
        return;
    case kLatch:
        latch(now);
        return;
    case kFset:
        // Value 1 restores every working setting from the factory copy, and the unlock word saves
        // the current working settings as the new factory copy.
        if (value == 1) {
            for (uint32_t a = 0; a < m_regs.size(); ++a)
                if (isWorkingSetting(static_cast<uint16_t>(a)))
                    m_regs[a] = m_factory[a];
        } else if (value == m_guard.unlockWord) {
            for (uint32_t a = 0; a < m_regs.size(); ++a)
                if (isWorkingSetting(static_cast<uint16_t>(a)))
                    m_factory[a] = m_regs[a];
        }
        return;
    case kHeadReadAsk:
        if (value == m_guard.unlockWord)
            m_busyUntil = now + std::chrono::seconds(headReadSeconds);
        return;
    case kNetAddress:
    case kSpeedCode:
    case kParityCode:
        if (deferLink) {
            // The index assumes the three link registers are adjacent, in the order m_pendingLink
            // lists them, and applyPendingLink writes them back the same way.
            m_pendingLink[address - kNetAddress] = value;
            return;
        }
        break;
    default:
        break;
    }
    m_regs[address] = value;
}

void SimDevice::applyPendingLink()
{
    for (size_t i = 0; i < m_pendingLink.size(); ++i)
        if (m_pendingLink[i]) {
            m_regs[reg::kNetAddress + i] = *m_pendingLink[i];
            m_pendingLink[i].reset();
        }
}

std::vector<uint16_t> SimDevice::peek(uint16_t address, uint32_t count, Clock::time_point now)
{
    // Called for its side effect: a head reload that is due is finished before the words are read.
    busy(now);
    // One refresh for the whole range, so the words of a value belong together.
    if (reg::overlaps(address, count, reg::kLive, reg::kBlockSize)
        || reg::overlaps(address, count, reg::kProcessing, 18) || reg::overlaps(address, count, reg::kAdc, 12))
        refreshMeasurement(now);
    std::vector<uint16_t> words;
    // Stops at the end of the image instead of wrapping past 65535.
    for (uint32_t a = address; a < address + count && a < m_regs.size(); ++a)
        words.push_back(readWord(static_cast<uint16_t>(a)));
    return words;
}

void SimDevice::poke(uint16_t address, uint16_t value, Clock::time_point now)
{
    // Link registers change at once, and no value check or write protection applies.
    store(address, value, now, false);
}

bool SimDevice::saveImage(const std::string& path, std::string& error) const
{
    // Writes to path.tmp and renames onto path only after the stream reports success; on failure
    // the temporary file is removed.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) {
            error = "cannot write " + temporary + ": " + std::strerror(errno);
            return false;
        }
        out << "# kvesim register image: address value (decimal), words not listed are 0\n";
        // Only non-zero words are written; loadImage treats unlisted words as 0.
        for (uint32_t a = 0; a < m_regs.size(); ++a)
            if (m_regs[a] != 0)
                out << a << ' ' << m_regs[a] << '\n';
        out.flush();
        if (!out) {
            error = "cannot write " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool SimDevice::loadImage(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // Parsed into a fresh image that replaces m_regs only when every line is good, so an error
    // leaves the registers unchanged. The factory and head copies are never touched. Extra fields
    // on a line are ignored, but a line of only blanks fails to parse.
    std::vector<uint16_t> image(65536, 0);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string address, value;
        fields >> address >> value;
        uint32_t a = 0, v = 0;
        const auto ra = std::from_chars(address.data(), address.data() + address.size(), a);
        const auto rv = std::from_chars(value.data(), value.data() + value.size(), v);
        // Both numbers must be unsigned decimal and at most 65535; a later line for the same
        // address overwrites an earlier one.
        if (ra.ec != std::errc() || rv.ec != std::errc() || a > 65535 || v > 65535) {
            error = path + ":" + std::to_string(number) + ": expected \"ADDRESS VALUE\"";
            return false;
        }
        image[a] = static_cast<uint16_t>(v);
    }
    m_regs = std::move(image);
    return true;
}

} // namespace kve::sim
