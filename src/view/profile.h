// SPDX-License-Identifier: MIT
#pragma once

// The settings profile: the working values of every page kept between runs
// ("recent.prf", or any ".prf" the user picks), and the design lists of
// "konstr_type.dat". Most values are register mirrors in DeviceParams; the
// rest are the program's own settings, held here.

#include "device/device_params.h"
#include "files/settings_file.h"
#include "view/bus_search.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>

namespace kve {

inline const QString kRecentProfile = QStringLiteral("recent.prf");
inline const QString kDesignListsFile = QStringLiteral("konstr_type.dat");
// What the profile dialogs offer: profiles first, any file still reachable.
inline QString ProfileFileFilter()
{
    return QCoreApplication::translate("kve::Profile", "Профили настроек (*.prf);;Все файлы (*)");
}

// The bus search's choices, as the search page shows them (1 chosen, 0 not).
struct SearchChoices
{
    std::array<uint16_t, 8> rates{0, 0, 0, 0, 1, 1, 1, 1}; // 1200 … 115200
    uint16_t firstAddress = 1;
    uint16_t lastAddress = 5;
    uint16_t parityNone = 0;
    uint16_t parityOdd = 0;
    uint16_t parityEven = 1;
};

// A key a page keeps in the profile beyond those every profile has always
// had. The page's own view declares its table; the page hands it to the
// window, which loads and saves it with the rest. Its value is held as the
// file's text, under "SECTION/key", and the page reads and writes that text.
struct PageProfileKey
{
    const char* section;
    const char* key;
    const char* missing; // what a file without the key reads as
};

// What the profile holds besides the register mirrors. Integers are 16-bit
// unsigned as the file holds them: -1 in a file is 65535.
struct ProfileValues
{
    uint16_t activePageIndex = 0;
    uint16_t txInterval = 10; // kept and written back, nothing uses it
    uint16_t zeroCount = 32;  // readings the zero adjustment averages
    uint16_t spanCount = 32;  // readings the span adjustment averages
    float zeroTarget = 0.0f;  // in the chosen unit
    float spanTarget = 250.0f;
    uint16_t designTypeIndex = 0; // of the design-type list
    uint16_t designPressureIndex = 0;
    uint16_t designCaseIndex = 0;
    uint16_t designUnitIndex = 0;
    SearchChoices search;
    uint16_t longSerial = 1; // the exchange page's long serial view
    QString measurementLogName = QStringLiteral("izm.txt");
    QString processingLogName = QStringLiteral("all_izm.txt");
    QString adcLogName = QStringLiteral("adc.txt");
    uint16_t measurementLog = 1;
    uint16_t processingLog = 1;
    uint16_t adcLog = 1;
    std::array<uint16_t, 8> spareUserWords{}; // reg_0..reg_7: read and saved, no other use
    bool fastSearch = false;                  // the bus search's fast mode
    std::map<QString, QString> pageKeys;      // the pages' own keys: "SECTION/key" → text
};

// The name a page's key is held under in ProfileValues::pageKeys.
QString PageKeyName(const PageProfileKey& key);

// The design lists of "konstr_type.dat": every entry from 0 to the list's last index.
struct DesignLists
{
    QStringList types;
    QStringList pressures;
    QStringList cases;
    QStringList units;
};

// What the load asks of the window.
struct ProfileWindow
{
    // Makes the page with that index active; gives the index then active
    // (-1 when the index names no page).
    std::function<int(int pageIndex)> selectPage;
    // Hears of each log name refused (a path instead of a plain file name in
    // the working folder); the default name is held instead.
    std::function<void(const QString& message)> notice = {};
};

// Loads the profile (any path), creating it with its created values first when
// it does not exist, and writes back every key it reads, in the form and order
// the file has always had; then the design lists of "konstr_type.dat" and the
// polynomial "poly_res.pol", both in the working folder. Values read are taken
// even when the file cannot be written back; the first failure is returned.
// The pages' own keys are read only, after the others, as the program's own
// fast-search key is: a profile from elsewhere loads unchanged.
FileResult LoadProfile(const QString& path, DeviceParams& params, ProfileValues& values, DesignLists& design,
                       const ProfileWindow& window, std::span<const PageProfileKey> pageKeys = {});

// Writes every key (giving the owner write permission back first, so a
// read-only file is saved too), then "poly_res.pol". activePage is the active
// page's index, visibleTab its position among the shown tabs.
FileResult SaveProfile(const QString& path, const DeviceParams& params, const ProfileValues& values, int activePage,
                       int visibleTab, std::span<const PageProfileKey> pageKeys = {});

// The search page's settings and the profile's "Seach" keys: any value but 0
// chooses, and the addresses pass as they stand (the page shows only those
// it lists).
SearchSettings SearchSettingsFromChoices(const SearchChoices& choices);
SearchChoices SearchChoicesFromSettings(const SearchSettings& settings);

// The name a profile saved from the menu gets: ".prf" appended when no file of
// that name exists, unless the name already ends in it.
QString ProfileSaveName(const QString& chosen);

} // namespace kve
