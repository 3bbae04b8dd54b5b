#pragma once

#include <memory>
#include <string>

namespace model::base {

// What the content model asks of the theme: the UI scale, the display
// definition of images ("sd" or "hd") and the drawing scale of images of that
// definition. The theme implements it and makes itself current while it
// lives; until then, and whenever none is current, the fixed standard figures
// of a 768-pixel short screen side apply.
class ThemeScale {
public:
    static constexpr const char* DEFINITION_SD = "sd";
    static constexpr const char* DEFINITION_HD = "hd";

    virtual ~ThemeScale() = default;

    virtual double scale() const = 0;
    virtual std::string definition() const = 0;
    virtual double definitionScale() const = 0;

    // The current figures: the one set last, else the standard ones.
    static const ThemeScale& current();
    // Makes `theme` current; nullptr goes back to the standard figures.
    static void setCurrent(std::shared_ptr<const ThemeScale> theme);
};

// Figures fixed at construction.
class FixedThemeScale final : public ThemeScale {
public:
    explicit FixedThemeScale(double scale = 1.0, std::string definition = DEFINITION_SD, double definitionScale = 1.0)
        : _scale(scale), _definition(std::move(definition)), _definitionScale(definitionScale)
    {
    }

    double scale() const override { return _scale; }
    std::string definition() const override { return _definition; }
    double definitionScale() const override { return _definitionScale; }

private:
    double _scale;
    std::string _definition;
    double _definitionScale;
};

} // namespace model::base
