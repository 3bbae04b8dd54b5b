#pragma once

#include "screen/template/content/BlockPicture.h"
#include "screen/template/content/TemplateBlockBaseItem.h"

#include <memory>
#include <string>

namespace model::base {
class ModelGalleryItem;
}
namespace platform::display {
class Image;
class Quad;
class TapGesture;
} // namespace platform::display
namespace platform::ui {
class Label;
}

namespace screen::tmpl::content {

// One item of the two gallery blocks. Layout "full": a whole page of the
// full-height gallery, texts above the picture shrunk into what the page
// leaves, untouchable. Layout "min": an item of the selectable strip, the
// picture over a centred bold copy and a separator at its right edge,
// flattened once final, its intent fired on a tap. Any other layout builds
// nothing and sends nothing. The item sends "ready" once, when its picture
// has arrived or failed, or at once without a picture.
class TemplateBlockGallerySliderItem final : public TemplateBlockBaseItem {
public:
    static constexpr const char* LAYOUT_FULL = "full";
    static constexpr const char* LAYOUT_MIN = "min";

    using Model = std::shared_ptr<model::base::ModelGalleryItem>;

    TemplateBlockGallerySliderItem(std::string layout, Model model, double width = NONE, double height = NONE,
                                   double scale = NONE);
    ~TemplateBlockGallerySliderItem() override;

    const std::string layout;
    Model model;
    // Set by the selectable strip on its last item before it reaches the stage.
    bool isLast = false;

    // The loaded picture, or null.
    platform::display::Image* image() const { return _image.get(); }
    bool isLoading() const { return _picture.pending(); }

    void dispose() override;

protected:
    void _initialize() override;

private:
    void _initializeLayoutFull();
    void _initializeLayoutMin();
    std::shared_ptr<platform::ui::Label> _addLabel(std::shared_ptr<platform::ui::Label> label, double x, double y,
                                                   double width, const std::string& text);

    std::shared_ptr<platform::ui::Label> _headline;
    std::shared_ptr<platform::ui::Label> _subline;
    std::shared_ptr<platform::ui::Label> _copy;
    std::shared_ptr<platform::display::Image> _image;
    std::shared_ptr<platform::display::Quad> _placeholder;
    std::shared_ptr<platform::display::TapGesture> _tap;
    BlockPicture _picture;
};

} // namespace screen::tmpl::content
