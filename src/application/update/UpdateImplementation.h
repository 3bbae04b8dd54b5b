#pragma once

#include "platform/core/EventDispatcher.h"

#include <string>

namespace application::update {

// Base of one update checker of the chain. check() answers exactly once, at
// once or later, with "has-update" (the offer as data) or "no-update"; a
// failed check is a "no-update", with communicationError set when the cause
// was the connection.
class UpdateImplementation : public platform::EventDispatcher {
public:
    static constexpr const char* HAS_UPDATE = "has-update";
    static constexpr const char* NO_UPDATE = "no-update";

    // The base has nothing to offer.
    virtual void check();

    // A free label; the chain does not read it.
    std::string type;
    // Set when the last check failed for lack of communication; cleared when a check starts.
    bool communicationError = false;
};

} // namespace application::update
