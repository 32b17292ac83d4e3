// SPDX-License-Identifier: MIT
#include "view/metran_view.h"

#include "device/register_text.h"
#include "view/choice_lists.h"
#include "view/numeric.h"

#include <QCoreApplication>
#include <cmath>
#include <optional>

namespace kve {
namespace {

constexpr uint32_t kMaxSensorType = 0xFFFF;

Parsed<uint32_t> sensorTypeOf(const QString& text)
{
    return ParseFieldUnsigned(text.toStdString(), kMaxSensorType);
}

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

// The accuracy in hundredths of a percent, before it is limited; nothing
// without a number. Rounded to the nearest: the float of a shown 0.29 lies
// just below it, and rounding down would store 28 and drift lower at every
// show and gather.
std::optional<double> hundredthsOf(const QString& text)
{
    // The field is in percent, and a "%" typed after the number says no more.
    QString number = text.trimmed();
    if (number.endsWith(u'%'))
        number.chop(1);
    const Parsed<float> accuracy = ParseFieldFloat(number.toStdString());
    if (accuracy.failed)
        return std::nullopt;
    return std::round(double(accuracy.value) * 100.0);
}

bool accuracyFits(double hundredths)
{
    return hundredths >= 0.0 && hundredths <= kMostAccurate;
}

bool materialFits(int32_t material)
{
    return material >= 0 && material <= kLastMaterialCode;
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
    const std::optional<double> hundredths = hundredthsOf(text);
    if (!hundredths)
        return 0;
    return accuracyFits(*hundredths) ? static_cast<uint16_t>(*hundredths) : kMostAccurate;
}

Gathered<QStringList> CheckMetranFields(const MetranFields& fields)
{
    using Result = Gathered<QStringList>;
    if (sensorTypeOf(fields.sensorType).failed)
        return Result::failure(QCoreApplication::translate(
            "kve::MetranView", "Исполнение по типу сенсора не получается представить целым числом от 0 до 65535."));
    const std::optional<double> hundredths = hundredthsOf(fields.accuracy);
    if (!hundredths)
        return Result::failure(QCoreApplication::translate(
            "kve::MetranView", "Точность не удается представить числом. Проверьте поле ввода."));
    const std::optional<int32_t> material = decimalInteger(fields.material);
    if (!material)
        return Result::failure(
            QCoreApplication::translate("kve::MetranView", "Код материала не получается представить целым числом."));
    QStringList warnings;
    if (!accuracyFits(*hundredths))
        warnings << QCoreApplication::translate("kve::MetranView",
                                                "Точность вне диапазона от 0 до 2.55 % будет записана как 2.55 %.");
    if (!materialFits(*material))
        warnings << QCoreApplication::translate("kve::MetranView",
                                                "Код материала вне диапазона от 0 до 127 будет записан как 127.");
    return {warnings, {}};
}

void ParseMetranFields(const MetranFields& fields, DeviceParams& params)
{
    params.msenstype = static_cast<uint16_t>(sensorTypeOf(fields.sensorType).value);
    params.mox = listValue(fields.oxygen);
    params.mcl = listValue(fields.climate);
    params.mdest = listValue(fields.destination);
    params.mprecis = MetranAccuracyFromText(fields.accuracy);
    const int32_t material = decimalInteger(fields.material).value_or(0);
    params.mmat = materialFits(material) ? static_cast<uint16_t>(material) : kLastMaterialCode;
    EncodeRegisterText(fields.text.left(kMetranTextLength), params.mdat);
}

} // namespace kve
