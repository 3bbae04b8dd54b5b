#pragma once

#include "platform/display/TextFormat.h"
#include "screen/component/navigation/NavigationEntry.h"

#include <optional>

namespace platform::display {
class Image;
}

namespace platform::ui {
class Button;
}

namespace screen::component::navigation {

// A labelled entry round(112 x s) by round(70 x s): the item's text as it is
// (Arial 12 x s, 0xE5EAED, centred, wrapping), the selected skin
// "navigation-item-active", the icons T-normal (and T-active when selected)
// from the texture manager above the label, and an update badge for an item
// with the update accessory, at once when the app already knows of an
// update, else at the app's first "update". Selected while activated.
//
// The parts are built at the first validate() or the first arrival on the
// stage, whichever comes first.
class NavigationEntryButton : public NavigationEntry {
public:
    static constexpr int WIDTH = 112;
    static constexpr int HEIGHT = 70;
    static constexpr int LABEL_PADDING = 5;
    static constexpr int FONT_SIZE = 12;
    static constexpr std::uint32_t LABEL_COLOR = 0xE5EAED;

    NavigationEntryButton(Item item, std::shared_ptr<util::TextureManager> textures, double defaultHeight = NONE);
    ~NavigationEntryButton() override;

    // Null until built.
    const std::shared_ptr<platform::ui::Button>& button() const { return _button; }
    const std::shared_ptr<platform::display::Image>& accessory() const { return _accessory; }

    void activate() override;
    void deactivate() override;
    // Validates the button; the first time, then fixes the label's width.
    void validate() override;

    void dispose() override;

    // The shared label format (made at the first button entry).
    static const platform::display::TextFormat& textFormat();

protected:
    void onAddedToStage() override;
    void build();
    virtual void _buildButton();
    virtual void _registerButtonListener();
    bool _ignoresTap() const override;
    // T-normal and T-active of an item's type, or null.
    std::shared_ptr<platform::display::Image> itemImage(const Item& item, const char* suffix) const;
    static bool hasUpdateAccessory(const Item& item);

    bool _validatedOnce = false;
    std::shared_ptr<platform::ui::Button> _button;
    std::shared_ptr<platform::display::Image> _accessory;

private:
    void _addAccessory();
    bool _built = false;
    static std::optional<platform::display::TextFormat> _textFormat;
};

// The "home" entry: the item's pictures fitted to the bar height are its
// skins, without label, icon or badge.
class NavigationEntryFlat : public NavigationEntryButton {
public:
    using NavigationEntryButton::NavigationEntryButton;

protected:
    void _buildButton() override;
};

} // namespace screen::component::navigation
