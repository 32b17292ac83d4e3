// SPDX-License-Identifier: MIT
// kvesim keeps its own copy of the tool's default guard words, so that it
// shares no code with the tool; the two copies must never drift apart, or a
// fresh installation could no longer write to a fresh kvesim.
#include "device/guard_defaults.h"
#include "sim/guard_defaults.h"

#include <gtest/gtest.h>

TEST(SimGuardWords, SameDefaultsAsTheTool)
{
    const kve::GuardWords& tool = kve::kDefaultGuard;
    const kve::sim::GuardWords& sim = kve::sim::kDefaultGuard;
    EXPECT_EQ(sim.designator[0], tool.designator[0]);
    EXPECT_EQ(sim.designator[1], tool.designator[1]);
    EXPECT_EQ(sim.unlockWord, tool.unlockWord);
    EXPECT_EQ(sim.identity3, tool.identity3);
}
