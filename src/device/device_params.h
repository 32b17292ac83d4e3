// SPDX-License-Identifier: MIT
#pragma once

// The in-memory mirror of the transmitter's holding registers. Plain data: the
// read operations fill it group by group, the write operations send what it
// holds, the pages and the settings profile read and change it directly.
//
// Register pairs are kept as one 32-bit field: u32/i32 high word first, floats
// high half first (byte order "0 1 2 3"), bit for bit. Texts stay as the words
// the device holds, two Windows-1251 characters per register; register_text.h
// turns them into strings.

#include "device/register_encoding.h"
#include "device/registers.h"
#include "link/transport.h"

#include <array>
#include <cstdint>

namespace kve {

// The last successfully read measurement block (live, constant or latched:
// 11 registers of the same layout).
struct MeasurementRecord
{
    CheckedFloat PIZMF;                                   // registers 0-1, in the order STATP names
    uint16_t relativeValue = 0;                           // register 2; 65536 would be 100 % of the range
    uint16_t IZMERR = 0;                                  // register 3
    uint16_t STATP = 0;                                   // register 4; bits 15-14 = byte order of PIZMF
    uint16_t BTN = 0;                                     // register 7
    CheckedFloat TIZMF;                                   // registers 8-9, always order "0 1 2 3"
    std::array<uint16_t, 7> raw{};                        // registers 0..6 as they came
    FloatByteOrder byteOrder = FloatByteOrder::Order0123; // from STATP bits 15-14
};

// Intermediate results of the device's processing (registers 288..305).
struct ProcessingValues
{
    CheckedFloat IZMPsenskpa;
    CheckedFloat IZMPsensun;
    CheckedFloat IZMPavr;
    CheckedFloat IZMPsd;
    CheckedFloat IZMPcutoff;
    CheckedFloat IZMPsqr;
    CheckedFloat IZMTF;
    CheckedFloat CPUTF;
    uint16_t EXERR = 0;
    uint16_t STATP = 0;
};

// Raw converter codes (registers 512..523), 24-bit values in 32-bit pairs.
struct AdcCodes
{
    uint32_t A1 = 0;
    uint32_t A2 = 0;
    uint32_t A3 = 0;
    uint32_t A4 = 0;
    uint32_t fifth = 0; // the page shows it in the row labelled "A4"
    uint16_t AERR = 0;
    uint16_t supply = 0; // shown as "PWR"
};

// The identity and link group of the exchange parameters page. DeviceParams
// keeps it twice: as read, and as the page wants it written.
struct ExchangeGroup
{
    uint16_t model_new = 0;       // 1024
    uint16_t fack_num_new_hi = 0; // 1025
    uint16_t fack_num_new_lo = 0; // 1026
    uint16_t hard_new = 0;        // 1027
    uint16_t soft_new = 0;        // 1028
    uint16_t day_new = 0;         // 1029
    uint16_t month_new = 0;       // 1030
    uint16_t year_new = 0;        // 1031, years since 2000
    uint16_t Net_num_new = 0;     // 1032
    uint16_t ser_spd_new = 0;     // 1033, baud-rate index 3..10
    uint16_t ser_parity_new = 0;  // 1034, 0 none, 1 odd, 2 even
    uint16_t DELY = 0;            // 1050, reply delay in ms
};

// The calibration polynomial, layout of registers 1341..1474.
struct PolynomialSet
{
    std::array<std::array<float, 10>, 6> rows{}; // A..F, coefficients 0..9
    std::array<float, 4> S{};
    float M1 = 0.0f;
    float M2 = 0.0f;
    float WS = 0.0f; // the field labelled "X"
};

inline constexpr uint16_t kPolynomialImageStart = reg::kPolynomials;
// The polynomial read keeps the whole area, up to the display digits.
inline constexpr size_t kPolynomialImageWords = reg::kDisplayDigits + 1 - reg::kPolynomials;
static_assert(kPolynomialImageWords == 234 && kPolynomialImageWords >= reg::kPolynomialWriteWords);

struct DeviceParams
{
    // Measurement (256 / 768 / 2048). The status of the last measurement read
    // is kept whatever its outcome; the record only after a good read.
    MeasurementRecord measurement;
    ExchangeStatus lastMeasurementStatus = 0;

