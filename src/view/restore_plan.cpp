// SPDX-License-Identifier: MIT
#include "view/restore_plan.h"

#include "device/unlocked_writes.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <map>

namespace kve {

// The device's serial comes from DumpSerial. The saved one comes from the first of two places
// whose text parses as an unsigned number, so an unparsable SERIAL_AND_DATE value falls through to
// the DUMP header instead of ending the search.
SerialCheck CheckSerial(const DeviceDump& device, const SavedDump& saved)
{
    SerialCheck check{std::nullopt, DumpSerial(device)};
    for (const auto& [section, key] :
         {std::pair<const char*, const char*>{"SERIAL_AND_DATE", "fack_num_new"}, {"DUMP", "serial"}}) {
        if (const std::string* text = saved.value(section, key)) {
            if (const auto number = unsignedText(*text, 0xFFFFFFFFu)) {
                check.saved = uint32_t(*number);
                // Stops at the first parse that works, so SERIAL_AND_DATE wins when both hold a
                // number.
                break;
            }
        }
    }
    return check;
}

// Picks one of four texts by which numbers are known; each branch dereferences only a serial it
// has just seen present. The last text assumes both are known and differ, as PlanRestore calls
// this only when same() is false.
QString SerialMismatchText(const SerialCheck& check)
{
    const auto number = [](const std::optional<uint32_t>& serial) { return QString::number(*serial); };
    if (!check.saved && !check.device)
        return QCoreApplication::translate(
            "kve::RestorePlan", "Заводского номера датчика нет ни в файле, ни в ответе прибора: не видно, с этого ли "
                                "датчика сохранена конфигурация.");
    if (!check.saved)
        return QCoreApplication::translate(
                   "kve::RestorePlan", "В файле нет заводского номера датчика, с которого сохранена конфигурация; у "
                                       "подключённого датчика номер %1.")
            .arg(number(check.device));
    if (!check.device)
        return QCoreApplication::translate(
                   "kve::RestorePlan", "Конфигурация сохранена с датчика с заводским номером %1, а номер подключённого "
                                       "датчика не прочитан.")
            .arg(number(check.saved));
    return QCoreApplication::translate(
               "kve::RestorePlan",
               "Конфигурация сохранена с датчика с заводским номером %1, а подключён датчик с номером %2.")
        .arg(number(check.saved), number(check.device));
}

// Keeps DumpGroups' order and each group that has a restore function. Link groups are dropped
// unless scope.link, and calibration groups are dropped when scope.clone; e.g. {link=false,
// clone=true} leaves out both kinds.
std::vector<std::string> RestoredSections(RestoreScope scope)
{
    std::vector<std::string> names;
    for (const DumpGroup& group : DumpGroups())
        if (group.restore && (!group.link || scope.link) && (!group.calibration || !scope.clone))
            names.emplace_back(group.section);
    return names;
}

namespace {

// The keys of section whose values differ between from and to.
void differences(const std::string& section, const DumpLines& from, const DumpLines& to,
                 std::vector<DumpDifference>& out)
{
    // Walks `to`, not `from`, so a key found only in `from` is never reported. Each entry holds
    // to's value as saved and from's value as device, with "<нет>" when `from` lacks the key. The
    // search is linear, so the cost grows with the product of the two sizes.
    for (const auto& [key, value] : to) {
        const auto other = std::find_if(from.begin(), from.end(), [&](const auto& line) { return line.first == key; });
        if (other == from.end() || other->second != value)
            out.push_back({section, key, value, other == from.end() ? std::string("<нет>") : other->second});
    }
}

const std::string* lineValue(const DumpLines& lines, const std::string& key)
{
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const auto& line) { return line.first == key; });
    return found == lines.end() ? nullptr : &found->second;
}

// The values of a saved section that the restore leaves alone, where they
// differ from what the device holds now and from what it will hold after the
// restore (so a rate text left beside a changed rate code is not named).
void skippedValues(const std::string& section, const std::map<std::string, std::string>& values, const SavedKeys* used,
                   const DumpLines* now, const DumpLines* after, SkipReason reason, std::vector<SkippedValue>& out)
{
    // Skips keys the restore consumed and the error marker. A key found in neither now nor after
    // is listed as Unknown, whatever reason the caller passed.
    for (const auto& [key, value] : values) {
        if ((used && used->used(key)) || key == "error")
            continue;
        const std::string* current = now ? lineValue(*now, key) : nullptr;
        const std::string* planned = after ? lineValue(*after, key) : nullptr;
        if ((current && *current == value) || (planned && *planned == value))
            continue;
        out.push_back({{section, key, value, current ? *current : std::string("<нет>")},
                       current || planned ? reason : SkipReason::Unknown});
    }
}

} // namespace

