#pragma once

#include "screen/popup/PopupBase.h"

#include <cstdint>
#include <memory>

namespace platform::display {
class Image;
class Quad;
class TapGesture;
} // namespace platform::display

namespace platform::ui {
class Label;
class ScrollContainer;
} // namespace platform::ui

namespace screen::popup {

// A full-screen popup that the screen root adds as its own child: an
// optional header bar across the top (brand blue, round(60 x scale) high)
// with the title centred and a close icon whose tap closes the popup, and
// below it a content area that does not scroll and fills the rest of the
// stage on contentBackgroundColor. Subclasses set _hasHeader,
// _isUserCloseable and contentBackgroundColor in their constructors and add
// their content after Popup::_initialize.
class Popup : public PopupBase {
public:
    static constexpr int HEADER_HEIGHT = 60;
    static constexpr int CLOSE_INSET = 22;

    Popup();
    ~Popup() override;

    std::uint32_t contentBackgroundColor = 0xFFFFFF;

    // On the stage: the header, title, close control and content area take
    // the stage's width and height again (the content background keeps its
    // first size).
    void draw() override;
    void dispose() override;

protected:
    void _initialize() override;

    bool _hasHeader = true;
    bool _isUserCloseable = true;
    std::shared_ptr<platform::ui::ScrollContainer> _content;

private:
    double headerHeight() const;
    void placeCloseControl(double width, double height);

    std::shared_ptr<platform::display::TapGesture> _tapGesture;
    std::shared_ptr<platform::display::Sprite> _header;
    std::shared_ptr<platform::display::Quad> _headerBackground;
    std::shared_ptr<platform::display::Image> _closeIcon;
    std::shared_ptr<platform::display::Quad> _closeArea;
    std::shared_ptr<platform::ui::Label> _titleLabel;
};

} // namespace screen::popup
