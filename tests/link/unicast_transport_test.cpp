// SPDX-License-Identifier: MIT
// The window's transport: nothing goes out to address 0, the broadcast.
#include "link/unicast_transport.h"
#include "support/fake_bus.h"

#include <gtest/gtest.h>

namespace kve {
namespace {

TEST(UnicastTransport, AddressZeroIsRefusedWithoutSending)
{
    test::FakeBus bus;
    LinkSettings link;
    UnicastTransport transport(bus, link);
    uint16_t values[2] = {0x1111, 0x2222};
    uint16_t exception = 7;

    link.netAddress = 0;
    EXPECT_EQ(transport.ReadRegisters(1152, 2, values, exception), kBroadcastRefused);
    EXPECT_EQ(exception, 0);
    EXPECT_EQ(transport.ProbeRegisters(256, 2, values, exception), kBroadcastRefused);
    EXPECT_EQ(transport.WriteRegisters(1278, 2, values, exception, u"Запись USERLOCK."), kBroadcastRefused);
    EXPECT_TRUE(bus.events.empty());
    EXPECT_EQ(values[0], 0x1111); // untouched

    // Any other address reaches the bus, with what the bus answers.
    link.netAddress = 1;
    bus.set(1152, {0x4B56, 0x4532});
    bus.outcomes[2] = {0x0040, 0};
    EXPECT_EQ(transport.ReadRegisters(1152, 2, values, exception), 0);
    EXPECT_EQ(values[1], 0x4532);
    EXPECT_EQ(transport.ProbeRegisters(256, 1, values, exception), 0);
    EXPECT_EQ(transport.WriteRegisters(1278, 2, values, exception, u"Запись USERLOCK."), 0x0040);
    EXPECT_EQ(bus.events, (test::Events{"R 1152x2", "P 256x1", "W 1278x2 0000 4532 | Запись USERLOCK."}));
}

} // namespace
} // namespace kve
