// SPDX-License-Identifier: MIT
#include "device/register_fields.h"

namespace kve::fields {

namespace {

using K = FieldKind;
using D = DeviceParams;
using E = ExchangeGroup;

// The span keeps the table's address, so the table must outlive the block. count is given apart
// from N and may cover registers no field uses: the measurement block has 11 words, but its last
// field, TIZMF, ends at offset 9.
template <class Record, size_t N>
constexpr RegisterBlock<Record> block(uint16_t start, uint16_t count, const RegisterField<Record> (&table)[N])
{
    return {start, count, std::span<const RegisterField<Record>>(table, N)};
}

// Registers 5, 6 and 10 of a measurement block are not interpreted.
constexpr RegisterField<MeasurementRecord> kMeasurementFields[] = {
    {"PIZMF", 0, K::MeasuredValue, &MeasurementRecord::PIZMF},
    {"relative", 2, K::Number, &MeasurementRecord::relativeValue},
    {"IZMERR", 3, K::Bits, &MeasurementRecord::IZMERR},
    {"STATP", 4, K::Bits, &MeasurementRecord::STATP},
    {"BTN", 7, K::Bits, &MeasurementRecord::BTN},
    {"TIZMF", 8, K::Checked, &MeasurementRecord::TIZMF},
};

// Eight floats at even offsets 0..14 each take two registers through DecodeFloat, so a NaN or
// out-of-range value reads as 0 with bad set. EXERR and STATP fill 16 and 17, the last two of the
// 18 words.
constexpr RegisterField<ProcessingValues> kProcessingFields[] = {
    {"IZMPsenskpa", 0, K::Checked, &ProcessingValues::IZMPsenskpa},
    {"IZMPsensun", 2, K::Checked, &ProcessingValues::IZMPsensun},
    {"IZMPavr", 4, K::Checked, &ProcessingValues::IZMPavr},
    {"IZMPsd", 6, K::Checked, &ProcessingValues::IZMPsd},
    {"IZMPcutoff", 8, K::Checked, &ProcessingValues::IZMPcutoff},
    {"IZMPsqr", 10, K::Checked, &ProcessingValues::IZMPsqr},
    {"IZMTF", 12, K::Checked, &ProcessingValues::IZMTF},
    {"CPUTF", 14, K::Checked, &ProcessingValues::CPUTF},
    {"EXERR", 16, K::Bits, &ProcessingValues::EXERR},
    {"STATP", 17, K::Bits, &ProcessingValues::STATP},
};

// Five u32 pairs at 0..9 are stored high word first; A5 goes to member fifth. AERR at 10 and PWR,
// stored as supply, at 11 close the 12-word block.
constexpr RegisterField<AdcCodes> kAdcCodeFields[] = {
    {"A1", 0, K::Pair, &AdcCodes::A1},         {"A2", 2, K::Pair, &AdcCodes::A2},
    {"A3", 4, K::Pair, &AdcCodes::A3},         {"A4", 6, K::Pair, &AdcCodes::A4},
    {"A5", 8, K::Pair, &AdcCodes::fifth},      {"AERR", 10, K::Bits, &AdcCodes::AERR},
    {"PWR", 11, K::Number, &AdcCodes::supply},
};

// One WordList field from offset 0; it spans as many registers as loadErrors holds.
constexpr RegisterField<D> kLoadErrorFields[] = {
    {"word", 0, K::WordList, &D::loadErrors},
};

// Offsets 0..10 take one register each and fill the 11-word block. The serial number is kept as
// two separate words, hi and lo, not as a Pair.
constexpr RegisterField<E> kIdentityAreaFields[] = {
    {"model_new", 0, K::Number, &E::model_new},
    {"fack_num_new_hi", 1, K::Number, &E::fack_num_new_hi},
    {"fack_num_new_lo", 2, K::Number, &E::fack_num_new_lo},
    {"hard_new", 3, K::Number, &E::hard_new},
    {"soft_new", 4, K::Number, &E::soft_new},
    {"day_new", 5, K::Number, &E::day_new},
    {"month_new", 6, K::Number, &E::month_new},
    {"year_new", 7, K::Number, &E::year_new},
    {"Net_num_new", 8, K::Number, &E::Net_num_new},
    {"ser_spd_new", 9, K::Number, &E::ser_spd_new},
    {"ser_parity_new", 10, K::Number, &E::ser_parity_new},
};

// Offsets 0..2 of this block (1032..1034) are the link words of the identity area, and they are
// decoded there. This table claims only 1035 and 1036.
constexpr RegisterField<D> kLinkAreaFields[] = {
    {"word1035", 3, K::Bits, &D::word1035},
    {"wdt", 4, K::Number, &D::wdt},
};

// Text takes two characters a register, so this field holds up to 16 characters.
constexpr RegisterField<D> kUserTextFields[] = {
    {"usr_txt", 0, K::Text, &D::userText},
};

constexpr RegisterField<D> kInitModeFields[] = {
    {"INIT", 0, K::Number, &D::initModeFlag},
};

// DELY alone is an ExchangeGroup field, so it is stored in both copies, like the identity area.
constexpr RegisterField<E> kReplyDelayFields[] = {
    {"DELY", 0, K::Number, &E::DELY},
};

// Both words are Bits, shown in hexadecimal rather than decimal.
constexpr RegisterField<D> kChecksumFields[] = {
    {"checksum", 0, K::Bits, &D::programChecksum},
    {"pgmcsacnt1", 1, K::Bits, &D::pgmcsacnt1},
};

// 1283 is not interpreted; XEPWR (1285) and XHCHK (1286) lie inside the block
// but belong to the ADC settings and the head check, which move them alone.
constexpr RegisterField<D> kSensorSettingsFields[] = {
    {"unit", 0, K::Number, &D::unit},
    {"XNUL", 1, K::Bits, &D::XNUL},
    {"XBND", 2, K::Bits, &D::XBND},
    {"XFSET", 4, K::Bits, &D::XFSET},
    {"NS", 7, K::Number, &D::NS},
    {"diap_min", 8, K::Real, &D::diap_min},
    {"diap_max", 10, K::Real, &D::diap_max},
    {"NULCUTOFF", 12, K::Number, &D::NULCUTOFF},
    {"MAXCUTOFF", 13, K::Number, &D::MAXCUTOFF},
    {"LINCUTOFF", 14, K::Number, &D::LINCUTOFF},
    {"MAXOVLD", 15, K::Number, &D::MAXOVLD},
    {"MINOVLD", 16, K::Number, &D::MINOVLD},
    {"XSQR", 17, K::Bits, &D::XSQR},
    {"SHIFT", 18, K::Real, &D::SHIFT},
    {"DIAP", 20, K::Real, &D::DIAP},
    {"fltype", 22, K::Number, &D::fltype},
    {"konstr_min", 23, K::Real, &D::konstrMin},
    {"konstr_max", 25, K::Real, &D::konstrMax},
};

// XEPWR sits at 1285, offset 5 of the sensor settings. As a one-register block of its own, it can
// be moved without the words around it.
constexpr RegisterField<D> kXEPWRFields[] = {
    {"XEPWR", 0, K::Bits, &D::XEPWR},
};

// XHCHK sits at 1286, offset 6 of the sensor settings, and is moved alone for the same reason.
constexpr RegisterField<D> kXHCHKFields[] = {
    {"XHCHK", 0, K::Bits, &D::XHCHK},
};

// The 16 registers of the design text hold up to 32 characters.
constexpr RegisterField<D> kDesignTextFields[] = {
    {"konstr_txt", 0, K::Text, &D::designText},
};

// ADCMAX and ADCMIN are u32 pairs at 0 and 2. Six single words follow at 4..9 and fill the 10-word
// block.
constexpr RegisterField<D> kAdcSettingsFields[] = {
    {"ADCMAX", 0, K::Pair, &D::ADCMAX},     {"ADCMIN", 2, K::Pair, &D::ADCMIN},
    {"ADCGAIN", 4, K::Number, &D::ADCGAIN}, {"ADCRATE", 5, K::Number, &D::ADCRATE},
    {"ADCNS", 6, K::Number, &D::ADCNS},     {"ADCCALIB", 7, K::Number, &D::ADCCALIB},
    {"XADC", 8, K::Number, &D::XADC},       {"ADCGAIN2", 9, K::Number, &D::ADCGAIN2},
};

// sensor_number is a signed pair at offsets 1..2. The 5-word block leaves registers 3 and 4 for
// the accuracy class, whose first character sits in the low byte, unlike the other texts.
constexpr RegisterField<D> kSensorInfoFields[] = {
    {"sensor_unit", 0, K::Number, &D::sensorUnit},
    {"sensor_number", 1, K::SignedPair, &D::sensorNumber},
    {"accuracy_class", 3, K::AccuracyText, &D::accuracyClass},
};

// mdat holds 32 characters; the Metran page shows the first 16, and the whole
// text goes back with every write.
constexpr RegisterField<D> kMetranFields[] = {
    {"msenstype", 0, K::Number, &D::msenstype},
    {"mox", 1, K::Number, &D::mox},
    {"mcl", 2, K::Number, &D::mcl},
    {"mdest", 3, K::Number, &D::mdest},
    {"mprecis", 4, K::Number, &D::mprecis},
    {"mmat", 5, K::Number, &D::mmat},
    {"mdat", 6, K::Text, &D::mdat},
};

// Three floats are taken bit for bit at offsets 0, 2 and 4 of the 6-word block, with no
// DecodeFloat check.
constexpr RegisterField<D> kUserTrimFields[] = {
    {"SHIFT_USR", 0, K::Real, &D::SHIFT_USR},
    {"SHIFT_SCALE", 2, K::Real, &D::SHIFT_SCALE},
    {"DIAP_USR", 4, K::Real, &D::DIAP_USR},
};

// The device's "point" word is stored as displayDigits.
constexpr RegisterField<D> kDisplayDigitsFields[] = {
    {"point", 0, K::Number, &D::displayDigits},
};

// Eight single words from 65528 reach the last address, 65535.
constexpr RegisterField<D> kUserRegisterFields[] = {
    {"USR_REG_HOLD", 0, K::NumberList, &D::USR_REG_HOLD},
};

} // namespace

// Each count is the span a whole-block transaction moves. The sensor settings' 27 words end with
// konstr_max at 25..26, and the Metran block's 22 words end with mdat's 16 registers from offset
// 6.
constexpr RegisterBlock<MeasurementRecord> kMeasurement = block(reg::kLiveMeasurement, 11, kMeasurementFields);
constexpr RegisterBlock<ProcessingValues> kProcessing = block(reg::kProcessingValues, 18, kProcessingFields);
constexpr RegisterBlock<AdcCodes> kAdcCodes = block(reg::kAdcCodes, 12, kAdcCodeFields);
constexpr RegisterBlock<DeviceParams> kLoadErrors = block(reg::kLoadErrors, 16, kLoadErrorFields);
constexpr RegisterBlock<ExchangeGroup> kIdentityArea = block(reg::kModel, 11, kIdentityAreaFields);
constexpr RegisterBlock<DeviceParams> kLinkArea = block(reg::kLinkParams, 5, kLinkAreaFields);
constexpr RegisterBlock<DeviceParams> kUserText = block(reg::kUserText, 8, kUserTextFields);
constexpr RegisterBlock<DeviceParams> kInitMode = block(reg::kInitModeFlag, 1, kInitModeFields);
constexpr RegisterBlock<ExchangeGroup> kReplyDelay = block(reg::kReplyDelay, 1, kReplyDelayFields);
constexpr RegisterBlock<DeviceParams> kChecksum = block(reg::kProgramChecksum, 2, kChecksumFields);
constexpr RegisterBlock<DeviceParams> kSensorSettings = block(reg::kSensorSettings, 27, kSensorSettingsFields);
constexpr RegisterBlock<DeviceParams> kXEPWR = block(reg::kXEPWR, 1, kXEPWRFields);
constexpr RegisterBlock<DeviceParams> kXHCHK = block(reg::kXHCHK, 1, kXHCHKFields);
constexpr RegisterBlock<DeviceParams> kDesignText = block(reg::kDesignText, 16, kDesignTextFields);
constexpr RegisterBlock<DeviceParams> kAdcSettings = block(reg::kAdcSettings, 10, kAdcSettingsFields);
constexpr RegisterBlock<DeviceParams> kSensorInfo = block(reg::kSensorInfo, 5, kSensorInfoFields);
constexpr RegisterBlock<DeviceParams> kMetran = block(reg::kMetran, 22, kMetranFields);
constexpr RegisterBlock<DeviceParams> kUserTrim = block(reg::kUserTrim, 6, kUserTrimFields);
constexpr RegisterBlock<DeviceParams> kDisplayDigits = block(reg::kDisplayDigits, 1, kDisplayDigitsFields);
constexpr RegisterBlock<DeviceParams> kUserRegisters = block(reg::kUserRegisters, 8, kUserRegisterFields);

// FindField walks the blocks in this order and returns the first name that matches. The
// measurement, processing and ADC-code blocks belong to other records and are not listed.
std::span<const RegisterBlock<DeviceParams>* const> DeviceParamsBlocks()
{
    // The array is a function-local static, so the returned span stays valid after the call.
    static const RegisterBlock<DeviceParams>* const kBlocks[] = {
        &kLoadErrors, &kLinkArea,    &kUserText,   &kInitMode, &kChecksum, &kSensorSettings, &kXEPWR,         &kXHCHK,
        &kDesignText, &kAdcSettings, &kSensorInfo, &kMetran,   &kUserTrim, &kDisplayDigits,  &kUserRegisters,
    };
    return kBlocks;
}

std::span<const RegisterBlock<ExchangeGroup>* const> ExchangeGroupBlocks()
{
    // Only these two blocks hold ExchangeGroup fields, so any other name gives FindField's nullptr
    // for that record.
    static const RegisterBlock<ExchangeGroup>* const kBlocks[] = {&kIdentityArea, &kReplyDelay};
    return kBlocks;
}

} // namespace kve::fields
