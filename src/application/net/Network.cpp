/*
 * Finds a hardware address among the runtime's network interfaces, either of a named interface or
 * of the first one with a usable address. Having no runtime, no match or a std::exception from the
 * lookup gives none.
 */
#include "application/net/Network.h"

#include "platform/runtime/Runtime.h"

#include <exception>

namespace application::net {

bool Network::isUsableAddress(const std::string& address)
{
    // Separators aside, anything but zeros is an address.
    for (char c : address) {
        // "00:00:00:00:00:00" and an empty text are therefore unusable, while one nonzero
        // character is enough: "02:00" passes.
        if (c == ':' || c == '-' || c == '.' || c == ' ') continue;
        if (c != '0') return true;
    }
    return false;
}

std::optional<std::string> Network::getMacAddress(const std::optional<std::string>& interfaceName)
{
    if (!platform::Runtime::hasCurrent()) return std::nullopt;
    try {
        const auto interfaces = platform::Runtime::current().networkInterfaces();
        for (const auto& info : interfaces) {
            if (interfaceName) {
                if (info.name != *interfaceName) continue;
                if (isUsableAddress(info.hardwareAddress)) return info.hardwareAddress;
                // A named interface without a usable address ends the search; another interface's
                // address is not substituted.
                return std::nullopt;
            }
            if (isUsableAddress(info.hardwareAddress)) return info.hardwareAddress;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace application::net
