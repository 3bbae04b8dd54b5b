#pragma once

#include <optional>
#include <string>

namespace application::net {

// The hardware (MAC) address of the device's network interfaces, from the
// runtime's network information, as the platform writes it.
class Network {
public:
    Network() = delete;

    // Without a name: the address of the first interface, in the platform's
    // order, that has one. An interface whose address is empty or all zeros
    // (the loopback's "00:00:00:00:00:00") has none. With a name: the address
    // of the first interface of exactly that name, when it has one (the
    // search ends there either way). None when there is no address, no
    // runtime, or reading the interfaces failed; never an error.
    static std::optional<std::string> getMacAddress(const std::optional<std::string>& interfaceName = std::nullopt);

    // Whether an address text is a real one: not empty, not all zeros.
    static bool isUsableAddress(const std::string& address);
};

} // namespace application::net