// Makes three passes over the same section list. The first puts each saved section into a copy of
// the device image; the second compares what each section would print against what the device
// holds; the last lists the file's values that nothing writes. Every refusal returns before any
// change list is built.
Gathered<RestorePlan> PlanRestore(const DeviceDump& device, const SavedDump& saved, RestoreScope scope)
{
    // The polynomial and the trim of one sensor are worthless, or worse, on
    // another: only a clone, which leaves them out, crosses sensors.
    if (const SerialCheck serial = CheckSerial(device, saved); !serial.same() && !scope.clone)
        return Gathered<RestorePlan>::failure(SerialMismatchText(serial));
    // The target starts as the device's own image, so any value no group restores keeps what the
    // device holds.
    RestorePlan plan{device.image, {}, {}, {}};
    const std::vector<std::string> restored = RestoredSections(scope);
    std::map<std::string, SavedKeys> used;
    for (const std::string& name : restored) {
        const DumpGroup& group = *FindDumpGroup(name);
        const QString section = QString::fromStdString(name);
        const DumpSection* current = device.section(name);
        // The first section that was not read from the device, is missing from the file, or was
        // saved with an error refuses the whole plan.
        if (!current || !current->read)
            return Gathered<RestorePlan>::failure(
                QCoreApplication::translate("kve::RestorePlan", "[%1]: не прочитан из прибора").arg(section));
        const auto found = saved.sections.find(name);
        if (found == saved.sections.end())
            return Gathered<RestorePlan>::failure(
                QCoreApplication::translate("kve::RestorePlan", "[%1]: раздела нет в файле").arg(section));
        if (const auto error = found->second.find("error"); error != found->second.end())
            return Gathered<RestorePlan>::failure(
                QCoreApplication::translate("kve::RestorePlan", "[%1]: при сохранении не прочитан (%2)")
                    .arg(section, QString::fromStdString(error->second)));
        // Kept past this loop so the second pass can tell which saved keys the restore consumed.
        const SavedKeys& keys = used.emplace(name, SavedKeys(found->second)).first->second;
        // An empty string from the group means success; any other text refuses the plan, prefixed
        // with the section name.
        if (const std::string error = group.restore(keys, plan.target); !error.empty())
            return Gathered<RestorePlan>::failure(
                QStringLiteral("[%1] %2").arg(section, QString::fromStdString(error)));
    }
    // The link is read back into the current copy, so it prints as it will be.
    ExchangeGroup& link = plan.target.params.exchange;
    // The restore leaves the link it read in exchangeToWrite, and only these four fields move
    // across, only with scope.link. exchangeToWrite is then replaced by exchange as a whole, so
    // without scope.link the device's current link values are what gets written.
    const ExchangeGroup& restoredLink = plan.target.params.exchangeToWrite;
    if (scope.link) {
        link.Net_num_new = restoredLink.Net_num_new;
        link.ser_spd_new = restoredLink.ser_spd_new;
        link.ser_parity_new = restoredLink.ser_parity_new;
        link.DELY = restoredLink.DELY;
    }
    plan.target.params.exchangeToWrite = link;

    bool linkChanged = false;
    for (const std::string& name : restored) {
        const DumpGroup& group = *FindDumpGroup(name);
        const DumpLines& now = device.section(name)->lines;
        const DumpLines after = PrintedSection(group, plan.target);
        // Both at() lookups hold: every restored name passed the file check and got a SavedKeys
        // entry in the first pass.
        skippedValues(name, saved.sections.at(name), &used.at(name), &now, &after, SkipReason::NotWritable,
                      plan.skipped);
        const size_t before = plan.changes.size();
        differences(name, now, after, plan.changes);
        // A section whose printed form matches the device's is not written at all.
        if (plan.changes.size() == before)
            continue;
        if (group.link)
            linkChanged = true;
        else
            plan.sections.push_back(name);
    }
    // One operation writes the byte order and the link; it goes last, as the
    // device answers at the new link from then on.
    if (linkChanged)
        plan.sections.emplace_back("EXCHANGE");

    // What the file holds beyond the sections written: the device's other
    // groups in their order, then sections no dump has.
    for (const DumpGroup& group : DumpGroups()) {
        // Only groups outside the restore are taken here, and only if the device read them and the
        // file holds them; live sections are left out.
        const auto found = saved.sections.find(group.section);
        const DumpSection* current = device.section(group.section);
        if (found == saved.sections.end() || IsLiveSection(group.section) || !current || !current->read
            || std::find(restored.begin(), restored.end(), group.section) != restored.end())
            continue;
        // E.g. under a clone a calibration group reports Calibration, an unrestored link group
        // reports LinkNotAsked, and any other group reports NeverRestored.
        const SkipReason reason = group.calibration && scope.clone ? SkipReason::Calibration
                                  : group.link                     ? SkipReason::LinkNotAsked
                                                                   : SkipReason::NeverRestored;
        skippedValues(group.section, found->second, nullptr, &current->lines, nullptr, reason, plan.skipped);
    }
    // Sections no group knows, except the DUMP header, are listed key by key; with no device lines
    // to compare against, every value but the error marker is listed.
    for (const auto& [name, values] : saved.sections)
        if (name != "DUMP" && !FindDumpGroup(name))
            skippedValues(name, values, nullptr, nullptr, nullptr, SkipReason::Unknown, plan.skipped);
    return {std::move(plan), {}};
}

