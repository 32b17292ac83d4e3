#include "view/metran_view.h"

#include "device/register_text.h"
#include "view/choice_lists.h"
#include "view/numeric.h"

#include <cmath>
#include <optional>

namespace kve {
namespace {

// A decimal integer with an optional sign and nothing else but blanks around
// it; anything else, an empty text or a number beyond 32 bits, is no number.
std::optional<int32_t> decimalInteger(const QString& text)
{
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

int listItem(uint16_t value, qsizetype items)
{
    return value < items ? int(value) : 0;
}

uint16_t listValue(int item)
{
    return item < 0 ? uint16_t{0xFFFF} : static_cast<uint16_t>(item);
}

} // namespace

MetranFields ViewMetranParams(const DeviceParams& params)
{
    MetranFields fields;
    fields.sensorType = QString::number(params.msenstype);
    fields.oxygen = listItem(params.mox, MetranDestinationChoices().size());
    fields.climate = listItem(params.mcl, MetranClimateChoices().size());
    fields.destination = listItem(params.mdest, MetranExecutionChoices().size());
    fields.accuracy = QString::fromStdString(FixedRight(params.mprecis / 100.0, 2, 3));
    fields.material = QString::number(params.mmat);
    // All 32 characters: the write sends the field whole, so a text shown
    // shorter than it is would lose its end on the next write.
    fields.text = DecodeRegisterText(params.mdat);
    return fields;
}

uint16_t MetranAccuracyFromText(const QString& text)
{
    const Parsed<float> accuracy = ParseFloat(text.toStdString());
    if (accuracy.failed)
        return 0;
    // The product is taken in double: the float 0.29 is 0.28999999..., and its
    // hundredfold must stay below 29 as it always has.
    const double hundredths = std::floor(double(accuracy.value) * 100.0);
    if (!(hundredths >= 0.0 && hundredths <= kMostAccurate))
        return kMostAccurate;
    return static_cast<uint16_t>(hundredths);
}

void GatherMetranParams(const MetranFields& fields, DeviceParams& params)
{
    params.msenstype = static_cast<uint16_t>(decimalInteger(fields.sensorType).value_or(0));
    params.mox = listValue(fields.oxygen);
    params.mcl = listValue(fields.climate);
    params.mdest = listValue(fields.destination);
    params.mprecis = MetranAccuracyFromText(fields.accuracy);
    const int32_t material = decimalInteger(fields.material).value_or(0);
    params.mmat = material >= 0 && material <= kLastMaterialCode ? static_cast<uint16_t>(material)
                                                                 : kLastMaterialCode;
    EncodeRegisterText(fields.text.left(kMetranTextLength), params.mdat);
}

} // namespace kve
