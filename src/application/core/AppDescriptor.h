#pragma once

#include <string>

namespace application::core {

// The app's identity from the runtime's application descriptor.
class AppDescriptor {
public:
    AppDescriptor() = delete;

    // Three numbers joined by dots ("1.0.0").
    static std::string getVersionNumber();
    // The application id.
    static std::string getId();
};

} // namespace application::core
