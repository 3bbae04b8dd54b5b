#pragma once

#include <string>

namespace update {

// The 24-hour reminder of one update checker, kept as a time in the
// preferences (milliseconds since the epoch, decimal digits).
//
// The gate is open when it is ignored, when no time is stored, and once 24
// hours have passed since the stored time. A stored text that is not a
// number or is below 1 counts as no time, and a time in the future (the
// clock was set back) as passed: either would otherwise keep the periodic
// checks from ever asking again.
class ReminderGate {
public:
    static constexpr double REMIND_INTERVAL = 86400000;

    ReminderGate(std::string key, bool ignoreRemindIntervals);

    bool isOpen() const;
    // Stores the current time; a preferences file that cannot be written
    // changes nothing else.
    void store() const;

    const std::string& key() const { return _key; }

private:
    std::string _key;
    bool _ignore;
};

} // namespace update
