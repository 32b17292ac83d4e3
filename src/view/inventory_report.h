// SPDX-License-Identifier: MIT
#pragma once

// An inventory on disk: a new folder per run, a dump per device in the dump
// format (so kvectl diff and restore take it), and the reports for people and
// programs: inventory.csv (spreadsheets), inventory.json (the schema is
// docs/schema/inventory.schema.json) and inventory.html (one file, prints on A4).

#include "files/settings_file.h"
#include "view/gathered.h"
#include "view/inventory.h"
#include "view/inventory_compare.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <string>
#include <vector>

namespace kve {

// The dump's file name of each device, in the inventory's order: its serial
// number ("70001.txt"), a device without one by its address
// ("address_5.txt"), a name taken twice with the address added
// ("70001_address_7.txt"); empty for a device with nothing read.
std::vector<std::string> InventoryDumpFiles(const Inventory& inventory);

// UTF-8 with a byte-order mark (so a spreadsheet takes the Cyrillic as it is),
// ";" between fields (the list separator of a Russian spreadsheet, where ","
// is the decimal comma), every field quoted, CR LF: the header as name;value
// rows, an empty row, then a row per device.
QByteArray InventoryCsv(const Inventory& inventory, const std::vector<std::string>& dumpFiles);
QByteArray InventoryJson(const Inventory& inventory, const std::vector<std::string>& dumpFiles,
                         const InventoryChanges& changes);
// Every text from a device is escaped: a user text cannot add markup.
QByteArray InventoryHtml(const Inventory& inventory, const std::vector<std::string>& dumpFiles,
                         const InventoryChanges& changes);

// Makes dir (when missing) and in it a new folder named by the time,
// "2025-01-31_140509", or with "_2", "_3" … when that name is taken: an
// earlier inventory is never written into. The folder's path, or the reason.
Gathered<QString> MakeInventoryFolder(const QString& dir, const QDateTime& when);

// Writes the dumps and the three reports into folder, each as a whole file;
// the Russian message of every file that could not be written.
std::vector<QString> SaveInventory(const QString& folder, const Inventory& inventory, const InventoryChanges& changes);

} // namespace kve
