#pragma once

#include "application/utils/BitmapLoader.h"
#include "platform/display/Sprite.h"

#include <limits>
#include <map>
#include <memory>
#include <string>

namespace model::base {
class ModelButton;
}

namespace platform::display {
class Image;
class Texture;
} // namespace platform::display

namespace platform::ui {
class Button;
}

namespace screen::component::navigation {

// A button of the context-menu bar made from a template file's ModelButton:
// the model's text plus one blank in the format "context-menu-button", its
// "normal" image as the icon left of the label (gap round(10 x scale)) and
// its "hover" image as the icon of the selected and pressed looks. Both
// icons load at once through the bitmap loader; after each arrives the bar
// registered under menuName (when one is on the stage) is laid out again.
//
// Every tap sends "triggered" on this object, then dispatches an Intent of
// the model's intent when it has one.
class ContextMenuButton final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_TRIGGERED = "triggered";
    static constexpr double NONE = std::numeric_limits<double>::quiet_NaN();
    static constexpr int ICON_GAP = 10;

    ContextMenuButton(std::string menuName, std::shared_ptr<model::base::ModelButton> model, double width = NONE,
                      double height = NONE);
    ~ContextMenuButton() override;

    const std::shared_ptr<model::base::ModelButton>& model() const { return _model; }
    const std::shared_ptr<platform::ui::Button>& button() const { return _button; }
    // The widest the button becomes: its width, or, when its pressed or
    // selected icon is wider than its normal icon, the width it takes then.
    double getMaximumWidth() const;
    // Whether an icon load is still under way ("normal" or "hover").
    bool isLoading(const std::string& kind) const { return _tickets.count(kind) != 0; }

    // Releases the icons and their textures, aborts the loads still pending,
    // forgets the model, then the display object.
    void dispose() override;

private:
    using Ticket = application::utils::BitmapLoader::Ticket;
    void loadIcon(const std::string& kind, bool asTexture);
    void onNormalIcon(const application::utils::BitmapLoader::Bitmap& bitmap, double scale);
    void onHoverIcon(const application::utils::BitmapLoader::Bitmap& bitmap, double scale);
    void arrived(const std::string& kind);
    void onTriggered();

    std::string _cMenuString;
    std::shared_ptr<platform::ui::Button> _button;
    std::shared_ptr<model::base::ModelButton> _model;
    std::map<std::string, Ticket> _tickets;
    std::shared_ptr<platform::display::Image> _normalIcon;
    std::shared_ptr<platform::display::Texture> _normalTexture;
    std::shared_ptr<platform::display::Image> _selectedIcon;
    std::shared_ptr<platform::display::Image> _downIcon;
    std::shared_ptr<platform::display::Texture> _hoverTexture;
};

} // namespace screen::component::navigation
