// SPDX-License-Identifier: MIT
#include "device/guard_words.h"

namespace kve {

namespace {

uint16_t readWord(const SettingsFile& file, const char* key, uint16_t defaultValue)
{
    // readInteger falls back to defaultValue; the cast keeps the low 16 bits, so 0x1A55A becomes
    // 0xA55A.
    return static_cast<uint16_t>(
        file.readInteger(QString::fromLatin1(kGuardSection), QString::fromLatin1(key), defaultValue));
}

} // namespace

FileResult LoadGuardWords(GuardWords& guard, const QString& path)
{
    SettingsFile file(path);
    // All four keys are read before anything is written, so guard is filled even if the commit
    // below fails.
    guard.designator[0] = readWord(file, kGuardKeyDesignator1, kDefaultGuard.designator[0]);
    guard.designator[1] = readWord(file, kGuardKeyDesignator2, kDefaultGuard.designator[1]);
    guard.unlockWord = readWord(file, kGuardKeyUnlock, kDefaultGuard.unlockWord);
    guard.identity3 = readWord(file, kGuardKeyIdentity3, kDefaultGuard.identity3);

    // The four writes share one batch and its commit result is the function's result; writing the
    // defaults back is what adds missing keys to the file.
    SettingsBatch batch(file);
    const QString section = QString::fromLatin1(kGuardSection);
    file.writeInteger(section, QString::fromLatin1(kGuardKeyDesignator1), guard.designator[0]);
    file.writeInteger(section, QString::fromLatin1(kGuardKeyDesignator2), guard.designator[1]);
    file.writeInteger(section, QString::fromLatin1(kGuardKeyUnlock), guard.unlockWord);
    file.writeInteger(section, QString::fromLatin1(kGuardKeyIdentity3), guard.identity3);
    return batch.commit();
}

std::array<uint16_t, 3> ExpectedIdentity(const GuardWords& guard)
{
    return {guard.designator[0], guard.designator[1], guard.identity3};
}

} // namespace kve
