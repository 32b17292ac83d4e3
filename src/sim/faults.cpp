// SPDX-License-Identifier: MIT
#include "sim/faults.h"

#include "sim/wire.h"

#include <algorithm>
#include <charconv>

namespace kve::sim {
namespace {

// A defaultParam of 0 marks a kind that takes no "=PARAM"; any other value is the parameter used
// when none is given.
struct KindName
{
    const char* name;
    FaultKind kind;
    int defaultParam;
};

// Each kind appears once, so faultName finds exactly one entry per kind.
constexpr KindName kKinds[] = {
    {"noanswer", FaultKind::NoAnswer, 0},
    {"badcrc", FaultKind::BadCrc, 0},
    {"surplus", FaultKind::Surplus, 0},
    {"truncated", FaultKind::Truncated, 0},
    {"wrongaddress", FaultKind::WrongAddress, 0},
    {"wrongfunction", FaultKind::WrongFunction, 0},
    {"exception", FaultKind::Exception, 4},
    {"gap", FaultKind::Gap, 100},
    {"noise", FaultKind::Noise, 3},
    {"straybyte", FaultKind::StrayByte, 3},
    {"silence", FaultKind::Silence, 0},
};

// The whole text must be the number. from_chars accepts a leading '-', so callers check the range
// themselves; empty text fails.
bool parseInt(std::string_view text, int& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// A fault with remaining -1 lasts until cleared and is never counted. One with remaining 1 is
// erased, which invalidates it, so callers copy the fault first.
void countDown(std::vector<Fault>& faults, std::vector<Fault>::iterator it)
{
    if (it->remaining > 0 && --it->remaining == 0)
        faults.erase(it);
}

} // namespace

// Suffixes are cut from the right in a fixed order: ":COUNT", then "@ADDR", then "=PARAM".
// "exception=3@1287:2" gives count 2, register 1287, code 3 and kind exception, so a spec must be
// written as kind=param@addr:count.
std::optional<Fault> parseFault(std::string_view text)
{
    Fault fault;
    if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        // A count below 1 is refused: "badcrc:0" gives nothing.
        if (!parseInt(text.substr(colon + 1), fault.remaining) || fault.remaining < 1)
            return std::nullopt;
        text = text.substr(0, colon);
    }
    if (const auto at = text.find('@'); at != std::string_view::npos) {
        if (!parseInt(text.substr(at + 1), fault.address) || fault.address < 0 || fault.address > 65535)
            return std::nullopt;
        text = text.substr(0, at);
    }
    std::string_view param;
    if (const auto eq = text.find('='); eq != std::string_view::npos) {
        param = text.substr(eq + 1);
        text = text.substr(0, eq);
    }
    for (const KindName& k : kKinds) {
        if (text != k.name)
            continue;
        fault.kind = k.kind;
        fault.param = k.defaultParam;
        if (!param.empty()) {
            // A parameter on a kind that takes none ("badcrc=1") or a negative one is refused.
            if (k.defaultParam == 0 || !parseInt(param, fault.param) || fault.param < 0)
                return std::nullopt;
            if (k.kind == FaultKind::Exception && (fault.param < 1 || fault.param > 255))
                return std::nullopt;
        }
        // Only exception, noanswer and silence may name a register, and silence must name one.
        if (fault.address >= 0 && k.kind != FaultKind::Exception && k.kind != FaultKind::NoAnswer
            && k.kind != FaultKind::Silence)
            return std::nullopt;
        if (k.kind == FaultKind::Silence && fault.address < 0)
            return std::nullopt;
        return fault;
    }
    return std::nullopt;
}

// The reverse of parseFault, in the same =, @, : order. A parameter is printed for every kind that
// takes one, so "gap" is listed as "gap=100".
std::string faultName(const Fault& fault)
{
    std::string name;
    for (const KindName& k : kKinds)
        if (k.kind == fault.kind) {
            name = k.name;
            if (k.defaultParam != 0)
                name += "=" + std::to_string(fault.param);
            if (fault.address >= 0)
                name += "@" + std::to_string(fault.address);
        }
    if (fault.remaining > 0)
        name += ":" + std::to_string(fault.remaining);
    return name;
}

std::string faultKinds()
{
    return "noanswer[@REGISTER], badcrc, surplus, truncated, wrongaddress, wrongfunction, "
           "exception[=CODE][@REGISTER], gap[=MS], noise[=BYTES], straybyte[=MS], silence@REGISTER";
}

// Finds only faults bound to no register, and copies the fault before counting it down because it
// may be erased.
std::optional<Fault> takeFault(std::vector<Fault>& faults, FaultKind kind)
{
    auto it = std::find_if(faults.begin(), faults.end(),
                           [kind](const Fault& f) { return f.kind == kind && f.address < 0; });
    if (it == faults.end())
        return std::nullopt;
    const Fault taken = *it;
    countDown(faults, it);
    return taken;
}

std::optional<Fault> takeFault(std::vector<Fault>& faults, FaultKind kind, uint16_t first, uint16_t count)
{
    auto it = std::find_if(faults.begin(), faults.end(), [&](const Fault& f) {
        // first + count is worked out in int, so a block ending at 65535 does not wrap. first 1280
        // with count 8 covers 1280..1287, so "noanswer@1287" matches.
        return f.kind == kind && (f.address < 0 || (f.address >= first && f.address < int(first) + count));
    });
    if (it == faults.end())
        return std::nullopt;
    const Fault taken = *it;
    countDown(faults, it);
    return taken;
}

// Each fault is applied in list order. Frame changes stack on one another, while for gap, noise
// and straybyte a later fault overrides an earlier one.
std::vector<WirePiece> applyFaults(std::vector<uint8_t> frame, std::vector<Fault>& faults)
{
    int gapMs = -1;
    int noise = 0;
    int strayMs = -1;
    for (size_t i = 0; i < faults.size();) {
        const Fault fault = faults[i];
        switch (fault.kind) {
        case FaultKind::WrongAddress:
            // The CRC is stripped, the address raised by one (247 and above wrap to 1, so 5
            // becomes 6 and 247 becomes 1) and a fresh CRC appended, so the frame still checks.
            frame.resize(frame.size() - 2);
            frame[0] = static_cast<uint8_t>(frame[0] >= 247 ? 1 : frame[0] + 1);
            appendCrc(frame);
            break;
        case FaultKind::WrongFunction:
            frame.resize(frame.size() - 2);
            frame[1] = static_cast<uint8_t>(frame[1] + 1);
            appendCrc(frame);
            break;
        case FaultKind::BadCrc:
            // Only the last byte is flipped, so one CRC byte is wrong.
            frame.back() ^= 0xFF;
            break;
        case FaultKind::Surplus:
            frame.push_back(0x00);
            break;
        case FaultKind::Truncated:
            // Drops three bytes but keeps at least one: a frame of three bytes or fewer becomes
            // one byte.
            frame.resize(frame.size() > 3 ? frame.size() - 3 : 1);
            break;
        case FaultKind::Gap:
            gapMs = fault.param;
            break;
        case FaultKind::Noise:
            noise = fault.param;
            break;
        case FaultKind::StrayByte:
            strayMs = fault.param;
            break;
        case FaultKind::NoAnswer:
        case FaultKind::Exception:
        case FaultKind::Silence:
            // These kinds are counted down by takeFault, so here they are neither applied nor
            // counted.
            ++i; // taken before the request was executed
            continue;
        }
        // i advances only when the fault stays, because erasing moves the next fault into slot i;
        // remaining -1 never changes.
        if (faults[i].remaining == 1)
            faults.erase(faults.begin() + static_cast<std::ptrdiff_t>(i));
        else {
            if (faults[i].remaining > 0)
                --faults[i].remaining;
            ++i;
        }
    }

    std::vector<WirePiece> pieces;
    // The pattern repeats 00 FF 55 AA: noise=5 sends 00 FF 55 AA 00 as a first piece with no
    // delay.
    if (noise > 0) {
        static constexpr uint8_t kPattern[] = {0x00, 0xFF, 0x55, 0xAA};
        WirePiece piece;
        for (int i = 0; i < noise; ++i)
            piece.bytes.push_back(kPattern[i % 4]);
        pieces.push_back(std::move(piece));
    }
    // The frame is split at size/2, and the second half follows gapMs later: an 8-byte frame goes
    // as 4 + 4 bytes. A one-byte frame is not split.
    if (gapMs >= 0 && frame.size() > 1) {
        const auto half = frame.begin() + static_cast<std::ptrdiff_t>(frame.size() / 2);
        pieces.push_back({std::vector<uint8_t>(frame.begin(), half), 0});
        pieces.push_back({std::vector<uint8_t>(half, frame.end()), gapMs});
    } else {
        pieces.push_back({std::move(frame), 0});
    }
    // A line that picks up a glitch after each answer: the byte comes once
    // the answer has ended, late enough to fall into the master's next
    // exchange rather than into the silence after this one.
    if (strayMs >= 0)
        pieces.push_back({{0xFF}, strayMs});
    return pieces;
}

} // namespace kve::sim
