#pragma once

#include "model/base/ModelImage.h"
#include "model/base/ModelIntent.h"

namespace model::base {

// One item of the two gallery blocks.
class ModelGalleryItem {
public:
    Text headline;
    Text subline;
    Text copy;
    std::shared_ptr<ModelImage> image;
    // Fired when the item is tapped.
    std::shared_ptr<ModelIntent> intent;
};

} // namespace model::base
