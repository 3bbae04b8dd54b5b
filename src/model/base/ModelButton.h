#pragma once

#include "model/base/ModelImage.h"
#include "model/base/ModelIntent.h"

namespace model::base {

// One button of a template's context menu.
class ModelButton {
public:
    // "right" places the button at the right end of the bar; anything else at the left.
    Text align;
    // The label.
    Text text;
    // "normal" is the icon, "hover" the icon of the pressed and selected looks.
    Table<ModelImage> images;
    // Fired when the button is tapped.
    std::shared_ptr<ModelIntent> intent;
};

} // namespace model::base
