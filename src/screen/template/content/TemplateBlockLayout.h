#pragma once

#include <memory>

namespace platform::display {
class Quad;
}

namespace screen::tmpl::content {

class TemplateBlockContainer;

// The stacking rule of a block container: each block at the running y plus
// its rounded top padding, the running y then grown by [height + bottom
// padding]. Two invisible spacers make the container's height cover the
// first block's top padding and the space below the last block: the last
// bottom padding once more (so it counts twice) plus the auto padding of
// 15 x the theme's scale (unrounded), which the page meta "settings" /
// "auto-padding" "off" switches off.
class TemplateBlockLayout final {
public:
    TemplateBlockLayout();
    ~TemplateBlockLayout();
    TemplateBlockLayout(const TemplateBlockLayout&) = delete;
    TemplateBlockLayout& operator=(const TemplateBlockLayout&) = delete;

    double contentHeight() const { return _contentHeight; }
    void layout(TemplateBlockContainer& container);
    void dispose();

    // For tests: the spacers, null until first needed.
    platform::display::Quad* spacerTop() const { return _spacerTop.get(); }
    platform::display::Quad* spacerBottom() const { return _spacerBot.get(); }

private:
    void placeSpacerTop(TemplateBlockContainer& container, double height);
    void placeSpacerBottom(TemplateBlockContainer& container, double y, double height);

    std::shared_ptr<platform::display::Quad> _spacerTop;
    std::shared_ptr<platform::display::Quad> _spacerBot;
    double _contentHeight = 0;
};

} // namespace screen::tmpl::content
