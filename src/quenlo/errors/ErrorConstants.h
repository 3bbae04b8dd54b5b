#pragma once

namespace quenlo::errors {

// The two codes every "error" of the single-resource loader carries. The
// catalogue requests use them too, for replies that parse but do not pass
// their own checks.
class ErrorConstants {
public:
    ErrorConstants() = delete;

    // Nothing was fetched: the transport failed, the status was not 200 (and
    // nobody took the status over), the local file is missing or unreadable,
    // or the picture could not be read while decoding.
    static constexpr const char* NET_COMMUNICATION = "net-communication";
    // Something arrived but does not decode as asked.
    static constexpr const char* NET_UNEXPECTED_DATA = "net-unexpected-data";
};

} // namespace quenlo::errors
