// SPDX-License-Identifier: MIT
// Byte-exact checks with a master written here: protocol answers, faults on
// the wire, link parameters and INIT mode.
#include "sim_harness.h"

#include "sim/guard_defaults.h"

#include <gtest/gtest.h>

namespace kve::sim::test {
namespace {

using namespace std::chrono_literals;

// The hand-written frames below carry the default guard words.
static_assert(kDefaultGuard.designator[0] == 0x4B56 && kDefaultGuard.designator[1] == 0x4532);
// These asserts stop the build if the default guard words change, because the hex frames below
// hold those words and their CRCs.
static_assert(kDefaultGuard.unlockWord == 0xA55A && kDefaultGuard.identity3 == 0x0014);

const char* const kReadIdentity1 = "01 03 04 80 00 01 84 D2"; // 1152 x1
// Writes the designator pair. It must come before kUnlockWord for the unlock to take effect, as
// UnlockWriteLock shows.
const char* const kUnlockDesignator = "01 10 04 F0 00 02 04 4B 56 45 32 8A 9A";
const char* const kUnlockDesignatorAnswer = "01 10 04 F0 00 02 40 CB";
// Writes the unlock word into two registers. The lock step later writes zeros to the same two.
const char* const kUnlockWord = "01 10 04 FE 00 02 04 A5 5A A5 5A B6 13";
// This is the answer to every write of the unlock registers, whether the write unlocked, locked or
// did nothing.
const char* const kUserLockAnswer = "01 10 04 FE 00 02 21 08";

TEST(SimProtocol, AnswersOfTheMap)
{
    RunningSim sim({"--noise", "0"});
    RawMaster master(sim.pty());
    struct Row
    {
        const char* what;
        const char* request;
        const char* answer;
    };
    // Exception answers carry the function with its high bit set, followed by a code. Code 1 comes
    // back for the unsupported function 4, code 2 outside the map, and code 3 for too many
    // registers or a locked write. A wrong address or a bad CRC gets no answer.
    const Row rows[] = {
        {"identity word 1", kReadIdentity1, "01 03 02 4B 56 0E 8A"},
        {"reserved word inside a block reads 0", "01 03 04 0B 00 01 F4 F8", "01 03 02 00 00 B8 44"},
        {"function 4: exception 1", "01 04 00 00 00 01 31 CA", "01 84 01 82 C0"},
        {"address outside the map: exception 2", "01 03 00 64 00 01 C5 D5", "01 83 02 C0 F1"},
        {"126 registers: exception 3", "01 03 01 00 00 7E C4 16", "01 83 03 01 31"},
        {"locked write of unit: exception 3", "01 10 05 00 00 01 02 00 03 B3 51", "01 90 03 0C 01"},
        {"user register needs no unlock", "01 10 FF F8 00 01 02 12 34 B1 90", "01 10 FF F8 00 01 B0 2C"},
        {"not in INIT mode", "01 03 04 18 00 01 05 3D", "01 03 02 00 00 B8 44"},
        {"other address: silence", "05 03 04 80 00 01 85 56", ""},
        {"bad CRC: silence", "01 03 04 80 00 01 84 D3", ""},
    };
    // exchange reads up to the expected length, so an empty expected answer checks that nothing
    // arrives. Comparing as hex text makes a mismatch readable.
    for (const Row& row : rows) {
        const Bytes expected = hex(row.answer);
        EXPECT_EQ(toHex(master.exchange(hex(row.request), expected.size())), toHex(expected)) << row.what;
    }
    // 4660 is 0x1234, the word the user-register row wrote without unlocking.
    EXPECT_EQ(sim.control("get 65528"), "ok 4660");
}

TEST(SimProtocol, UnlockWriteLock)
{
    RunningSim sim({"--noise", "0"});
    RawMaster master(sim.pty());
    const char* const writeUnit = "01 10 05 00 00 01 02 00 03 B3 51";
    const char* const writeUnitAnswer = "01 10 05 00 00 01 01 05";
    const char* const refused = "01 90 03 0C 01";
    struct Step
    {
        const char* what;
        const char* request;
        const char* answer;
    };
    // The order matters. The unlock word opens the device only after the designator, yet it is
    // answered the same either way, and writing zeros locks the device again.
    const Step steps[] = {
        {"unlock word without designator", kUnlockWord, kUserLockAnswer},
        {"still locked", writeUnit, refused},
        {"designator", kUnlockDesignator, kUnlockDesignatorAnswer},
        {"unlock word", kUnlockWord, kUserLockAnswer},
        {"unlocked write", writeUnit, writeUnitAnswer},
        {"lock", "01 10 04 FE 00 02 04 00 00 00 00 4F A7", kUserLockAnswer},
        {"locked again", writeUnit, refused},
    };
    for (const Step& step : steps) {
        const Bytes expected = hex(step.answer);
        ASSERT_EQ(toHex(master.exchange(hex(step.request), expected.size())), toHex(expected)) << step.what;
    }
    // The unit 3 written while unlocked survives the lock, and stats counts the two refused
    // writes.
    EXPECT_EQ(sim.control("get 1280"), "ok 3");
    EXPECT_NE(sim.control("stats").find(" refused=2 "), std::string::npos) << sim.control("stats");
}

TEST(SimProtocol, FaultsOnTheWire)
{
    RunningSim sim({"--noise", "0"});
    RawMaster master(sim.pty());
    const char* const good = "01 03 02 4B 56 0E 8A";
    struct Row
    {
        const char* fault;
        const char* answer;
    };
    // Each fault is armed for one answer. gap and straybyte keep the good frame and change only
    // its timing, and noise=3 puts three bytes ahead of a good answer.
    const Row rows[] = {
        {"badcrc", "01 03 02 4B 56 0E 75"},
        {"surplus", "01 03 02 4B 56 0E 8A 00"},
        {"truncated", "01 03 02 4B"},
        {"wrongaddress", "02 03 02 4B 56 4A 8A"},
        {"wrongfunction", "01 04 02 4B 56 0F FE"},
        {"exception=4", "01 83 04 40 F3"},
        {"noise=3", "00 FF 55 01 03 02 4B 56 0E 8A"},
        {"noanswer", ""},
        {"gap=120", good},
        {"straybyte=20", "01 03 02 4B 56 0E 8A FF"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(sim.control(std::string("fault ") + row.fault + " 1"), "ok");
        const Bytes expected = hex(row.answer);
        EXPECT_EQ(toHex(master.exchange(hex(kReadIdentity1), expected.size())), toHex(expected)) << row.fault;
        if (std::string(row.fault) == "gap=120") {
            // A pause inside the answer, between its two halves.
            const auto& at = master.arrivals();
            // All seven bytes must arrive, and the gap check allows 10 ms below the 120 ms
            // requested.
            ASSERT_EQ(at.size(), 7u);
            EXPECT_GE(at[3] - at[2], 110ms);
        }
        if (std::string(row.fault) == "straybyte=20") {
            // The stray byte comes after the answer, not with it.
            const auto& at = master.arrivals();
            // Eight bytes arrive, the answer and the stray one, with the stray byte at least 15 ms
            // after the answer for the 20 ms requested.
            ASSERT_EQ(at.size(), 8u);
            EXPECT_GE(at[7] - at[6], 15ms);
        }
        // The count is used up: the next answer is clean.
        EXPECT_EQ(toHex(master.exchange(hex(kReadIdentity1), 7)), good) << "after " << row.fault;
    }

    // Without a count the fault lasts until "fault clear". A bare "fault" lists what is armed.
    ASSERT_EQ(sim.control("fault badcrc"), "ok"); // until cleared
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(toHex(master.exchange(hex(kReadIdentity1), 7)), "01 03 02 4B 56 0E 75");
    EXPECT_EQ(sim.control("fault"), "ok badcrc");
    ASSERT_EQ(sim.control("fault clear"), "ok");
    EXPECT_EQ(toHex(master.exchange(hex(kReadIdentity1), 7)), good);
}

TEST(SimProtocol, ExceptionBoundToARegister)
{
    RunningSim sim({"--noise", "0"});
    RawMaster master(sim.pty());
    ASSERT_EQ(sim.control("fault exception=3@1153 1"), "ok");
    // The listing shows the kind, code, register and remaining count.
    EXPECT_EQ(sim.control("fault"), "ok exception=3@1153:1");
    // A request that does not touch 1153 passes; the first one that does fails.
    EXPECT_EQ(toHex(master.exchange(hex(kReadIdentity1), 7)), "01 03 02 4B 56 0E 8A");
    // This request covers 1153, so it takes the exception. The count is then used up, and the
    // listing comes back empty.
    EXPECT_EQ(toHex(master.exchange(hex("01 03 04 80 00 03 05 13"), 5)), "01 83 03 01 31");
    EXPECT_EQ(sim.control("fault"), "ok");
    // badcrc takes no register, since the usage text gives @REGISTER only to noanswer, exception
    // and silence, so the whole command is refused.
    EXPECT_EQ(sim.control("fault badcrc@1153"), "error usage: fault KIND [COUNT] | fault clear; KIND: "
                                                "noanswer[@REGISTER], badcrc, surplus, truncated, wrongaddress, "
                                                "wrongfunction, exception[=CODE][@REGISTER], gap[=MS], noise[=BYTES], "
                                                "straybyte[=MS], silence@REGISTER");
}

TEST(SimProtocol, LostRequestBoundToARegister)
{
    RunningSim sim({"--noise", "0"});
    RawMaster master(sim.pty());
    const char* const readUnit = "01 03 05 00 00 01 84 C6";
    ASSERT_EQ(sim.control("fault noanswer@1280 1"), "ok");
    EXPECT_EQ(sim.control("fault"), "ok noanswer@1280:1");
    // Others pass and are not counted; the first request to 1280 is lost, its
    // repetition answered.
    EXPECT_EQ(toHex(master.exchange(hex(kReadIdentity1), 7)), "01 03 02 4B 56 0E 8A");
    // The first request to 1280 gets no byte back, and its repetition is answered normally.
    EXPECT_EQ(toHex(master.exchange(hex(readUnit), 7)), "");
    EXPECT_EQ(toHex(master.exchange(hex(readUnit), 7)), "01 03 02 00 02 39 85");

    // Bound to 1280 with no count, the fault loses every request that touches 1280 while other
    // requests still pass.
    ASSERT_EQ(sim.control("fault noanswer@1280"), "ok"); // until cleared
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(toHex(master.exchange(hex(readUnit), 7)), "");
    EXPECT_EQ(toHex(master.exchange(hex(kReadIdentity1), 7)), "01 03 02 4B 56 0E 8A");
}

TEST(SimProtocol, LinkParametersAnswerUnderOldSettingsThenSwitch)
{
    RunningSim sim({"--noise", "0"});
    {
        RawMaster master(sim.pty());
        // Unlocking comes first, or the link-parameter write would be refused.
        master.exchange(hex(kUnlockDesignator), 8);
        master.exchange(hex(kUnlockWord), 8);
        // Address 5, speed code 6 (9600), parity 2 (even).
        EXPECT_EQ(toHex(master.exchange(hex("01 10 04 08 00 03 06 00 05 00 06 00 02 DF 9A"), 8)),
                  "01 10 04 08 00 03 00 FA");
        // The answer goes out under the old settings, and then the device switches. After that,
        // neither the old address nor the new one answers on the old line.
        EXPECT_EQ(toHex(master.exchange(hex(kReadIdentity1), 7)), "");
        EXPECT_EQ(toHex(master.exchange(hex("05 03 04 80 00 01 85 56"), 7)), "") << "old line, new address";
    }
    // The first master was closed at the end of its block before this one opens at 9600 baud, even
    // parity.
    RawMaster master(sim.pty(), 9600, Parity::Even);
    EXPECT_EQ(toHex(master.exchange(hex("05 03 04 80 00 01 85 56"), 7)), "05 03 02 4B 56 FF 4A");

    // INIT mode: 19200, no parity, address 1 whatever the device is set to.
    ASSERT_EQ(sim.control("init on"), "ok");
    // INIT mode forces 19200 baud, no parity and address 1, so the 9600/even master is ignored.
    EXPECT_EQ(toHex(master.exchange(hex("05 03 04 80 00 01 85 56"), 7)), "");
    RawMaster initMaster(sim.pty());
    // The register that reads 0 outside INIT mode reads 1 inside it.
    EXPECT_EQ(toHex(initMaster.exchange(hex("01 03 04 18 00 01 05 3D"), 7)), "01 03 02 00 01 79 84");
    ASSERT_EQ(sim.control("init off"), "ok");
    // With INIT off the device goes back to address 5 at 9600/even, so the 19200 master gets
    // nothing.
    EXPECT_EQ(toHex(initMaster.exchange(hex(kReadIdentity1), 7)), "");
}

TEST(SimProtocol, ReplyDelayAndHeadRead)
{
    RunningSim sim({"--noise", "0", "--head-read-seconds", "1"});
    RawMaster master(sim.pty());
    // The first answer byte must come no sooner than the 150 written to 1050, in milliseconds,
    // after the request.
    ASSERT_EQ(sim.control("set 1050 150"), "ok");
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(toHex(master.exchange(hex(kReadIdentity1), 7)), "01 03 02 4B 56 0E 8A");
    ASSERT_FALSE(master.arrivals().empty());
    EXPECT_GE(master.arrivals().front() - sent, 150ms);
    // The delay is cleared so that the head-reload exchanges below are not slowed.
    ASSERT_EQ(sim.control("set 1050 0"), "ok");
    {
        // dely in a --device spec sets the same register at start-up.
        RunningSim delayed({"--noise", "0", "--device", "address=1,baud=19200,dely=120"});
        EXPECT_EQ(delayed.control("get 1050"), "ok 120");
        RawMaster late(delayed.pty());
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(toHex(late.exchange(hex(kReadIdentity1), 7)), "01 03 02 4B 56 0E 8A");
        ASSERT_FALSE(late.arrivals().empty());
        EXPECT_GE(late.arrivals().front() - asked, 120ms);
    }

    // The head reload: the device goes silent, then its polynomial is the
    // head's again (A0 was changed in the working copy).
    ASSERT_EQ(sim.control("set 1341 16256 0"), "ok");
    // The write is acknowledged, and then requests go unanswered until the reload ends. The loop
    // polls for up to 10 s.
    EXPECT_EQ(toHex(master.exchange(hex("01 10 04 FD 00 01 02 A5 5A 0D 16"), 8)), "01 10 04 FD 00 01 91 09");
    EXPECT_EQ(toHex(master.exchange(hex(kReadIdentity1), 7)), "");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    Bytes answer;
    while (answer.empty() && std::chrono::steady_clock::now() < deadline)
        answer = master.exchange(hex(kReadIdentity1), 7);
    EXPECT_EQ(toHex(answer), "01 03 02 4B 56 0E 8A");
    // 0 0 is the head's value, and it has replaced the 1.0 written above.
    EXPECT_EQ(sim.control("get 1341 2"), "ok 0 0");
}

TEST(SimProtocol, RealtimePacesTheAnswerAtTheBaudRate)
{
    // 7 bytes at 1200 baud, 10 bits each: the last comes at least six
    // character times (50 ms) after the first, so no sooner after the request
    // went out. Bounded from below only,
    // and from the request rather than the first byte: a reader that is late
    // to the first byte would shorten that span, never this one.
    RunningSim sim({"--realtime", "--device", "address=1,baud=1200,parity=none"});
    // The master opens at 1200 baud to match the device.
    RawMaster master(sim.pty(), 1200);
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(toHex(master.exchange(hex(kReadIdentity1), 7)), "01 03 02 4B 56 0E 8A");
    ASSERT_EQ(master.arrivals().size(), 7u);
    // At 1200 baud a 10-bit character takes about 8.3 ms, so six of them take 50 ms. The check
    // uses 45 ms to leave a margin.
    EXPECT_GE(master.arrivals().back() - sent, 45ms);
}

TEST(SimProtocol, GuardWordsFromTheCommandLine)
{
    RunningSim sim({"--guard", "0x1111,0x2222,0x3333,0x44"});
    // The identity read shows the first, second and fourth values as 4369, 8738 and 68 (0x1111,
    // 0x2222 and 0x44). 0x3333 does not appear among them.
    EXPECT_EQ(sim.control("get 1152 3"), "ok 4369 8738 68");
    // The default guard no longer opens the device.
    RawMaster master(sim.pty());
    master.exchange(hex(kUnlockDesignator), 8);
    master.exchange(hex(kUnlockWord), 8);
    // The frames built from the default words leave the device locked, so the unit write gets
    // exception 3.
    EXPECT_EQ(toHex(master.exchange(hex("01 10 05 00 00 01 02 00 03 B3 51"), 5)), "01 90 03 0C 01");
}

} // namespace
} // namespace kve::sim::test
