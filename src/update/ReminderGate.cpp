/*
 * Decides whether enough time has passed since a stored moment, and stores that moment. Both
 * directions go through the application's preferences under the gate's key, and both take the time
 * from the scheduler's wall clock. isOpen() changes nothing, so the waiting time starts when
 * store() is called.
 */
#include "update/ReminderGate.h"

#include "application/core/Application.h"
#include "application/core/Preferences.h"
#include "platform/core/Scheduler.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace update {

namespace {

application::core::Preferences* preferences()
{
    auto* application = application::core::Application::instance();
    return application ? application->preferences() : nullptr;
}

// The whole text as a number, or none.
std::optional<double> numberIn(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Parsing stops at the first character that does not fit, so "123abc" is refused because its
    // end is not reached. The finite test is needed because from_chars also accepts "inf" and
    // "nan".
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

ReminderGate::ReminderGate(std::string key, bool ignoreRemindIntervals)
    : _key(std::move(key)), _ignore(ignoreRemindIntervals)
{
}

bool ReminderGate::isOpen() const
{
    if (_ignore) return true;
    auto* prefs = preferences();
    if (!prefs) return true;
    const auto stored = prefs->get(_key);
    if (!stored) return true;
    const auto time = numberIn(*stored);
    if (!time || *time < 1) return true;
    const double now = platform::Scheduler::current().wallClock();
    if (*time > now) return true;
    // With a stored time of 1000000 the gate opens at 87400000, that moment included.
    return now >= *time + REMIND_INTERVAL;
}

void ReminderGate::store() const
{
    auto* prefs = preferences();
    if (!prefs) return;
    // Whole milliseconds in an integer make to_string write plain digits without a fraction, which
    // numberIn() reads back in full.
    const auto now = static_cast<std::int64_t>(std::floor(platform::Scheduler::current().wallClock()));
    prefs->set(_key, std::to_string(now));
    (void)prefs->store();
}

} // namespace update
