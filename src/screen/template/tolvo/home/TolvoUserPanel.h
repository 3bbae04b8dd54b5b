#pragma once

#include "platform/display/Sprite.h"

#include <memory>

namespace platform::display {
class Image;
class Quad;
} // namespace platform::display
namespace platform::ui {
class Label;
}

namespace screen::tmpl::tolvo {

// The account summary of the loyalty home: the user icon beside the name
// and, when there is one, the company, on a light grey panel with a shadow
// at its top and a line at its bottom. Drawn once, when first on the stage.
class TolvoUserPanel final : public platform::display::Sprite {
public:
    static constexpr std::uint32_t BACKGROUND = 0xE5E5E5;
    static constexpr std::uint32_t LINE_COLOUR = 0xDBDBDB;

    TolvoUserPanel(double width, double height, double scale);

    const std::shared_ptr<platform::ui::Label>& nameLabel() const { return _name; }
    const std::shared_ptr<platform::ui::Label>& companyLabel() const { return _company; }
    const std::shared_ptr<platform::display::Quad>& background() const { return _background; }

    void dispose() override;

private:
    void build();

    double _width;
    double _scale;
    std::shared_ptr<platform::display::Quad> _background;
    std::shared_ptr<platform::ui::Label> _name;
    std::shared_ptr<platform::ui::Label> _company;
    platform::Listener _initListener;
};

} // namespace screen::tmpl::tolvo
