// SPDX-License-Identifier: MIT
// Protected writes between the unlock and the lock: the lock goes out
// whenever the unlock words did, and the first failure is what comes back.
#include "support/fake_bus.h"

#include "device/operations.h"
#include "device/unlocked_writes.h"

#include <gtest/gtest.h>

namespace kve {
namespace {

using test::Events;

// Joins event lists, so that each expected sequence is built from the pieces below.
Events operator+(Events a, const Events& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The entries starting with w come from the fake bus in its role as the context's waiter; the W
// lines are its recorded writes.
const Events kDesignator = {"w400", "W 1264x2 4B56 4532 | Запись ULDESIG."};
const Events kUnlockWord = {"w100", "w100", "W 1278x2 A55A A55A | Запись USERLOCK."};
// The full unlock ends with a further wait after the USERLOCK write. A row whose unlock words go
// unanswered lacks this wait.
const Events kUnlock = kDesignator + kUnlockWord + Events{"w100"};
const Events kWatchdog = {"w400", "W 1036x1 0000 | Записать wdt. "};
const Events kModel = {"w400", "W 1024x1 0000 | Записать model_new"};
const Events kLock = {"w400", "W 1278x2 0000 0000 | Запись USERLOCK.", "w100"};

// The status and exception given to a transaction that gets no answer.
constexpr std::pair<ExchangeStatus, uint16_t> kSilent{0x0040 | 0x0020 | 0x0008 | 0x0004 | 0x0002, 0};

TEST(UnlockedWrites, LockFollowsWheneverTheUnlockWentOut)
{
    // Transactions: 0 ULDESIG, 1 USERLOCK, 2 wdt, 3 model_new, 4 the lock.
    struct Row
    {
        const char* what;
        // Maps a transaction index to the status and exception the fake bus returns for it. Any
        // transaction not listed succeeds, as the empty map of the first row shows.
        std::map<int, std::pair<ExchangeStatus, uint16_t>> outcomes;
        Events expected;
        ExchangeStatus status;
        uint16_t exception;
    };
    const Row rows[] = {
        {"all written", {}, kUnlock + kWatchdog + kModel + kLock, 0, 0},
        {"a write confirmed on a retry goes on", {{2, {0x8000, 0}}}, kUnlock + kWatchdog + kModel + kLock, 0, 0},
        {"an unlock confirmed on a retry goes on", {{1, {0x8000, 0}}}, kUnlock + kWatchdog + kModel + kLock, 0, 0},
        {"a refused write stops, locked",
         {{2, {0x0010 | 0x0002 | 0x0008 | 0x0020, 3}}},
         kUnlock + kWatchdog + kLock,
         0x0010 | 0x0002 | 0x0008 | 0x0020,
         3},
        {"a silent write stops, locked", {{3, kSilent}}, kUnlock + kWatchdog + kModel + kLock, kSilent.first, 0},
        {"unanswered unlock words: maybe taken, locked",
         {{1, kSilent}},
         kDesignator + kUnlockWord + kLock,
         kSilent.first,
         0},
        {"designator lost: nothing unlocked, no lock", {{0, kSilent}}, kDesignator, kSilent.first, 0},
        {"a failing lock is not examined",
         {{4, kSilent}},
         kUnlock + kWatchdog + kModel + Events{"w400", "W 1278x2 0000 0000 | Запись USERLOCK."},
         0,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::FakeBus bus;
        bus.outcomes = row.outcomes;
        DeviceParams params;
        DeviceContext device{bus, bus, params, kDefaultGuard};
        UnlockedWrites writes(device);
        // After the first failure, later runs send nothing. In the refused row, model_new never
        // goes out, yet the lock still follows.
        writes.run(WriteWatchdog);
        writes.run(WriteModel);
        // The lock is sent only if the unlock words went out. When the designator is lost, nothing
        // follows it. The lock's own outcome never changes status().
        writes.lock();
        // A second lock adds no events, so each expected list holds at most one lock.
        writes.lock(); // once only
        EXPECT_EQ(bus.events, row.expected);
        EXPECT_EQ(writes.status(), row.status);
        EXPECT_EQ(writes.exception(), row.exception);
        EXPECT_EQ(writes.ok(), row.status == 0);
    }
}

} // namespace
} // namespace kve
