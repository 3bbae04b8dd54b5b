#pragma once

#include "model/base/ModelTypes.h"
#include "platform/core/Value.h"
#include "platform/display/Sprite.h"
#include "screen/component/productsearch/ProductPicture.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::display {
class Image;
class Quad;
class TapGesture;
}
namespace platform::ui {
class Button;
class Label;
}

namespace screen::component::productsearch {

// One row of a product list: the heading (HTML), the picture, the historic
// or discontinued hint and a details button whose tap is a tap on the row.
// A tap anywhere on the row sends "triggered".
class ProductTeaser final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_TRIGGERED = "triggered";

    ProductTeaser(double width, model::base::TextTable translations, std::string heading,
                  std::optional<std::string> imagePath, platform::Value record, bool separator = true);
    ~ProductTeaser() override;

    // The row's height (H); 0 before the row is built.
    double rowHeight() const { return _rowHeight; }
    const platform::Value& record() const { return _record; }

    const std::shared_ptr<platform::ui::Label>& headingLabel() const { return _heading; }
    const std::shared_ptr<platform::ui::Label>& hintLabel() const { return _hintLabel; }
    const std::shared_ptr<platform::display::Image>& hintIcon() const { return _hintIcon; }
    const std::shared_ptr<platform::display::Quad>& separator() const { return _separator; }
    const std::shared_ptr<platform::ui::Button>& detailsButton() const { return _button; }
    const ProductPicture& picture() const { return _picture; }

    void dispose() override;

protected:
    void onAddedToStage() override;

private:
    void _initialize();

    double _width;
    model::base::TextTable _translations;
    std::string _headingText;
    std::optional<std::string> _imagePath;
    platform::Value _record;
    bool _hasSeparator;
    bool _built = false;
    double _rowHeight = 0;
    std::shared_ptr<platform::ui::Label> _heading;
    std::shared_ptr<platform::ui::Label> _hintLabel;
    std::shared_ptr<platform::display::Image> _hintIcon;
    std::shared_ptr<platform::display::Quad> _background;
    std::shared_ptr<platform::display::Quad> _separator;
    std::shared_ptr<platform::ui::Button> _button;
    ProductPicture _picture;
    std::shared_ptr<platform::display::TapGesture> _tap;
};

} // namespace screen::component::productsearch
