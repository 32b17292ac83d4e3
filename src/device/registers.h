// SPDX-License-Identifier: MIT
#pragma once

// The transmitter's holding-register addresses, as carried in the Modbus
// request. The field layouts of the groups that start here are in
// register_fields.h.

#include <cstdint>

namespace kve::reg {

// Measurement blocks, all of the same 11-register layout.
inline constexpr uint16_t kLiveMeasurement = 256;
inline constexpr uint16_t kLatchedMeasurement = 768;
inline constexpr uint16_t kConstantMeasurement = 2048; // fixed test values

// Diagnostics.
inline constexpr uint16_t kProcessingValues = 288;
inline constexpr uint16_t kAdcCodes = 512;
inline constexpr uint16_t kLoadErrors = 1008;

// Identity and link.
inline constexpr uint16_t kModel = 1024;
inline constexpr uint16_t kSerialNumber = 1025;
inline constexpr uint16_t kVersions = 1027;
inline constexpr uint16_t kManufactureDate = 1029;
inline constexpr uint16_t kLinkParams = 1032; // address, speed code, parity code
inline constexpr uint16_t kWatchdog = 1036;
inline constexpr uint16_t kUserText = 1038;
inline constexpr uint16_t kInitModeFlag = 1048;
inline constexpr uint16_t kReplyDelay = 1050; // DELY
inline constexpr uint16_t kTimeGapDev = 1051;

// Command registers: a write makes the device act.
inline constexpr uint16_t kBlink = 1046;
inline constexpr uint16_t kLatch = 1047;
inline constexpr uint16_t kFactorySet = 1276;  // FSET
inline constexpr uint16_t kHeadReadAsk = 1277; // HEAD_READ_ASK

// Code integrity.
inline constexpr uint16_t kProgramChecksum = 1150;
inline constexpr uint16_t kChecksumReference = 1151; // pgmcsacnt1

// Write protection and identity.
inline constexpr uint16_t kIdentity = 1152;
inline constexpr uint16_t kUnlockDesignator = 1264; // ULDESIG
inline constexpr uint16_t kUserLock = 1278;         // USERLOCK

// Sensor settings block 1280..1306 and the words of its own groups.
inline constexpr uint16_t kSensorSettings = 1280; // unit, XNUL, XBND
inline constexpr uint16_t kXFSET = 1284;
inline constexpr uint16_t kXEPWR = 1285;
inline constexpr uint16_t kXHCHK = 1286;
inline constexpr uint16_t kNS = 1287;
inline constexpr uint16_t kSensorRange = 1288; // diap_min, diap_max
inline constexpr uint16_t kCutoffs = 1292;     // NULCUTOFF .. XSQR
inline constexpr uint16_t kSHIFT = 1298;
inline constexpr uint16_t kDIAP = 1300;
inline constexpr uint16_t kFloatType = 1302; // fltype
inline constexpr uint16_t kDesignText = 1311;

inline constexpr uint16_t kAdcSettings = 1328;

// Polynomial area 1341..1574: coefficients, then the device's own words.
inline constexpr uint16_t kPolynomials = 1341;
inline constexpr uint16_t kPolynomialsAfterCoefficients = 1475;
inline constexpr uint16_t kSensorInfo = 1505; // sensor unit, number, accuracy class
inline constexpr uint16_t kMetran = 1546;
inline constexpr uint16_t kUserTrim = 1568; // SHIFT_USR, SHIFT_SCALE, DIAP_USR
inline constexpr uint16_t kDIAP_USR = 1572;
inline constexpr uint16_t kDisplayDigits = 1574;

// The polynomial write covers 1341..1504 in two frames: the coefficients, then
// the device's own words up to the sensor information, which it leaves alone.
inline constexpr uint16_t kPolynomialWriteEnd = kSensorInfo; // one past the last word written
inline constexpr uint16_t kPolynomialCoefficientWords = kPolynomialsAfterCoefficients - kPolynomials;
inline constexpr uint16_t kPolynomialWriteWords = kPolynomialWriteEnd - kPolynomials;
inline constexpr uint16_t kPolynomialFirstFrameWords = 85; // the rest goes in the second frame
static_assert(kPolynomialCoefficientWords == 134 && kPolynomialWriteWords == 164
                  && kPolynomials + kPolynomialWriteWords - 1 == 1504,
              "the polynomial write sends 164 words to 1341..1504, the coefficients in the first 134");

inline constexpr uint16_t kUserRegisters = 65528; // USR_REG_HOLD, 8 words

} // namespace kve::reg
