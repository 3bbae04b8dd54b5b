#pragma once

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace model::base {
class ModelImage;
}

namespace model::build {

// A text that may be absent: "not given" stays apart from the empty text.
using Text = std::optional<std::string>;

// The images of an offer by image type ("flag", "icon"); absent when the
// reply had none.
using ImageTable = std::optional<std::map<std::string, std::shared_ptr<base::ModelImage>, std::less<>>>;

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The image of one type, or nullptr.
std::shared_ptr<base::ModelImage> findImage(const ImageTable& images, std::string_view type);

} // namespace model::build
