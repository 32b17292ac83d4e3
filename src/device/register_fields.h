// SPDX-License-Identifier: MIT
#pragma once

// Where each field of a register group sits and how it is encoded: one table
// per group, read by the operations to decode an answer and to build a write,
// by kvectl's dump and by the settings profile. A field is named with the
// device's own register name (or the key the files have always used for it).

#include "device/device_params.h"
#include "device/register_encoding.h"
#include "device/registers.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace kve {

enum class FieldKind : uint8_t
{
    Number,        // u16, shown in decimal
    Bits,          // u16 bit set or raw word, shown in hexadecimal
    Pair,          // u32, high word first
    SignedPair,    // i32, high word first
    Real,          // float, order "0 1 2 3", taken bit for bit
    Checked,       // float, order "0 1 2 3", through DecodeFloat (read only)
    MeasuredValue, // float in the block's own byte order, through DecodeFloat (read only)
    Text,          // two Windows-1251 characters a register, the first in the high byte
    AccuracyText,  // two characters a register, the first in the LOW byte (read only)
    WordList,      // one raw word a register, each named by its address
    NumberList,    // one u16 a register, each named by its index
};

// The member of Record that holds a field.
template <class Record>
using FieldMember = std::variant<uint16_t Record::*, uint32_t Record::*, int32_t Record::*, float Record::*,
                                 CheckedFloat Record::*, std::array<uint16_t, 2> Record::*,
                                 std::array<uint16_t, 8> Record::*, std::array<uint16_t, 16> Record::*>;

template <class Record>
struct RegisterField
{
    const char* name;
    uint16_t offset; // registers from the start of its block
    FieldKind kind;
    FieldMember<Record> member;

    // How many registers the field spans.
    uint16_t registers() const
    {
        return std::visit(
            [](auto m) -> uint16_t {
                using T = std::remove_cvref_t<decltype(std::declval<Record&>().*m)>;
                if constexpr (std::is_same_v<T, uint16_t>)
                    return 1;
                else if constexpr ((std::is_same_v<T, uint32_t>) || (std::is_same_v<T, int32_t>)
                                   || (std::is_same_v<T, float>) || (std::is_same_v<T, CheckedFloat>))
                    return 2;
                else
                    return static_cast<uint16_t>(T{}.size());
            },
            member);
    }
};

// A run of registers and the fields of Record in it, in address order. A
// transaction moves the whole block or a window of it.
template <class Record>
struct RegisterBlock
{
    uint16_t start;
    uint16_t count;
    std::span<const RegisterField<Record>> fields;

    bool holds(const RegisterField<Record>& field, uint16_t first, uint16_t words) const
    {
        const unsigned from = start + field.offset;
        return from >= first && from + field.registers() <= unsigned(first) + words;
    }
};

// Stores the fields that lie wholly inside words, which came from registers
// first.. of the block. measuredOrder is the byte order of MeasuredValue fields.
template <class Record>
void DecodeRegisters(const RegisterBlock<Record>& block, uint16_t first, std::span<const uint16_t> words,
                     Record& record, FloatByteOrder measuredOrder = FloatByteOrder::Order0123)
{
    for (const RegisterField<Record>& field : block.fields) {
        if (!block.holds(field, first, static_cast<uint16_t>(words.size())))
            continue;
        const uint16_t* at = words.data() + (block.start + field.offset - first);
        std::visit(
            [&](auto m) {
                auto& value = record.*m;
                using T = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<T, uint16_t>)
                    value = at[0];
                else if constexpr (std::is_same_v<T, uint32_t>)
                    value = AssemblePair(at[0], at[1]);
                else if constexpr (std::is_same_v<T, int32_t>)
                    value = static_cast<int32_t>(AssemblePair(at[0], at[1]));
                else if constexpr (std::is_same_v<T, float>)
                    value = AssembleFloat(at[0], at[1]);
                else if constexpr (std::is_same_v<T, CheckedFloat>)
                    value = DecodeFloat(at[0], at[1],
                                        field.kind == FieldKind::MeasuredValue ? measuredOrder
                                                                               : FloatByteOrder::Order0123);
                else
                    std::copy_n(at, value.size(), value.begin());
            },
            field.member);
    }
}

