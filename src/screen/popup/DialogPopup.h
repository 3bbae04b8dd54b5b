#pragma once

#include "screen/popup/PopupBase.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace platform::display {
class Quad;
class Stage;
} // namespace platform::display

namespace screen::popup {

// A modal dialog: opened in the stage's pop-up layer over its own black
// overlay (alpha 0.75) that blocks every touch beneath, sized to its content
// plus paddings (at least popupWidth by popupHeight, or exactly popupHeight
// high when _forceSizeByPopupHeight), placed by vAlign, and disposed when it
// closes. Subclasses build their controls into _content in _initialize
// (calling the base first), set popupHeight (and often popupWidth) and call
// draw().
//
// A size that is not a number keeps its side of the background as it is.
class DialogPopup : public PopupBase {
public:
    static constexpr double NONE = std::numeric_limits<double>::quiet_NaN();
    static constexpr const char* EVENT_OPEN = "open";
    static constexpr const char* VALIGN_TOP = "top";
    static constexpr const char* VALIGN_CENTER = "center";
    static constexpr const char* VALIGN_BOTTOM = "bottom";
    static constexpr double OVERLAY_ALPHA = 0.75;

    // A NaN scale takes the theme's scale now.
    explicit DialogPopup(double popupWidth = NONE, double popupHeight = NONE, double scale = NONE);
    ~DialogPopup() override;

    double popupWidth;
    double popupHeight;
    double scale;
    double paddingTop = 0;
    double paddingBottom = 0;
    double paddingLeft = 0;
    double paddingRight = 0;
    std::string vAlign = VALIGN_CENTER;

    // On the application's stage; nothing when already on a stage.
    void open();
    void open(platform::display::Stage& stage);
    // On the stage and the close callback (if any) agrees: leaves the pop-up
    // layer with its overlay, "close", then disposes itself. `force` has no
    // effect on a dialog.
    void close(bool force = false) override;
    // On the stage: the automatic size and the placement.
    void draw() override;

protected:
    void _initialize() override;
    void _autoSize();
    // Places the dialog by vAlign on its bounds (background and content).
    void _center();
    // Flattens the container (or the dialog itself) at the next frame,
    // unless it is flattened already.
    void _flattenOnNextFrame(platform::display::Sprite* container = nullptr);

    std::function<bool()> _closeCallback;
    std::shared_ptr<platform::display::Sprite> _content;
    bool _forceSizeByPopupHeight = false;
    std::shared_ptr<platform::display::Quad> _background;
};

} // namespace screen::popup
