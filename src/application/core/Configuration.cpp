/*
 * Reads the version from the runtime, and the debug switch and custom values from the run
 * configuration, once, at construction. Lookups and set() then work on this object's own table of
 * custom values.
 */
#include "application/core/Configuration.h"

namespace application::core {

Configuration::Configuration(const platform::Value& runConfig, const platform::Runtime& runtime)
    : appVersion(runtime.applicationVersion())
{
    const platform::Value& block = platform::member(runConfig, "configuration");
    if (!block.is_object()) return;
    const platform::Value& debugFlag = platform::member(block, "debug");
    // A number counts as a switch too: 1 turns debugging on and 0 off, while a text such as "true"
    // leaves it off.
    debug = debugFlag.is_boolean() ? debugFlag.get<bool>()
                                   : (debugFlag.is_number() ? debugFlag.get<double>() != 0 : false);
    const platform::Value& custom = platform::member(block, "custom");
    if (custom.is_object()) {
        for (auto it = custom.begin(); it != custom.end(); ++it) _custom[it.key()] = it.value();
    }
}

const platform::Value& Configuration::get(const std::string& key) const
{
    return platform::member(_custom, key);
}

std::optional<std::string> Configuration::getString(const std::string& key) const
{
    const platform::Value& v = get(key);
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

void Configuration::set(const std::string& key, platform::Value value)
{
    _custom[key] = std::move(value);
}

} // namespace application::core
