// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The transmitter's holding registers as the device sees them: where each
// one lives, which blocks answer a read, which words take a write and which
// of those need the write protection opened first.
namespace kve::sim::reg {

inline constexpr uint16_t kLive = 256;       // measurement block, 11 words
inline constexpr uint16_t kProcessing = 288; // 8 floats, EXERR, STATP
inline constexpr uint16_t kExerr = 304;
inline constexpr uint16_t kProcessingStatp = 305;
inline constexpr uint16_t kAdc = 512; // 5 x u32, AERR, supply
inline constexpr uint16_t kAerr = 522;
inline constexpr uint16_t kSupply = 523;
inline constexpr uint16_t kLatched = 768;
inline constexpr uint16_t kLoadErrors = 1008;
inline constexpr uint16_t kModel = 1024;
inline constexpr uint16_t kSerialHi = 1025;
inline constexpr uint16_t kSerialLo = 1026;
inline constexpr uint16_t kHardware = 1027;
inline constexpr uint16_t kSoftware = 1028;
inline constexpr uint16_t kDay = 1029;
inline constexpr uint16_t kMonth = 1030;
inline constexpr uint16_t kYear = 1031;
inline constexpr uint16_t kNetAddress = 1032;
inline constexpr uint16_t kSpeedCode = 1033;
inline constexpr uint16_t kParityCode = 1034;
inline constexpr uint16_t kWdt = 1036;
inline constexpr uint16_t kUserText = 1038; // 8 words
inline constexpr uint16_t kBlink = 1046;
inline constexpr uint16_t kLatch = 1047;
inline constexpr uint16_t kInitFlag = 1048;
inline constexpr uint16_t kDely = 1050;
inline constexpr uint16_t kTimeGapDev = 1051;
inline constexpr uint16_t kChecksum = 1150;
inline constexpr uint16_t kChecksumRef = 1151; // pgmcsacnt1
inline constexpr uint16_t kIdentity = 1152;    // 3 words
inline constexpr uint16_t kUlDesig = 1264;     // 2 words
inline constexpr uint16_t kFset = 1276;
inline constexpr uint16_t kHeadReadAsk = 1277;
inline constexpr uint16_t kUserLock = 1278; // 2 words
inline constexpr uint16_t kUnit = 1280;
inline constexpr uint16_t kXnul = 1281;
inline constexpr uint16_t kXbnd = 1282;
inline constexpr uint16_t kXfset = 1284;
inline constexpr uint16_t kXepwr = 1285;
inline constexpr uint16_t kXhchk = 1286;
inline constexpr uint16_t kNs = 1287;
inline constexpr uint16_t kDiapMin = 1288;
inline constexpr uint16_t kDiapMax = 1290;
inline constexpr uint16_t kNulCutoff = 1292;
inline constexpr uint16_t kMaxCutoff = 1293;
inline constexpr uint16_t kLinCutoff = 1294;
inline constexpr uint16_t kMaxOvld = 1295;
inline constexpr uint16_t kMinOvld = 1296;
inline constexpr uint16_t kXsqr = 1297;
inline constexpr uint16_t kShift = 1298;
inline constexpr uint16_t kDiap = 1300;
inline constexpr uint16_t kFltype = 1302;
inline constexpr uint16_t kRangeMin = 1303; // conversion (design) range
inline constexpr uint16_t kRangeMax = 1305;
inline constexpr uint16_t kDesignText = 1311;            // 16 words
inline constexpr uint16_t kAdcSettings = 1328;           // 10 words
inline constexpr uint16_t kPolynomial = 1341;            // coefficient area
inline constexpr uint16_t kPolynomialWritableEnd = 1505; // one past the last word a polynomial write may carry
inline constexpr uint16_t kSensorUnit = 1505;
inline constexpr uint16_t kSensorNumber = 1506;
inline constexpr uint16_t kAccuracy = 1508;
inline constexpr uint16_t kMetran = 1546; // 22 words
inline constexpr uint16_t kShiftUsr = 1568;
inline constexpr uint16_t kShiftScale = 1570;
inline constexpr uint16_t kDiapUsr = 1572;
inline constexpr uint16_t kDigits = 1574;
inline constexpr uint16_t kConstant = 2048;
inline constexpr uint16_t kUserRegisters = 65528; // 8 words, up to 65535

inline constexpr uint16_t kBlockSize = 11; // layout of the measurement blocks

// A word inside one of the map's blocks; a read touching any other word is
// answered with exception 2. Reserved words inside a block read 0.
bool isReadable(uint16_t address);
// A word a function-16 request may carry (exception 2 otherwise).
bool isWritable(uint16_t address);
// A writable word that needs the write protection opened.
bool isProtected(uint16_t address);
// Words that hold a command or a guard value: written, never stored, read 0.
bool isCommand(uint16_t address);
// The working settings that the factory area mirrors.
bool isWorkingSetting(uint16_t address);
// True when [first, first + count) overlaps [blockFirst, blockFirst + blockCount).
bool overlaps(uint32_t first, uint32_t count, uint32_t blockFirst, uint32_t blockCount);

} // namespace kve::sim::reg
