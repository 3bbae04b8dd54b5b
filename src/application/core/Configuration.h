#pragma once

#include "application/core/Version.h"
#include "platform/core/Value.h"
#include "platform/runtime/Runtime.h"

#include <string>

namespace application::core {

// The app's version, the debug switch and the custom settings (endpoints,
// keys) of the run configuration's "configuration" block.
//
// The run configuration is a table of named blocks ("application",
// "configuration", "device", ...), each a table of keys.
class Configuration final {
public:
    explicit Configuration(const platform::Value& runConfig,
                           const platform::Runtime& runtime = platform::Runtime::current());

    // The custom value under key, as it was stored; null when there is none.
    const platform::Value& get(const std::string& key) const;
    // A custom value that is a text, or none.
    std::optional<std::string> getString(const std::string& key) const;
    // Stores a custom value for the rest of the process; nothing is persisted.
    void set(const std::string& key, platform::Value value);

    // From the application descriptor's version number.
    Version appVersion;
    // False unless the "configuration" block says "debug" true.
    bool debug = false;

protected:
    platform::Value _custom = platform::Value::object();
};

} // namespace application::core
