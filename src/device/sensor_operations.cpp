// SPDX-License-Identifier: MIT
// Sensor settings, zero and range groups, head check, ADC settings and the
// calibration polynomial.

#include "device/operation_steps.h"
#include "device/operations.h"
#include "device/polynomial_coefficients.h"

#include <algorithm>

namespace kve {

using namespace steps;

ExchangeStatus ReadUnit(DeviceContext& device, uint16_t& exception)
{
    // Reads the single word at 1280 into params.unit.
    return readOneWord(device, 100, reg::kSensorSettings, device.params.unit, exception);
}

ExchangeStatus ReadSensorSettings(DeviceContext& device, BusyDisplay& busy, uint16_t& exception)
{
    const BusyScope shown(busy, QStringLiteral("Идет чтение настроек датчика"));
    Sequence sequence(device, exception);
    DeviceParams& params = device.params;
    // Each step stops at the first failure and returns the sequence's status, so later groups are
    // not read. Groups read before the failure have already been stored in params. Returning 0
    // means every read went through.
    if (!sequence.read(100, fields::kSensorSettings, params))
        return sequence.status();
    if (!sequence.read(100, fields::kUserText, params))
        return sequence.status();
    if (!sequence.read(100, fields::kDesignText, params))
        return sequence.status();
    // The last two groups are read with kNoWait rather than 100.
    if (!sequence.read(kNoWait, fields::kSensorInfo, params))
        return sequence.status();
    if (!sequence.read(kNoWait, fields::kDisplayDigits, params))
        return sequence.status();
    return 0;
}

ExchangeStatus WriteSensorSettings(DeviceContext& device, BusyDisplay& busy, uint16_t& exception)
{
    const BusyScope shown(busy, QStringLiteral("Идет запись параметров датчика"));
    Sequence sequence(device, exception);
    const DeviceParams& params = device.params;
    const auto& block = fields::kSensorSettings;
    // Only parts of the 1280 block are written here: 3 words from 1280, then 1284, 1287 and the
    // six words 1292..1297. XEPWR (1285) and XHCHK (1286) are written by WriteAdcSettings and
    // WriteHeadCheck. SHIFT and DIAP are written by WriteShiftAndRange. The range at 1288 is not
    // written by any function in this file.
    if (!sequence.write(100, block, reg::kSensorSettings, 3, params, u"Запись unit, XNUL, XBND "))
        return sequence.status();
    if (!sequence.write(400, block, reg::kXFSET, 1, params, u"Запись XFSET"))
        return sequence.status();
    if (!sequence.write(400, block, reg::kNS, 1, params, u"Запись NS (T90)"))
        return sequence.status();
    if (!sequence.write(400, block, reg::kCutoffs, 6, params,
                        u"Запись NULCUTOFF, MAXCUTOFF, LINCUTOFF, MAXOVLD, MINOVLD, XSQR"))
        return sequence.status();
    // After the sensor block, this writes the text at 1038 and then the digit count at 1574. Each
    // write runs only if every write before it succeeded.
    if (!sequence.write(400, fields::kUserText, params, u"Запись пользовательский текст"))
        return sequence.status();
    if (!sequence.write(400, fields::kDisplayDigits, params, u"Запись числа цифр после запятой"))
        return sequence.status();
    return 0;
}

ExchangeStatus WriteShiftAndRange(DeviceContext& device, BusyDisplay& busy, uint16_t& exception)
{
    const BusyScope shown(busy, QStringLiteral("Идет запись параметров датчика"));
    Sequence sequence(device, exception);
    const DeviceParams& params = device.params;
    // Four words from 1298 cover SHIFT (1298..1299) and DIAP (1300..1301) in one write.
    if (!sequence.write(100, fields::kSensorSettings, reg::kSHIFT, 4, params, u"Запись SHIFT, DIAP."))
        return sequence.status();
    if (!sequence.write(400, fields::kUserTrim, params, u"Запись shift_usr, shift_scale, diap_usr."))
        return sequence.status();
    return 0;
}

ExchangeStatus ReadShiftGroup(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    // Reads SHIFT as 2 words at 1298, then the 4 words 1568..1571 of the user trim group. DIAP_USR
    // (1572) is left for the range group.
    if (!sequence.read(100, fields::kSensorSettings, reg::kSHIFT, 2, device.params))
        return sequence.status();
    if (!sequence.read(100, fields::kUserTrim, reg::kUserTrim, 4, device.params))
        return sequence.status();
    return 0;
}

ExchangeStatus WriteShiftGroup(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!sequence.write(400, fields::kSensorSettings, reg::kSHIFT, 2, device.params, u"Запись SHIFT"))
        return sequence.status();
    if (!sequence.write(400, fields::kUserTrim, reg::kUserTrim, 4, device.params, u"Запись SHIFT_SCALE, SHIFT_USR"))
        return sequence.status();
    // writeWait(300) comes after both writes. The function then returns 0 without checking the
    // wait.
    sequence.writeWait(300);
    return 0;
}