    ProcessingValues processing;
    AdcCodes adcCodes;
    std::array<uint16_t, 16> loadErrors{}; // 1008..1023

    ExchangeGroup exchange;        // as read
    ExchangeGroup exchangeToWrite; // as the page gathered it
    bool serialNumberRead = false; // the serial number came from the device this run
    uint16_t word1035 = 0;         // read with the link group, not interpreted
    uint16_t wdt = 0;              // 1036
    uint16_t initModeFlag = 0;     // 1048, 1 while the device runs in INIT mode

    std::array<uint16_t, 8> userText{}; // 1038..1045

    uint16_t programChecksum = 0; // 1150
    uint16_t pgmcsacnt1 = 0;      // 1151

    // Sensor settings block 1280..1306 (1283 is not interpreted).
    uint16_t unit = 0;                     // 1280, unit code 0..11
    uint16_t XNUL = 0;                     // 1281
    uint16_t XBND = 0;                     // 1282
    uint16_t XFSET = 0;                    // 1284
    uint16_t XEPWR = 0;                    // 1285, moved with the ADC settings
    uint16_t XHCHK = 0;                    // 1286, moved on its own; bit 0 = check the head number
    uint16_t NS = 0;                       // 1287, damping (T90)
    float diap_min = 0.0f;                 // 1288
    float diap_max = 0.0f;                 // 1290
    uint16_t NULCUTOFF = 0;                // 1292
    uint16_t MAXCUTOFF = 0;                // 1293
    uint16_t LINCUTOFF = 0;                // 1294
    uint16_t MAXOVLD = 0;                  // 1295
    uint16_t MINOVLD = 0;                  // 1296
    uint16_t XSQR = 0;                     // 1297
    float SHIFT = 0.0f;                    // 1298
    float DIAP = 0.0f;                     // 1300
    uint16_t fltype = 0;                   // 1302, FloatByteOrder code of PIZMF
    float konstrMin = 0.0f;                // 1303, design range lower limit
    float konstrMax = 0.0f;                // 1305, design range upper limit
    std::array<uint16_t, 16> designText{}; // 1311..1326

    // ADC settings 1328..1337.
    uint32_t ADCMAX = 0;
    uint32_t ADCMIN = 0;
    uint16_t ADCGAIN = 0;
    uint16_t ADCRATE = 0;
    uint16_t ADCNS = 0;
    uint16_t ADCCALIB = 0;
    uint16_t XADC = 0;
    uint16_t ADCGAIN2 = 0;

    // Polynomial area: the words as last read, and the coefficients.
    std::array<uint16_t, kPolynomialImageWords> polynomialImage{};
    PolynomialSet polynomials;

    // Sensor information 1505..1509.
    uint16_t sensorUnit = 0;                 // 1505
    int32_t sensorNumber = 0;                // 1506
    std::array<uint16_t, 2> accuracyClass{}; // 1508, first character in the LOW byte

    // Metran compatibility 1546..1567.
    uint16_t msenstype = 0;
    uint16_t mox = 0;
    uint16_t mcl = 0;
    uint16_t mdest = 0;
    uint16_t mprecis = 0;
    uint16_t mmat = 0;
    std::array<uint16_t, 16> mdat{};

    float SHIFT_USR = 0.0f;     // 1568
    float SHIFT_SCALE = 0.0f;   // 1570
    float DIAP_USR = 0.0f;      // 1572
    uint16_t displayDigits = 0; // 1574, digits after the point on the device display

    std::array<uint16_t, 8> USR_REG_HOLD{}; // 65528..65535
};

} // namespace kve
