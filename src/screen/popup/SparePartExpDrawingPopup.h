#pragma once

#include "application/utils/BitmapLoader.h"
#include "model/base/ModelTypes.h"
#include "platform/core/Value.h"
#include "screen/popup/Popup.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::display {
class Image;
class MovieClip;
class Texture;
}
namespace screen::component {
class TableObject;
}

namespace screen::popup {

// The exploded drawing of a product in the left half and the table of its
// spare parts in the right half, or either alone. The opener sets the
// fields before pushing the popup; the drawing loads on start, a stop while
// it loads cancels it (the next start loads again).
class SparePartExpDrawingPopup final : public Popup {
public:
    enum class DrawingState { NotLoaded = 0, Loading = 1, Loaded = 2, Failed = 3 };

    static constexpr const char* KEY_HEADER_POS = "popup-expdrawing-sparepart-header-pos";
    static constexpr const char* KEY_HEADER_DESCRIPTION = "popup-expdrawing-sparepart-header-description";
    static constexpr const char* KEY_HEADER_NUMBER = "popup-expdrawing-sparepart-header-number";
    static constexpr const char* KEY_HEADER_VPE = "popup-expdrawing-sparepart-header-vpe";
    static constexpr const char* KEY_ACCESSORY_SPECIAL = "popup-expdrawing-sparepart-accessory-special";
    static constexpr const char* KEY_FOOTER_AVAILABILITY = "popup-expdrawing-sparepart-footer-availability";

    SparePartExpDrawingPopup();
    ~SparePartExpDrawingPopup() override;

    // The file URL of the exploded drawing.
    std::optional<std::string> expDrawing;
    // The spare-part rows, in display order.
    std::optional<std::vector<platform::Value>> spareParts;
    model::base::TextTable translations;

    // The template's text of a key where it holds the key, else the default.
    std::string text(const char* key) const;

    void start() override;
    void stop() override;
    void dispose() override;

    DrawingState drawingState() const { return _drawingState; }
    const std::shared_ptr<component::TableObject>& table() const { return _table; }
    const std::shared_ptr<platform::display::Image>& drawing() const { return _drawing; }
    const std::shared_ptr<platform::display::MovieClip>& loader() const { return _loader; }

protected:
    void _initialize() override;

private:
    void removeLoader();
    double contentWidth() const;

    double _contentHeight = 0;
    DrawingState _drawingState = DrawingState::NotLoaded;
    std::optional<application::utils::BitmapLoader::Ticket> _ticket;
    std::shared_ptr<component::TableObject> _table;
    std::shared_ptr<platform::display::Image> _drawing;
    std::shared_ptr<platform::display::Texture> _drawingTexture;
    std::shared_ptr<platform::display::MovieClip> _loader;
};

} // namespace screen::popup
