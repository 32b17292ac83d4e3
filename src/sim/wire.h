// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// kvesim's own frame helpers. The simulator is the reference the tool is
// tested against, so it deliberately shares no encoder with the tool.
namespace kve::sim {

// Modbus CRC-16 (polynomial 0xA001 reflected, initial value 0xFFFF). The
// result goes on the wire low byte first.
uint16_t crc16(const uint8_t* data, size_t size);

// Appends the CRC, low byte first.
void appendCrc(std::vector<uint8_t>& frame);

// True when the last two bytes are the CRC of the bytes before them.
bool crcMatches(const uint8_t* frame, size_t size);

// An IEEE-754 single spread over two registers in one of the four byte
// orders of the measured value: 0 "0 1 2 3", 1 "2 3 0 1", 2 "1 0 3 2",
// 3 "3 2 1 0" (byte 0 being the most significant).
void putFloat(uint16_t* words, float value, unsigned order = 0);
float getFloat(const uint16_t* words); // order 0

// What a master hears when two devices on one RS-485 line answer the same
// request together: the second answer one bit behind the first (two UARTs
// never start on the same edge), the two OR-ed byte by byte, as long as the
// longer of them. Even two identical answers give a frame whose CRC fails.
std::vector<uint8_t> collidedAnswers(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second);

} // namespace kve::sim