ExchangeStatus ReadRangeGroup(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    // This is the range half of the 1298..1301 and 1568..1573 words: DIAP as 2 words at 1300, and
    // DIAP_USR as 2 words at 1572.
    if (!sequence.read(100, fields::kSensorSettings, reg::kDIAP, 2, device.params))
        return sequence.status();
    if (!sequence.read(100, fields::kUserTrim, reg::kDIAP_USR, 2, device.params))
        return sequence.status();
    return 0;
}

ExchangeStatus WriteRangeGroup(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!sequence.write(400, fields::kSensorSettings, reg::kDIAP, 2, device.params, u"Запись DIAP"))
        return sequence.status();
    if (!sequence.write(400, fields::kUserTrim, reg::kDIAP_USR, 2, device.params, u"Запись DIAP_USR"))
        return sequence.status();
    sequence.writeWait(300);
    return 0;
}

ExchangeStatus ReadSensorRange(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    // Four words from 1288 hold diap_min and diap_max, two words each.
    if (!sequence.read(100, fields::kSensorSettings, reg::kSensorRange, 4, device.params))
        return sequence.status();
    return 0;
}

ExchangeStatus ReadHeadCheck(DeviceContext& device, uint16_t& exception)
{
    return readOneWord(device, 100, reg::kXHCHK, device.params.XHCHK, exception);
}

uint16_t HeadCheckWordToWrite(uint16_t lastReadWord, bool ticked)
{
    // Every bit of the last word read is kept except bit 0, which is set by ticked. For example,
    // 0x0006 ticked gives 0x0007, and 0x0007 unticked gives 0x0006.
    return static_cast<uint16_t>((lastReadWord & ~1u) | (ticked ? 1u : 0u));
}

ExchangeStatus WriteHeadCheck(DeviceContext& device, BusyDisplay& busy, uint16_t& exception)
{
    const BusyScope shown(busy, QStringLiteral("Идет запись разрешения анализа номера головки"));
    Sequence sequence(device, exception);
    if (!sequence.write(100, fields::kXHCHK, device.params, u"Записать XHCHK."))
        return sequence.status();
    sequence.writeWait(300);
    return 0;
}

ExchangeStatus ReadAdcSettings(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    // XEPWR is a single word at 1285 inside the sensor block, so it is read apart from the ADC
    // group at 1328.
    if (!sequence.read(100, fields::kAdcSettings, device.params))
        return sequence.status();
    if (!sequence.read(100, fields::kXEPWR, device.params))
        return sequence.status();
    return 0;
}

ExchangeStatus WriteAdcSettings(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!sequence.write(400, fields::kAdcSettings, device.params,
                        u"Запись ADCMAX, ADCMIN, ADCGAIN, ADCRATE, ADCNS, ADCCALIB, XADC, ADCGAIN2."))
        return sequence.status();
    if (!sequence.write(400, fields::kXEPWR, device.params, u"Запись XEPWR."))
        return sequence.status();
    return 0;
}

namespace {

// With the register constants these give 134 coefficient words and 164 written words. The first
// frame is 85 words, so the second frame is 79.
constexpr size_t kCoefficientWords = reg::kPolynomialCoefficientWords;
constexpr size_t kWriteWords = reg::kPolynomialWriteWords;
constexpr size_t kFirstFrameWords = reg::kPolynomialFirstFrameWords;

} // namespace