// Stops at the first failed section, recording it, and still locks afterwards. A link that cannot
// be followed after EXCHANGE returns at once without lock(), leaving status and exception at 0.
RestoreRun WriteRestorePlan(DeviceContext& device, RestorePlan& plan, const std::function<bool()>& followLink)
{
    RestoreRun run;
    UnlockedWrites writes(device);
    for (const std::string& section : plan.sections) {
        const DumpGroup* group = FindDumpGroup(section);
        if (!writes.run(
                [&](DeviceContext& d, uint16_t& exception) { return group->write(d, plan.target, exception); })) {
            run.failedSection = section;
            break;
        }
        run.written.push_back(section);
        if (section == "EXCHANGE" && !followLink()) {
            // The lock could not reach the device either.
            run.lostDevice = true;
            return run;
        }
    }
    writes.lock();
    run.status = writes.status();
    run.exception = writes.exception();
    return run;
}

std::vector<DumpDifference> RemainingDifferences(const RestorePlan& plan, const DeviceDump& after)
{
    std::vector<DumpDifference> remaining;
    std::vector<std::string> sections = plan.sections;
    // EXCHANGE is checked together with FLOAT_TYPE, since the byte order goes out in the same
    // write.
    if (std::find(sections.begin(), sections.end(), "EXCHANGE") != sections.end())
        sections.emplace_back("FLOAT_TYPE");
    for (const std::string& name : sections) {
        const DumpSection* read = after.section(name);
        // A section that was not read back is compared against nothing, so each of its planned
        // keys is listed with "<нет>" as the device value.
        differences(name, read && read->read ? read->lines : DumpLines{},
                    PrintedSection(*FindDumpGroup(name), plan.target), remaining);
    }
    return remaining;
}

// Walks the device's sections and keys, so sections or keys found only in the saved dump never
// appear. A device key missing from the file shows "<нет>" as its saved value.
std::vector<DumpDifference> CompareDump(const SavedDump& saved, const DeviceDump& device,
                                        const std::vector<std::string>& sections)
{
    std::vector<DumpDifference> differences;
    for (const DumpSection& section : device.sections) {
        // An empty list selects every section but the live ones; otherwise only the names given
        // are compared.
        const bool wanted = sections.empty()
                                ? !IsLiveSection(section.name)
                                : std::find(sections.begin(), sections.end(), section.name) != sections.end();
        if (!wanted)
            continue;
        for (const auto& [key, value] : section.lines) {
            const std::string* other = saved.value(section.name, key);
            if (!other || *other != value)
                differences.push_back({section.name, key, other ? *other : std::string("<нет>"), value});
        }
    }
    return differences;
}

} // namespace kve
