#pragma once

#include "platform/core/EventDispatcher.h"

#include <memory>
#include <string>
#include <vector>

namespace application::debug {

// An in-memory collector of debug and log lines; nothing goes to a file.
// Sends "change" whenever a list changes.
class Debugger : public platform::EventDispatcher {
public:
    static constexpr const char* EVENT_CHANGE = "change";

    // Made on first use. A Debugger made directly is a separate collector.
    static Debugger& instance();

    void debug(const std::string& text);
    void log(const std::string& text);
    // The whole list, or with last true only its last entry (none when empty).
    std::vector<std::string> getDebug(bool last = false) const;
    std::vector<std::string> getLog(bool last = false) const;
    // Empties both lists.
    void flush();

private:
    std::vector<std::string> _debugStack;
    std::vector<std::string> _logStack;
};

} // namespace application::debug
