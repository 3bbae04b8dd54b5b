#pragma once

#include "platform/display/Sprite.h"

#include <memory>
#include <string>

namespace platform::display {
class Quad;
class TapGesture;
} // namespace platform::display

namespace platform::ui {
class Label;
}

namespace screen::tmpl::slider {

// The vertical title strip that stands for a slide that is not shown: the
// title reads from bottom to top on a half-transparent white strip as high
// as the slide. Built on its first stage add and flattened on the frame
// after; a tap anywhere on it sends "triggered".
class TemplateSlideNavigatorRibbon final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_TRIGGERED = "triggered";

    TemplateSlideNavigatorRibbon(std::string text, double height);
    ~TemplateSlideNavigatorRibbon() override;

    const std::string text;
    const double ribbonHeight;

    // The strip's width once built (0 before).
    double ribbonWidth() const;

    void dispose() override;

private:
    void _initialize();

    bool _initialized = false;
    std::shared_ptr<platform::ui::Label> _label;
    std::shared_ptr<platform::display::Quad> _background;
    std::shared_ptr<platform::display::TapGesture> _tap;
};

} // namespace screen::tmpl::slider
