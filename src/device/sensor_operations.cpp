// Sensor settings, zero and range groups, head check, ADC settings and the
// calibration polynomial.

#include "device/operation_steps.h"
#include "device/operations.h"

#include <algorithm>

namespace kve {

using namespace steps;

ExchangeStatus ReadUnit(DeviceContext& device, uint16_t& exception)
{
    return readOneWord(device, 100, 1280, device.params.unit, exception);
}

ExchangeStatus ReadSensorSettings(DeviceContext& device, BusyDisplay& busy, uint16_t& exception)
{
    const BusyScope shown(busy, QStringLiteral("Идет чтение настроек датчика"));
    Sequence sequence(device, exception);
    DeviceParams& params = device.params;

    // 1280..1306. 1283 means nothing to us; XEPWR (1285) and XHCHK (1286)
    // belong to their own groups and are left alone here.
    std::array<uint16_t, 27> block{};
    if (!sequence.read(100, 1280, block))
        return sequence.status();
    params.unit = block[0];
    params.XNUL = block[1];
    params.XBND = block[2];
    params.XFSET = block[4];
    params.NS = block[7];
    params.diap_min = floatAt(&block[8]);
    params.diap_max = floatAt(&block[10]);
    params.NULCUTOFF = block[12];
    params.MAXCUTOFF = block[13];
    params.LINCUTOFF = block[14];
    params.MAXOVLD = block[15];
    params.MINOVLD = block[16];
    params.XSQR = block[17];
    params.SHIFT = floatAt(&block[18]);
    params.DIAP = floatAt(&block[20]);
    params.fltype = block[22];
    params.konstrMin = floatAt(&block[23]);
    params.konstrMax = floatAt(&block[25]);

    std::array<uint16_t, 8> userText{};
    if (!sequence.read(100, 1038, userText))
        return sequence.status();
    params.userText = userText;

    std::array<uint16_t, 16> designText{};
    if (!sequence.read(100, 1311, designText))
        return sequence.status();
    params.designText = designText;

    std::array<uint16_t, 5> sensor{};
    if (!sequence.read(kNoWait, 1505, sensor))
        return sequence.status();
    params.sensorUnit = sensor[0];
    params.sensorNumber = static_cast<int32_t>(pairAt(&sensor[1]));
    params.accuracyClass = {sensor[3], sensor[4]};

    uint16_t digits = 0;
    if (!sequence.read(kNoWait, 1574, {&digits, 1}))
        return sequence.status();
    params.displayDigits = digits;
    return 0;
}

ExchangeStatus WriteSensorSettings(DeviceContext& device, BusyDisplay& busy, uint16_t& exception)
{
    const BusyScope shown(busy, QStringLiteral("Идет запись параметров датчика"));
    Sequence sequence(device, exception);
    const DeviceParams& params = device.params;

    const std::array<uint16_t, 3> unitGroup{params.unit, params.XNUL, params.XBND};
    if (!sequence.write(100, 1280, unitGroup, u"Запись unit, XNUL, XBND "))
        return sequence.status();
    if (!sequence.write(400, 1284, {&params.XFSET, 1}, u"Запись XFSET"))
        return sequence.status();
    if (!sequence.write(400, 1287, {&params.NS, 1}, u"Запись NS (T90)"))
        return sequence.status();
    const std::array<uint16_t, 6> cutoffs{params.NULCUTOFF, params.MAXCUTOFF, params.LINCUTOFF,
                                          params.MAXOVLD,   params.MINOVLD,   params.XSQR};
    if (!sequence.write(400, 1292, cutoffs, u"Запись NULCUTOFF, MAXCUTOFF, LINCUTOFF, MAXOVLD, MINOVLD, XSQR"))
        return sequence.status();
    if (!sequence.write(400, 1038, params.userText, u"Запись пользовательский текст"))
        return sequence.status();
    if (!sequence.write(400, 1574, {&params.displayDigits, 1}, u"Запись числа цифр после запятой"))
        return sequence.status();
    return 0;
}

ExchangeStatus WriteShiftAndRange(DeviceContext& device, BusyDisplay& busy, uint16_t& exception)
{
    const BusyScope shown(busy, QStringLiteral("Идет запись параметров датчика"));
    Sequence sequence(device, exception);
    const DeviceParams& params = device.params;

    std::array<uint16_t, 4> shiftAndRange{};
    putFloat(&shiftAndRange[0], params.SHIFT);
    putFloat(&shiftAndRange[2], params.DIAP);
    if (!sequence.write(100, 1298, shiftAndRange, u"Запись SHIFT, DIAP."))
        return sequence.status();
    std::array<uint16_t, 6> user{};
    putFloat(&user[0], params.SHIFT_USR);
    putFloat(&user[2], params.SHIFT_SCALE);
    putFloat(&user[4], params.DIAP_USR);
    if (!sequence.write(400, 1568, user, u"Запись shift_usr, shift_scale, diap_usr."))
        return sequence.status();
    return 0;
}

ExchangeStatus ReadShiftGroup(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 2> shift{};
    if (!sequence.read(100, 1298, shift))
        return sequence.status();
    device.params.SHIFT = floatAt(&shift[0]);
    std::array<uint16_t, 4> user{};
    if (!sequence.read(100, 1568, user))
        return sequence.status();
    device.params.SHIFT_USR = floatAt(&user[0]);
    device.params.SHIFT_SCALE = floatAt(&user[2]);
    return 0;
}

ExchangeStatus WriteShiftGroup(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 2> shift{};
    putFloat(&shift[0], device.params.SHIFT);
    if (!sequence.write(400, 1298, shift, u"Запись SHIFT"))
        return sequence.status();
    std::array<uint16_t, 4> user{};
    putFloat(&user[0], device.params.SHIFT_USR);
    putFloat(&user[2], device.params.SHIFT_SCALE);
    if (!sequence.write(400, 1568, user, u"Запись SHIFT_SCALE, SHIFT_USR"))
        return sequence.status();
    sequence.writeWait(300);
    return 0;
}

ExchangeStatus ReadRangeGroup(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 2> range{};
    if (!sequence.read(100, 1300, range))
        return sequence.status();
    device.params.DIAP = floatAt(&range[0]);
    std::array<uint16_t, 2> user{};
    if (!sequence.read(100, 1572, user))
        return sequence.status();
    device.params.DIAP_USR = floatAt(&user[0]);
    return 0;
}

ExchangeStatus WriteRangeGroup(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 2> range{};
    putFloat(&range[0], device.params.DIAP);
    if (!sequence.write(400, 1300, range, u"Запись DIAP"))
        return sequence.status();
    std::array<uint16_t, 2> user{};
    putFloat(&user[0], device.params.DIAP_USR);
    if (!sequence.write(400, 1572, user, u"Запись DIAP_USR"))
        return sequence.status();
    sequence.writeWait(300);
    return 0;
}

ExchangeStatus ReadHeadCheck(DeviceContext& device, uint16_t& exception)
{
    return readOneWord(device, 100, 1286, device.params.XHCHK, exception);
}

uint16_t HeadCheckWordToWrite(uint16_t lastReadWord, bool ticked)
{
    return static_cast<uint16_t>((lastReadWord & ~1u) | (ticked ? 1u : 0u));
}

ExchangeStatus WriteHeadCheck(DeviceContext& device, BusyDisplay& busy, uint16_t& exception)
{
    const BusyScope shown(busy, QStringLiteral("Идет запись разрешения анализа номера головки"));
    Sequence sequence(device, exception);
    if (!sequence.write(100, 1286, {&device.params.XHCHK, 1}, u"Записать XHCHK."))
        return sequence.status();
    sequence.writeWait(300);
    return 0;
}

ExchangeStatus ReadAdcSettings(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    DeviceParams& params = device.params;
    std::array<uint16_t, 10> words{};
    if (!sequence.read(100, 1328, words))
        return sequence.status();
    params.ADCMAX = pairAt(&words[0]);
    params.ADCMIN = pairAt(&words[2]);
    params.ADCGAIN = words[4];
    params.ADCRATE = words[5];
    params.ADCNS = words[6];
    params.ADCCALIB = words[7];
    params.XADC = words[8];
    params.ADCGAIN2 = words[9];
    uint16_t xepwr = 0;
    if (!sequence.read(100, 1285, {&xepwr, 1}))
        return sequence.status();
    params.XEPWR = xepwr;
    return 0;
}

ExchangeStatus WriteAdcSettings(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    const DeviceParams& params = device.params;
    std::array<uint16_t, 10> words{};
    putPair(&words[0], params.ADCMAX);
    putPair(&words[2], params.ADCMIN);
    words[4] = params.ADCGAIN;
    words[5] = params.ADCRATE;
    words[6] = params.ADCNS;
    words[7] = params.ADCCALIB;
    words[8] = params.XADC;
    words[9] = params.ADCGAIN2;
    if (!sequence.write(400, 1328, words,
                        u"Запись ADCMAX, ADCMIN, ADCGAIN, ADCRATE, ADCNS, ADCCALIB, XADC, ADCGAIN2."))
        return sequence.status();
    if (!sequence.write(400, 1285, {&params.XEPWR, 1}, u"Запись XEPWR."))
        return sequence.status();
    return 0;
}

namespace {

// Word offsets in the polynomial area (register - 1341).
constexpr size_t kRowsOffset = 0;   // A0..F9, 20 words a row
constexpr size_t kSOffset = 120;    // S0..S3
constexpr size_t kM1Offset = 128;
constexpr size_t kM2Offset = 130;
constexpr size_t kWSOffset = 132;
constexpr size_t kCoefficientWords = 134;
constexpr size_t kWriteWords = 164; // up to 1504
constexpr size_t kFirstFrameWords = 85;

} // namespace

PolynomialSet DecodePolynomials(const std::array<uint16_t, kPolynomialImageWords>& image)
{
    PolynomialSet set;
    for (size_t row = 0; row < set.rows.size(); ++row)
        for (size_t j = 0; j < set.rows[row].size(); ++j)
            set.rows[row][j] = floatAt(&image[kRowsOffset + 20 * row + 2 * j]);
    for (size_t i = 0; i < set.S.size(); ++i)
        set.S[i] = floatAt(&image[kSOffset + 2 * i]);
    set.M1 = floatAt(&image[kM1Offset]);
    set.M2 = floatAt(&image[kM2Offset]);
    set.WS = floatAt(&image[kWSOffset]);
    return set;
}

std::array<uint16_t, 164> PolynomialWriteBuffer(const DeviceParams& params)
{
    std::array<uint16_t, kWriteWords> words{};
    const PolynomialSet& set = params.polynomials;
    for (size_t row = 0; row < set.rows.size(); ++row)
        for (size_t j = 0; j < set.rows[row].size(); ++j)
            putFloat(&words[kRowsOffset + 20 * row + 2 * j], set.rows[row][j]);
    for (size_t i = 0; i < set.S.size(); ++i)
        putFloat(&words[kSOffset + 2 * i], set.S[i]);
    putFloat(&words[kM1Offset], set.M1);
    putFloat(&words[kM2Offset], set.M2);
    putFloat(&words[kWSOffset], set.WS);
    // The frames reach up to 1504; the page has no values for 1475..1504, so
    // the device gets back what it last showed there instead of zeros.
    std::copy(params.polynomialImage.begin() + kCoefficientWords,
              params.polynomialImage.begin() + kWriteWords, words.begin() + kCoefficientWords);
    return words;
}

ExchangeStatus ReadPolynomials(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    // The image and the coefficients are taken together or not at all: a write
    // sends both, and half a new image beside old coefficients would mix two
    // polynomials in one device.
    std::array<uint16_t, kPolynomialImageWords> image{};
    struct Block { size_t offset; size_t count; };
    for (const Block block : {Block{0, 85}, Block{85, 85}, Block{170, 64}}) {
        const std::span<uint16_t> part(image.data() + block.offset, block.count);
        if (!sequence.read(100, static_cast<uint16_t>(kPolynomialImageStart + block.offset), part))
            return sequence.status();
    }
    device.params.polynomialImage = image;
    device.params.polynomials = DecodePolynomials(image);
    return 0;
}

ExchangeStatus WritePolynomials(DeviceContext& device, BusyDisplay& busy, uint16_t& exception)
{
    const BusyScope shown(busy, QStringLiteral("Идет запись коэффициентов полинома"));
    Sequence sequence(device, exception);
    sequence.writeWait(100);
    const std::array<uint16_t, kWriteWords> words = PolynomialWriteBuffer(device.params);
    const std::span<const uint16_t> all(words);
    if (!sequence.write(400, 1341, all.first(kFirstFrameWords), u"Записать коэфф полиномов."))
        return sequence.status();
    if (!sequence.write(400, 1426, all.subspan(kFirstFrameWords), u"Записать коэфф полинома."))
        return sequence.status();
    return 0;
}

} // namespace kve