// c.word() is an offset from the start of the image. Each coefficient is assembled from the two
// words at that offset and the next one, with the lower address passed first.
PolynomialSet DecodePolynomials(const std::array<uint16_t, kPolynomialImageWords>& image)
{
    PolynomialSet set;
    for (const Coefficient& c : kCoefficients)
        CoefficientValue(set, c) = AssembleFloat(image[c.word()], image[c.word() + 1]);
    return set;
}

// The buffer uses the same offsets as the image. Index 0 is register 1341, so index 163 is 1504.
// Words at offsets 0..133 that no coefficient covers stay zero.
std::array<uint16_t, kWriteWords> PolynomialWriteBuffer(const DeviceParams& params)
{
    std::array<uint16_t, kWriteWords> words{};
    for (const Coefficient& c : kCoefficients) {
        const auto pair = EncodeFloat(CoefficientValue(params.polynomials, c));
        words[c.word()] = pair[0];
        words[c.word() + 1] = pair[1];
    }
    // The frames reach up to 1504; the page has no values for 1475..1504, so
    // the device gets back what it last showed there instead of zeros.
    std::copy(params.polynomialImage.begin() + kCoefficientWords, params.polynomialImage.begin() + kWriteWords,
              words.begin() + kCoefficientWords);
    return words;
}

ExchangeStatus ReadPolynomials(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    // The image and the coefficients are taken together or not at all: a write
    // sends both, and half a new image beside old coefficients would mix two
    // polynomials in one device.
    std::array<uint16_t, kPolynomialImageWords> image{};
    struct Block
    {
        size_t offset;
        size_t count;
    };
    // Three reads of 85, 85 and 64 words fill the image offsets 0..84, 85..169 and 170..233.
    for (const Block block : {Block{0, 85}, Block{85, 85}, Block{170, 64}}) {
        const std::span<uint16_t> part(image.data() + block.offset, block.count);
        if (!sequence.read(100, static_cast<uint16_t>(kPolynomialImageStart + block.offset), part))
            return sequence.status();
    }
    device.params.polynomialImage = image;
    // The coefficients are decoded from the image that was just stored, so polynomialImage and
    // polynomials describe the same read.
    device.params.polynomials = DecodePolynomials(image);
    return 0;
}

// Refreshes only what PolynomialWriteBuffer sends back unchanged: XHCHK and the 30 words at
// 1475..1504. Both are stored only after both reads succeed. The coefficients, at image offsets
// 0..133, and params.polynomials are left untouched.
ExchangeStatus ReadKeptPolynomialWords(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    uint16_t headCheck = 0;
    if (!sequence.read(100, reg::kXHCHK, {&headCheck, 1}))
        return sequence.status();
    std::array<uint16_t, kWriteWords - kCoefficientWords> tail{};
    if (!sequence.read(100, reg::kPolynomialsAfterCoefficients, tail))
        return sequence.status();
    device.params.XHCHK = headCheck;
    std::copy(tail.begin(), tail.end(), device.params.polynomialImage.begin() + kCoefficientWords);
    return 0;
}

ExchangeStatus WritePolynomials(DeviceContext& device, BusyDisplay& busy, uint16_t& exception)
{
    const BusyScope shown(busy, QStringLiteral("Идет запись коэффициентов полинома"));
    Sequence sequence(device, exception);
    // The wait comes before the write buffer is built and before the first frame.
    sequence.writeWait(100);
    const std::array<uint16_t, kWriteWords> words = PolynomialWriteBuffer(device.params);
    const std::span<const uint16_t> all(words);
    // The first frame sends buffer words 0..84 to 1341..1425. The second sends 85..163 to
    // 1426..1504 and runs only if the first succeeded.
    if (!sequence.write(400, reg::kPolynomials, all.first(kFirstFrameWords), u"Записать коэфф полиномов."))
        return sequence.status();
    if (!sequence.write(400, static_cast<uint16_t>(reg::kPolynomials + kFirstFrameWords), all.subspan(kFirstFrameWords),
                        u"Записать коэфф полинома."))
        return sequence.status();
    return 0;
}

} // namespace kve
