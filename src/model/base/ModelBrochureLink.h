#pragma once

#include "model/base/ModelIntent.h"

namespace model::base {

class ModelBrochureLink {
public:
    // The link label.
    Text text;
    // Fired when the link is tapped.
    std::shared_ptr<ModelIntent> intent;
};

} // namespace model::base
