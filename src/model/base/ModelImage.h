#pragma once

#include "model/base/ModelTypes.h"
#include "model/base/ThemeScale.h"

namespace model::base {

// One image in up to two display definitions.
class ModelImage {
public:
    // What a view loads: the URL and the scale to draw its bitmap at.
    struct SourceDetail {
        std::string source;
        double scale;
    };

    // The role and key in the owner's image table ("normal", "teaser", ...).
    Text type;
    double width = NaN;
    double height = NaN;
    // URL per display definition, "sd" and "hd". An empty URL counts as missing.
    std::map<std::string, std::string, std::less<>> source;

    // The URL of the theme's definition with its definitionScale; else, on a
    // definition other than "sd", the "sd" URL with the full UI scale; else
    // none (there is no fall-back from "sd" to "hd").
    std::optional<SourceDetail> getSourceDetail() const { return getSourceDetail(ThemeScale::current()); }
    std::optional<SourceDetail> getSourceDetail(const ThemeScale& theme) const;

    bool hasSource(std::string_view definition) const;
    // The URL of a definition; without one, of the current theme's definition.
    Text getSource() const { return getSource(ThemeScale::current().definition()); }
    Text getSource(std::string_view definition) const;

    // "sd:<url>;hd:<url>", a missing URL written as "null".
    std::string toString() const;
};

} // namespace model::base