// Puts the fields that lie wholly inside the registers first.. into words.
template <class Record>
void EncodeRegisters(const RegisterBlock<Record>& block, uint16_t first, std::span<uint16_t> words,
                     const Record& record)
{
    for (const RegisterField<Record>& field : block.fields) {
        if (!block.holds(field, first, static_cast<uint16_t>(words.size())))
            continue;
        uint16_t* at = words.data() + (block.start + field.offset - first);
        std::visit(
            [&](auto m) {
                const auto& value = record.*m;
                using T = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<T, uint16_t>) {
                    at[0] = value;
                } else if constexpr ((std::is_same_v<T, uint32_t>) || (std::is_same_v<T, int32_t>)) {
                    const auto pair = EncodePair(static_cast<uint32_t>(value));
                    std::copy(pair.begin(), pair.end(), at);
                } else if constexpr (std::is_same_v<T, float>) {
                    const auto pair = EncodeFloat(value);
                    std::copy(pair.begin(), pair.end(), at);
                } else if constexpr (std::is_same_v<T, CheckedFloat>) {
                    const auto pair = EncodeFloat(value.value);
                    std::copy(pair.begin(), pair.end(), at);
                } else {
                    std::copy(value.begin(), value.end(), at);
                }
            },
            field.member);
    }
}

// The groups. ExchangeGroup fields exist twice in DeviceParams (as read and
// to write); the operations decode into both and encode the to-write copy.
namespace fields {

extern const RegisterBlock<MeasurementRecord> kMeasurement; // 256 / 768 / 2048, 11 words
extern const RegisterBlock<ProcessingValues> kProcessing;   // 288, 18 words
extern const RegisterBlock<AdcCodes> kAdcCodes;             // 512, 12 words
extern const RegisterBlock<DeviceParams> kLoadErrors;       // 1008, 16 words
extern const RegisterBlock<ExchangeGroup> kIdentityArea;    // 1024..1034: model, serial, versions, date, link
extern const RegisterBlock<DeviceParams> kLinkArea;         // 1032..1036: the words of DeviceParams itself
extern const RegisterBlock<DeviceParams> kUserText;         // 1038, 8 words
extern const RegisterBlock<DeviceParams> kInitMode;         // 1048
extern const RegisterBlock<ExchangeGroup> kReplyDelay;      // 1050
extern const RegisterBlock<DeviceParams> kChecksum;         // 1150, 2 words
extern const RegisterBlock<DeviceParams> kSensorSettings;   // 1280, 27 words
extern const RegisterBlock<DeviceParams> kXEPWR;            // 1285
extern const RegisterBlock<DeviceParams> kXHCHK;            // 1286
extern const RegisterBlock<DeviceParams> kDesignText;       // 1311, 16 words
extern const RegisterBlock<DeviceParams> kAdcSettings;      // 1328, 10 words
extern const RegisterBlock<DeviceParams> kSensorInfo;       // 1505, 5 words
extern const RegisterBlock<DeviceParams> kMetran;           // 1546, 22 words
extern const RegisterBlock<DeviceParams> kUserTrim;         // 1568, 6 words
extern const RegisterBlock<DeviceParams> kDisplayDigits;    // 1574
extern const RegisterBlock<DeviceParams> kUserRegisters;    // 65528, 8 words

// Every block of each record, so a field can be found by its name.
std::span<const RegisterBlock<DeviceParams>* const> DeviceParamsBlocks();
std::span<const RegisterBlock<ExchangeGroup>* const> ExchangeGroupBlocks();

} // namespace fields

// The field of that name in any block of the record; nullptr when none has it.
template <class Record>
const RegisterField<Record>* FindField(std::string_view name)
{
    std::span<const RegisterBlock<Record>* const> blocks;
    if constexpr (std::is_same_v<Record, DeviceParams>)
        blocks = fields::DeviceParamsBlocks();
    else
        blocks = fields::ExchangeGroupBlocks();
    for (const RegisterBlock<Record>* block : blocks)
        for (const RegisterField<Record>& field : block->fields)
            if (name == field.name)
                return &field;
    return nullptr;
}

// The member of a field found by name, of the type the caller holds it as.
template <class T, class Record>
T Record::*MemberNamed(std::string_view name)
{
    const RegisterField<Record>* field = FindField<Record>(name);
    return field ? std::get<T Record::*>(field->member) : nullptr;
}

} // namespace kve
