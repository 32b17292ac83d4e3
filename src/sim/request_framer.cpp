// SPDX-License-Identifier: MIT
#include "sim/request_framer.h"

#include "sim/wire.h"

namespace kve::sim {

std::vector<std::vector<uint8_t>> RequestFramer::take(bool silence, uint64_t& badFrames)
{
    std::vector<std::vector<uint8_t>> frames;
    while (!m_rx.empty()) {
        // Lengths known from the header: a function 3 request is 8 bytes, and a function 16
        // request is 9 plus the byte count at offset 6 (a count of 4 gives 13). Zero means the
        // length is not known yet.
        size_t expected = 0;
        if (m_rx.size() >= 2 && m_rx[1] == 3)
            expected = 8;
        else if (m_rx.size() >= 7 && m_rx[1] == 16)
            expected = 9u + m_rx[6];
        if (expected != 0 && m_rx.size() >= expected && crcMatches(m_rx.data(), expected)) {
            frames.emplace_back(m_rx.begin(), m_rx.begin() + static_cast<std::ptrdiff_t>(expected));
            m_rx.erase(m_rx.begin(), m_rx.begin() + static_cast<std::ptrdiff_t>(expected));
            continue;
        }
        // Bytes that match no frame may still be growing, so without silence they wait. With
        // silence, all bytes in hand are judged once and then cleared, which ends the loop.
        if (!silence)
            break;
        // The line went quiet: the whole burst is one frame, good or bad.
        if (m_rx.size() >= 4 && crcMatches(m_rx.data(), m_rx.size()))
            frames.push_back(m_rx);
        else
            ++badFrames;
        m_rx.clear();
    }
    return frames;
}

} // namespace kve::sim
