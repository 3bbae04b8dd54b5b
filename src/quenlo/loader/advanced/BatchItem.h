#pragma once

#include "platform/net/HttpTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace quenlo::loader::advanced {

// One download of a batch: a source (a URL text or a request) into a
// destination file URL, which is also the item's key within its batch.
struct BatchItem {
    std::variant<std::string, platform::net::Request> source;
    std::string destination;
    // The body size the caller announced, if any: a shorter body fails.
    std::optional<std::int64_t> expectedSize;
};

} // namespace quenlo::loader::advanced
