// The transfer-rate sampler on the manual clock.
#include "application/net/SpeedMonitor.h"
#include "platform/core/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>

using application::net::SpeedMonitor;

// Progress is given as a running total, and each full second yields the difference from the
// previous sample: 2500 - 1000 = 1500.
TEST(SpeedMonitor, SamplesTheBytesOfEachSecond)
{
    platform::ManualClock clock;
    auto monitor = std::make_shared<SpeedMonitor>();
    monitor->start();
    monitor->setLastProgress(1000);
    // One millisecond before the first sample, so the speed is still zero.
    clock.advance(999);
    EXPECT_EQ(monitor->getSpeed(), 0u);
    clock.advance(1);
    EXPECT_EQ(monitor->getSpeed(), 1000u) << "the first sample takes all bytes so far";
    monitor->setLastProgress(2500);
    clock.advance(1000);
    EXPECT_EQ(monitor->getSpeed(), 1500u);
    clock.advance(1000);
    EXPECT_EQ(monitor->getSpeed(), 0u) << "nothing moved";

    monitor->stop();
    // Reported while stopped, so it must neither show as speed nor become the base for the next
    // run.
    monitor->setLastProgress(9000);
    clock.advance(5000);
    EXPECT_EQ(monitor->getSpeed(), 0u);

    // A restart counts from nothing.
    monitor->start();
    EXPECT_EQ(monitor->getSpeed(), 0u);
    // Gives 300, counted from zero and not from the earlier 9000.
    monitor->setLastProgress(300);
    clock.advance(1000);
    EXPECT_EQ(monitor->getSpeed(), 300u);
    monitor->dispose();
    clock.advance(5000);
    EXPECT_FALSE(monitor->isRunning());
}
