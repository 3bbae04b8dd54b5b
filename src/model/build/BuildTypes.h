#pragma once

#include "model/base/ModelTypes.h"

#include <string_view>

namespace model::base {
class ModelImage;
}

namespace model::build {

// The catalogue offer uses the content model's value types: a text that may
// be absent, NaN for a number not given, and keyed image tables.
using base::NaN;
using base::Text;

// The images of an offer by image type ("flag", "icon"); absent when the
// reply had none.
using ImageTable = base::Table<base::ModelImage>;

// The image of one type, or nullptr.
std::shared_ptr<base::ModelImage> findImage(const ImageTable& images, std::string_view type);

} // namespace model::build
