#pragma once

namespace quenlo::events {

// The event names of the single-resource loader besides "complete".
class EventConstants {
public:
    EventConstants() = delete;

    static constexpr const char* PROGRESS = "progress";
    static constexpr const char* ERROR = "error";
    static constexpr const char* HTTP_STATUS = "http-status";
    static constexpr const char* LOADING = "loading";
};

} // namespace quenlo::events
