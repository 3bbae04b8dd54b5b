#pragma once

#include "model/base/ModelTypes.h"
#include "platform/display/Sprite.h"
#include "screen/component/productsearch/ProductPicture.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::display {
class NineSliceImage;
class TapGesture;
}
namespace platform::ui {
class Label;
}

namespace screen::component::productsearch {

// The tile of one product line: its name, how many products it holds and
// its picture on the theme's tile background, whose natural size is the
// tile's. A tap anywhere on it sends "triggered".
class ProductTile final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_TRIGGERED = "triggered";

    ProductTile(model::base::TextTable translations, std::string name, std::size_t count,
                std::optional<std::string> imagePath);
    ~ProductTile() override;

    const std::shared_ptr<platform::ui::Label>& nameLabel() const { return _nameLabel; }
    const std::shared_ptr<platform::ui::Label>& countLabel() const { return _countLabel; }
    const ProductPicture& picture() const { return _picture; }

    void dispose() override;

protected:
    void onAddedToStage() override;

private:
    void _initialize();

    model::base::TextTable _translations;
    std::string _name;
    std::size_t _count;
    std::optional<std::string> _imagePath;
    bool _built = false;
    std::shared_ptr<platform::display::NineSliceImage> _background;
    std::shared_ptr<platform::ui::Label> _nameLabel;
    std::shared_ptr<platform::ui::Label> _countLabel;
    ProductPicture _picture;
    std::shared_ptr<platform::display::TapGesture> _tap;
};

// Translation lookup of the result views: the text of a key, empty when the
// translations lack it.
std::string translationOf(const model::base::TextTable& translations, const std::string& key);

} // namespace screen::component::productsearch
