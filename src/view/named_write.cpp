// SPDX-License-Identifier: MIT
#include "view/named_write.h"

#include "device/operations.h"
#include "view/dump_groups.h"
#include "view/restore_plan.h"

#include <algorithm>

namespace kve {

namespace {

// Reads the groups into image; the first failure's status, or 0.
ExchangeStatus readSections(DeviceContext& device, DeviceImage& image, const std::vector<std::string>& sections,
                            uint16_t& exception)
{
    // Reads the groups in the order SectionsToRead gives, and stops at the first one that fails.
    for (const std::string& section : SectionsToRead(sections)) {
        const ExchangeStatus status = FindDumpGroup(section)->read(device, image, exception);
        // A read can fail with status 0 and a device exception. kDeviceException stands in for it,
        // so the callers' non-zero test still sees the failure.
        if (!readSucceeded(status, exception))
            return status != 0 ? status : kDeviceException;
    }
    return 0;
}

} // namespace

std::vector<std::string> WrittenSections(const std::vector<NamedAssignment>& assignments)
{
    std::vector<std::string> sections;
    // Groups come in DumpGroups order, each once, and only those that some assignment names.
    for (const DumpGroup& group : DumpGroups())
        if (std::any_of(assignments.begin(), assignments.end(),
                        [&](const NamedAssignment& a) { return std::string_view(a.name->section) == group.section; }))
            sections.emplace_back(group.section);
    // EXCHANGE is moved to the end, and the other groups keep their relative order.
    std::stable_partition(sections.begin(), sections.end(), [](const std::string& s) { return s != "EXCHANGE"; });
    return sections;
}

NamedWriteResult WriteNamedSettings(RegisterTransport& transport, Waiter& waiter, const GuardWords& guard,
                                    const std::vector<NamedAssignment>& assignments, bool force,
                                    const NamedWriteHooks& hooks)
{
    NamedWriteResult r;
    const std::vector<std::string> sections = WrittenSections(assignments);

    // The groups as the device holds them: their writes send every value of
    // the group, not only the names given.
    RestorePlan plan;
    plan.sections = sections;
    DeviceContext device{transport, waiter, plan.target.params};
    // A failed first read ends the call before any value is changed or written.
    if (r.status = readSections(device, plan.target, sections, r.exception); r.status != 0) {
        r.end = NamedWriteEnd::ReadFailed;
        return r;
    }
    // Returns a copy of r with the end and the reason set.
    auto refused = [&r](NamedWriteEnd end, const QString& reason) {
        r.end = end;
        r.reason = reason;
        return r;
    };
    // The first setting PutSetting refuses ends the call, and nothing is written.
    for (const NamedAssignment& a : assignments)
        if (const QString reason = PutSetting(*a.name, a.value, plan.target); !reason.isEmpty())
            return refused(NamedWriteEnd::Refused, reason);
    // Group-wide checks run only after every assignment has been applied to the image.
    for (const std::string& section : sections)
        if (const QString reason = SectionWriteRefusal(section, plan.target); !reason.isEmpty())
            return refused(NamedWriteEnd::GroupRefused, reason);
    // The target is recorded before the out-of-reach and identity checks, so the caller sees the
    // intended values even when the call stops there.
    r.target = plan.target;

    // This applies only when EXCHANGE is written and a hook is given; without a hook, a line
    // change is never out of reach.
    const bool outOfReach = plan.writes("EXCHANGE") && hooks.outOfReach
                            && hooks.outOfReach(plan.target.params.exchangeToWrite);
    if (outOfReach && !force) {
        r.end = NamedWriteEnd::OutOfReach;
        return r;
    }

    // The guard is added only now, so the reads above ran without it.
    device.guard = guard;
    const IdentityCheck identity = CheckIdentity(device, r.status, r.exception);
    if (identity == IdentityCheck::NoAnswer) {
        r.end = NamedWriteEnd::NoIdentity;
        return r;
    }
    // Any answer other than a match goes ahead only when forced.
    if (identity != IdentityCheck::Match && !force) {
        r.end = NamedWriteEnd::NotConfirmed;
        return r;
    }

    // Without a followDevice hook, the callback reports true.
    const RestoreRun written = WriteRestorePlan(
        device, plan, [&] { return hooks.followDevice ? hooks.followDevice(plan.target) : true; });
    r.written = written.written;
    r.status = written.status;
    r.exception = written.exception;
    r.failedSection = written.failedSection;
    if (written.lostDevice) {
        r.end = NamedWriteEnd::LostDevice;
        return r;
    }
    if (!writeSucceeded(written.status, written.exception)) {
        r.end = NamedWriteEnd::WriteFailed;
        return r;
    }
    // After a forced out-of-reach write, the PC cannot reach the device at its new line, so
    // nothing is read back.
    if (outOfReach) {
        r.end = NamedWriteEnd::NotReadBack;
        return r;
    }

    // Read back from the device, at its new link if it moved.
    DeviceContext again{transport, waiter, r.after.params, guard};
    if (r.status = readSections(again, r.after, sections, r.exception); r.status != 0) {
        r.end = NamedWriteEnd::ReadBackFailed;
        return r;
    }
    // Each named setting is compared as text, wanted against held. Differences are listed, but the
    // end is still Done.
    for (const NamedAssignment& a : assignments) {
        const std::string wanted = SettingValueLine(ReadSetting(*a.name, plan.target));
        const std::string held = SettingValueLine(ReadSetting(*a.name, r.after));
        if (wanted != held)
            r.differences.push_back({a.name, wanted, held});
    }
    r.end = NamedWriteEnd::Done;
    return r;
}

} // namespace kve
