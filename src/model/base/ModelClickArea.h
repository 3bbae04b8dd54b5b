#pragma once

#include "model/base/ModelIntent.h"

#include <cmath>

namespace model::base {

// An invisible tappable rectangle of a home block's column, in design pixels.
class ModelClickArea {
public:
    double x = NaN;
    double y = NaN;
    double width = NaN;
    double height = NaN;
    // The area's one intent; a tap fires the one under "default".
    Table<ModelIntent> intents;

    // All four numbers given and an intent table present.
    bool valid() const
    {
        return !std::isnan(x) && !std::isnan(y) && !std::isnan(width) && !std::isnan(height) && intents.has_value();
    }
};

} // namespace model::base
