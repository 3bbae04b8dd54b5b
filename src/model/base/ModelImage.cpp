/*
 * Looks up an image's URL by display definition. Lookups all pass through getSource(definition),
 * so an empty URL counts as missing in the fallback, in hasSource and in toString alike.
 */
#include "model/base/ModelImage.h"

namespace model::base {

std::optional<ModelImage::SourceDetail> ModelImage::getSourceDetail(const ThemeScale& theme) const
{
    const std::string definition = theme.definition();
    if (auto url = getSource(definition)) return SourceDetail{*url, theme.definitionScale()};
    // On "sd" the lookup above has already failed, so a second one would only repeat it.
    if (definition != ThemeScale::DEFINITION_SD) {
        if (auto sd = getSource(ThemeScale::DEFINITION_SD)) return SourceDetail{*sd, theme.scale()};
    }
    return std::nullopt;
}

bool ModelImage::hasSource(std::string_view definition) const
{
    return getSource(definition).has_value();
}

Text ModelImage::getSource(std::string_view definition) const
{
    auto it = source.find(definition);
    if (it == source.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

std::string ModelImage::toString() const
{
    return "sd:" + getSource(ThemeScale::DEFINITION_SD).value_or("null")
           + ";hd:" + getSource(ThemeScale::DEFINITION_HD).value_or("null");
}

} // namespace model::base
