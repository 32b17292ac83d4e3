// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kve::sim {

// Cuts the bytes a master puts on the line into requests. A function 3 or 16
// frame is taken as soon as it is in and its CRC matches; anything else waits
// for the line to go quiet and is then one frame, good or bad, as a device
// that times frames by the 3.5-character silence sees it.
class RequestFramer
{
public:
    void add(const uint8_t* bytes, size_t size) { m_rx.insert(m_rx.end(), bytes, bytes + size); }
    bool empty() const { return m_rx.empty(); }

    // The requests the bytes in hand make, in order; `silence` says the line
    // has gone quiet. A quiet burst that is not a frame is dropped and
    // counted in badFrames. Every request returned is at least four bytes
    // long and ends with its matching CRC.
    std::vector<std::vector<uint8_t>> take(bool silence, uint64_t& badFrames);

private:
    std::vector<uint8_t> m_rx;
};

} // namespace kve::sim
