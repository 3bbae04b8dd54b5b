#pragma once

#include "screen/popup/DialogPopup.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

namespace screen::popup {

// The layout the app's small dialogs share (confirmation, application
// error, catalogue removal, update): the given width, else 0.37 of the
// longer stage side; paddings round(20 x scale) left, right and top and
// round(10 x scale) below; elements stacked from the top of the content, y
// growing by round(element height + gap) after each; the height fixed to end
// just below the last element plus the bottom padding.
class StandardDialogPopup : public DialogPopup {
public:
    static constexpr double WIDTH_OF_STAGE = 0.37;
    static constexpr double BUTTON_WIDTH = 0.737;

    using DialogPopup::DialogPopup;

protected:
    // Sizes and paddings; the subclasses call it first in _initialize.
    void _initialize() override;

    // A headline (thin headline face at round(20 x scale), word-wrapped to the
    // inner width), its text plus one blank.
    std::shared_ptr<platform::ui::Label> addHeadline(const std::string& text, double gap);
    // A copy text (Arial at round(13 x scale)), plus one blank.
    std::shared_ptr<platform::ui::Label> addCopy(const std::string& text, double gap);
    // A blue button round(width x 0.737) wide, centred in the dialog,
    // labelled " text ".
    std::shared_ptr<platform::ui::Button> addButton(const std::string& text, double gap);
    // Any element at the running position.
    void addElement(const std::shared_ptr<platform::display::DisplayObject>& element, double gap);
    void addGap(double gap);
    // Fixes the height to end below `last` and draws.
    void fitTo(const platform::display::DisplayObject& last);
    // An app text by key (the key itself when there is none).
    static std::string text(const std::string& key);

    double _y = 0;
    double _innerWidth = 0;
};

} // namespace screen::popup
