// SPDX-License-Identifier: MIT
#pragma once

// The numbers Modbus RTU fixes, named once for the master and whoever builds
// or checks its frames.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace kve::modbus {

inline constexpr uint8_t kReadHoldingRegisters = 3;
inline constexpr uint8_t kWriteMultipleRegisters = 16;

// A device that refuses a request answers with the request's function code
// with this bit set, then the exception code.
inline constexpr uint8_t kExceptionBit = 0x80;
// Address, function | kExceptionBit, exception code, CRC low, CRC high.
inline constexpr size_t kExceptionFrameLength = 5;

// What a gateway answers for the device behind it: it has no way to the
// unit asked (not configured, or its line busy), or the device there did not
// answer within the gateway's own time-out.
inline constexpr uint16_t kGatewayPathUnavailable = 0x0A;
inline constexpr uint16_t kGatewayTargetFailed = 0x0B;

// Every device takes a request to this address, and none answers it.
inline constexpr uint8_t kBroadcastAddress = 0;

// A frame ends with 3.5 characters of silence; above 19200 baud the standard
// fixes that silence at 1.75 ms instead, sparing devices timers too short
// to keep.
inline constexpr uint32_t kFixedSilenceAboveBaud = 19200;
inline constexpr std::chrono::microseconds kFixedFrameSilence{1750};

} // namespace kve::modbus
