// SPDX-License-Identifier: MIT
#pragma once

#include "files/settings_file.h"
#include "link/link_codes.h"

#include <QString>

#include <array>
#include <cstdint>

namespace kve {

// Read time-outs per baud rate from to.dat, in milliseconds. Slots 0..7 are
// 1200 .. 115200 (baud-rate indices 3..10), slot 8 is the "DF" pair used for
// any other index.
struct TimeoutTable
{
    static constexpr size_t kSlots = 9;
    std::array<uint16_t, kSlots> perByte{192, 96, 48, 24, 24, 24, 24, 24, 192};  // RTTM…
    std::array<uint16_t, kSlots> interval{192, 96, 48, 24, 24, 24, 24, 24, 192}; // RIT…
};

// How the tool reaches the transmitter. All numbers are kept 16-bit unsigned,
// as the files hold them (a negative number in a file wraps around).
struct LinkSettings
{
    uint16_t portNumber = 1;              // PortName
    uint16_t baudIndex = kBaudIndex19200; // BaudIndex
    uint16_t parity = kParityNone;        // ParityCode
    uint16_t dataBits = 8;                // never changed
    uint16_t stopBits = 1;                // never changed
    uint16_t netAddress = 1;              // 0..255; kUncheckedAddress skips all validation
    uint16_t replyDelay = 0;              // mirror of the device register DELY
    uint16_t timeOut = 2000;              // total read time-out constant, ms
    uint16_t timeGapDev = 0;              // mirror of the device register TimeGapDev
    uint16_t timeGapPrg = 0;              // extra ms allowed between bytes on this side
    uint16_t attempts = 2;                // Reask_val: total attempts per transaction
    uint16_t retryMask = 127;             // read_hold_reg_err_msk
    uint16_t useLogFile = 0;              // exchange log written only while this is 1
    QString logFileName = QStringLiteral("COM.txt");
    TimeoutTable timeouts;

    bool loggingOn() const { return useLogFile == 1; }
};

inline constexpr const char* kDevFileName = "dev.dat";
inline constexpr const char* kTimeoutFileName = "to.dat";

// Baud rate of a baud-rate index (110 … 115200); 19200 for any other.
uint32_t baudRateOfIndex(uint16_t baudIndex);
// The slot of TimeoutTable for a baud-rate index.
size_t timeoutSlotOfIndex(uint16_t baudIndex);

// "Settings" text of dev.dat: the last rate found wins, then N, E, O in that
// order; unknown rate gives 19200, no letter gives no parity.
void parseLineSettings(QStringView text, uint16_t& baudIndex, uint16_t& parity);
// As written on save: "9600,O,8,2".
QString composeLineSettings(uint16_t baudIndex, uint16_t parity);

// Reads dev.dat (created with its first values when missing), normalises each
// key and writes every key back in one atomic commit. A failed write leaves
// the settings loaded and returns the failure. A LogFileName that is not a
// plain name in the working folder becomes "COM.txt", and refusedLogName
// (when given) gets the message that says so.
FileResult LoadLinkSettings(LinkSettings& settings, const QString& path = QString::fromLatin1(kDevFileName),
                            QString* refusedLogName = nullptr);
// Reads to.dat the same way.
FileResult LoadTimeoutTable(LinkSettings& settings, const QString& path = QString::fromLatin1(kTimeoutFileName));
// Writes the link back into dev.dat (read_hold_reg_err_msk keeps what the file holds).
FileResult SaveLinkSettings(const LinkSettings& settings, const QString& path = QString::fromLatin1(kDevFileName));

} // namespace kve
