// SPDX-License-Identifier: MIT
#pragma once

// One section of a dump as key=value lines: each register field written in
// the form of its kind, and read back from a saved dump for a restore.

#include "device/register_fields.h"
#include "device/register_text.h"
#include "view/numeric.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kve {

using DumpLines = std::vector<std::pair<std::string, std::string>>;

// ---- Writing values ---------------------------------------------------------

// The key=value lines of one section, in the order they are written.
class SectionWriter
{
public:
    // Called after each field with its name, to add what is derived from it.
    using After = std::function<void(std::string_view name, SectionWriter&)>;

    void add(const std::string& key, std::string value) { m_lines.emplace_back(key, std::move(value)); }
    void number(const std::string& key, uint32_t value) { add(key, FormatUnsigned(value)); }
    void signedNumber(const std::string& key, int32_t value)
    {
        add(key, value < 0 ? "-" + FormatUnsigned(uint32_t(-int64_t(value))) : FormatUnsigned(uint32_t(value)));
    }
    // Bit sets and raw words: hexadecimal, as the settings files read it back.
    void word(const std::string& key, uint16_t value) { add(key, "0x" + FormatHex4(value)); }
    // Bit for bit: the shortest text that reads back to the same float.
    void real(const std::string& key, float value) { add(key, FormatGeneral(value)); }
    void checked(const std::string& key, const CheckedFloat& value)
    {
        add(key, value.bad ? std::string("bad") : FormatGeneral(value.value));
    }
    // A value is one line: a character below the blank (a stray CR or LF in a
    // device text) would cut it, so it becomes a blank. The device pads its
    // texts with blanks, which a settings file drops when it reads the value
    // anyway; they go here too, so a diff shows no invisible ends.
    void text(const std::string& key, const QString& value);
    void words(const std::string& prefix, std::span<const uint16_t> values, unsigned firstAddress)
    {
        for (size_t i = 0; i < values.size(); ++i)
            word(prefix + FormatUnsigned(unsigned(firstAddress + i)), values[i]);
    }

    // The fields of record in the registers first..first+count-1 of block, in
    // their table's order, each written in the form of its kind.
    template <class Record>
    void fields(const RegisterBlock<Record>& block, uint16_t first, uint16_t count, const Record& record,
                const After& after = {})
    {
        for (const RegisterField<Record>& field : block.fields) {
            if (!block.holds(field, first, count))
                continue;
            std::visit([&](auto member) { put(field, block.start + field.offset, record.*member); }, field.member);
            if (after)
                after(field.name, *this);
        }
    }
    template <class Record>
    void fields(const RegisterBlock<Record>& block, const Record& record, const After& after = {})
    {
        fields(block, block.start, block.count, record, after);
    }

    DumpLines take() { return std::move(m_lines); }

private:
    template <class Record, class T>
    void put(const RegisterField<Record>& field, unsigned address, const T& value)
    {
        const std::string key = field.name;
        if constexpr (std::is_same_v<T, uint16_t>) {
            field.kind == FieldKind::Bits ? word(key, value) : number(key, value);
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            number(key, value);
        } else if constexpr (std::is_same_v<T, int32_t>) {
            signedNumber(key, value);
        } else if constexpr (std::is_same_v<T, float>) {
            real(key, value);
        } else if constexpr (std::is_same_v<T, CheckedFloat>) {
            checked(key, value);
        } else {
            switch (field.kind) {
            case FieldKind::Text:
                text(key, DecodeRegisterText(value));
                break;
            case FieldKind::AccuracyText:
                text(key, DecodeAccuracyClass({value[0], value[1]}));
                break;
            case FieldKind::NumberList:
                for (size_t i = 0; i < value.size(); ++i)
                    number(key + FormatUnsigned(unsigned(i)), value[i]);
                break;
            default:
                words(key, value, address);
                break;
            }
        }
    }

    DumpLines m_lines;
};
// ---- Reading values back ------------------------------------------------------

// A decimal or "0x" hexadecimal number up to max, the whole text.
std::optional<uint64_t> unsignedText(const std::string& text, uint64_t max);

// One section of a saved dump as a restore reads it. Every key looked up is
// noted, so the keys of the file that the restore never uses can be named.
class SavedKeys
{
public:
    explicit SavedKeys(const std::map<std::string, std::string>& values) : m_values(values) {}

    const std::string* find(const std::string& key) const
    {
        m_used.insert(key);
        const auto found = m_values.find(key);
        return found == m_values.end() ? nullptr : &found->second;
    }
    bool used(const std::string& key) const { return m_used.count(key) != 0; }

private:
    const std::map<std::string, std::string>& m_values;
    mutable std::set<std::string> m_used;
};

// A float of a saved dump, as it will be sent; the reason when it cannot be.
std::string floatValue(const std::string& key, const std::string& text, float& value);

// Reads one field of a saved section into value; the reason when it cannot.
class SectionReader
{
public:
    explicit SectionReader(const SavedKeys& section) : m_section(section) {}

    template <class Record>
    std::string fields(const RegisterBlock<Record>& block, uint16_t first, uint16_t count, Record& record)
    {
        for (const RegisterField<Record>& field : block.fields) {
            if (!block.holds(field, first, count))
                continue;
            const std::string error = std::visit(
                [&](auto member) { return take(field, block.start + field.offset, record.*member); }, field.member);
            if (!error.empty())
                return error;
        }
        return {};
    }
    template <class Record>
    std::string fields(const RegisterBlock<Record>& block, Record& record)
    {
        return fields(block, block.start, block.count, record);
    }

private:
    // The value of key, or the reason it is missing.
    const std::string* find(const std::string& key, std::string& error) const;
    std::string number(const std::string& key, uint64_t max, uint64_t& value) const;
    std::string signedNumber(const std::string& key, int32_t& value) const;
    std::string real(const std::string& key, float& value) const;
    // A device text, two characters a register.
    std::string text(const std::string& key, std::span<uint16_t> words) const;
    // key0, key1, ... (numbers) or key<address>, ... (words).
    std::string list(const std::string& key, unsigned firstSuffix, std::span<uint16_t> values) const;

    template <class Record, class T>
    std::string take(const RegisterField<Record>& field, unsigned address, T& value) const
    {
        const std::string key = field.name;
        if constexpr (std::is_same_v<T, uint16_t> || std::is_same_v<T, uint32_t>) {
            uint64_t v = 0;
            std::string error = number(key, std::numeric_limits<T>::max(), v);
            value = T(v);
            return error;
        } else if constexpr (std::is_same_v<T, int32_t>) {
            return signedNumber(key, value);
        } else if constexpr (std::is_same_v<T, float>) {
            return real(key, value);
        } else if constexpr (std::is_same_v<T, CheckedFloat>) {
            return key + ": только для чтения";
        } else {
            switch (field.kind) {
            case FieldKind::Text:
                return text(key, value);
            case FieldKind::NumberList:
                return list(key, 0, value);
            case FieldKind::WordList:
                return list(key, address, value);
            default:
                return key + ": только для чтения";
            }
        }
    }

    const SavedKeys& m_section;
};

} // namespace kve
