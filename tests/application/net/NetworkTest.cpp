// The hardware address from the runtime's network interfaces.
#include "application/net/Network.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using application::net::Network;
using platform::NetworkInterfaceInfo;

TEST(Network, PicksTheFirstRealAddress)
{
    testsupport::FakeRuntime runtime;
    runtime.setNetworkInterfaces({
        {"lo", "Loopback", "00:00:00:00:00:00", true},
        {"eth0", "Wired", "", false},
        {"wlan0", "Wireless", "aa:BB:cc:01:02:03", true},
        {"eth1", "Second", "11:22:33:44:55:66", true},
    });
    struct Case {
        std::optional<std::string> name;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {std::nullopt, "aa:BB:cc:01:02:03"}, // loopback and empty skipped; written as the platform writes it
        {"eth1", "11:22:33:44:55:66"},
        {"eth0", std::nullopt},  // the named interface has none: the search ends there
        {"lo", std::nullopt},    // all zeros is no address
        {"LO", std::nullopt},    // names match exactly
        {"wlan9", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.value_or("(no name)"));
        EXPECT_EQ(Network::getMacAddress(c.name), c.want);
    }

    runtime.setNetworkInterfaces({{"lo", "Loopback", "00-00-00-00-00-00", true}, {"x", "", "", false}});
    EXPECT_EQ(Network::getMacAddress(), std::nullopt);
    runtime.setNetworkInterfaces({});
    EXPECT_EQ(Network::getMacAddress(), std::nullopt);
}

TEST(Network, NoRuntimeMeansNoAddress)
{
    ASSERT_FALSE(platform::Runtime::hasCurrent());
    EXPECT_EQ(Network::getMacAddress(), std::nullopt);
}
