#pragma once

#include "model/build/BuildTypes.h"

namespace model::build {

// One language a market's catalogue is offered in.
class BuildLanguage final {
public:
    // Three-letter code (the reply's "alpha3").
    Text code;
    // Display name of the language.
    Text name;

    bool isValid() const { return code.has_value() && name.has_value(); }
};

} // namespace model::build
