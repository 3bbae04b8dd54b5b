/*
 * Builds one gallery item in the arrangement named by the layout string, which is read once when
 * _initialize runs. Texts and shapes are added at once, while the picture comes through
 * _picture.load, whose callback adds the image and then runs the same closing step whether or not
 * a texture arrived. An item without a usable picture skips the load but still reports ready.
 * Since isLast and the model are read during building, they must be set before that. dispose()
 * releases the load before it drops the objects the callback writes to.
 */
#include "screen/template/content/TemplateBlockGallerySliderItem.h"

#include "application/utils/ScaleUtil.h"
#include "model/base/ModelGalleryItem.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockKit.h"
#include "screen/template/content/BlockParts.h"
#include "screen/template/content/GalleryGeometry.h"
#include "screen/theme/VelmoTheme.h"

namespace screen::tmpl::content {

using application::utils::scaled;
using application::utils::ScaleUtil;
using platform::display::Quad;
using theme::VelmoTheme;

namespace {

// An unset text and an empty one count alike: neither makes a label, so neither takes up any
// height.
bool present(const model::base::Text& text)
{
    return text && !text->empty();
}

void placeInto(platform::display::Image& image, const gallery::Box& area)
{
    // The box is worked out from the image's size before objectMaxBounds changes it. Only its x
    // and y are used here; the size comes from the scaling call.
    const gallery::Box box = gallery::fitCentred(image.width(), image.height(), area);
    ScaleUtil::objectMaxBounds(image, area.width, area.height);
    image.setPosition(box.x, box.y);
}

} // namespace

TemplateBlockGallerySliderItem::TemplateBlockGallerySliderItem(std::string layoutName, Model itemModel, double width,
                                                               double height, double scale)
    : TemplateBlockBaseItem(width, height, scale), layout(std::move(layoutName)), model(std::move(itemModel))
{
    dispatchesReadyState = true;
}

TemplateBlockGallerySliderItem::~TemplateBlockGallerySliderItem() = default;

void TemplateBlockGallerySliderItem::_initialize()
{
    // A null model ends here, before anything is added or _dispatchReady is reached, just as an
    // unknown layout name falls through both tests.
    if (!model) return;
    if (layout == LAYOUT_FULL) {
        _initializeLayoutFull();
    } else if (layout == LAYOUT_MIN) {
        _initializeLayoutMin();
    }
}

std::shared_ptr<platform::ui::Label> TemplateBlockGallerySliderItem::_addLabel(std::shared_ptr<platform::ui::Label> label,
                                                                             double x, double y, double width,
                                                                             const std::string& text)
{
    // Wrapping, width and text are all set before validate(), so the height a caller reads from
    // the returned label is that of the wrapped text. The full layout relies on this to stack its
    // labels.
    label->setWordWrap(true);
    label->setPosition(x, y);
    label->setWidth(width);
    label->setText(text + " ");
    addChild(label);
    label->validate();
    return label;
}

void TemplateBlockGallerySliderItem::_initializeLayoutFull()
{
    setTouchable(false);
    auto theme = VelmoTheme::current();
    const double p = gallery::fullItemInset(scale);
    const double e = gallery::fullItemTextWidth(itemWidth, scale);
    // The running lower edge of the texts. With a headline 40 high and a subline 25 high, the copy
    // starts at 65; a missing text adds nothing.
    double y = 0;

    // Transparent and stretched to the whole item; added first, so it lies beneath the texts and
    // the picture.
    auto page = std::make_shared<Quad>(1, 1, VelmoTheme::COLOR_WHITE);
    page->setAlpha(0);
    ScaleUtil::objectStretchDimension(*page, itemWidth, itemHeight);
    addChild(page);

    if (present(model->headline)) {
        _headline = addHeadlineLabel(*this, 30, p, y, e, model->headline, VelmoTheme::COLOR_FONT_BLACK_SMOOTH);
        y += _headline->height();
    }
    if (present(model->subline)) {
        _subline = addHeadlineLabel(*this, 20, p, y, e, model->subline, VelmoTheme::COLOR_FONT_BLACK_SMOOTH);
        y += _subline->height();
    }
    // This label is made by the theme, so without a current theme the copy is left out and the
    // picture area starts where the texts above ended.
    if (present(model->copy) && theme) {
        _copy = _addLabel(theme->getLabelContentBold(), p + 2 * scale, y, e, *model->copy);
        y += _copy->height();
    }

    // The picture gets the space the texts leave, so this can only be computed after the last
    // label is measured. The result is optional and is tested before it is read.
    const auto area = gallery::fullItemPictureArea(itemWidth, itemHeight, roundHalfUp(y), scale);
    // Texts that leave no room: no picture, as without an image.
    if (!area || !parts::hasPicture(model->image)) {
        _dispatchReady();
        return;
    }
    _placeholder = std::make_shared<Quad>(area->width, area->height, VelmoTheme::COLOR_WHITE);
    _placeholder->setAlpha(0);
    _placeholder->setPosition(area->x, area->y);
    addChild(_placeholder);
    // Copied out of the optional and captured by value, because the callback may run after this
    // function has returned and area is gone.
    const gallery::Box box = *area;
    // Runs after the image has been added, or after a failure, and removes the placeholder before
    // sending ready, so a listener finds the item in its final state.
    auto settle = [this] {
        if (_placeholder) _placeholder->removeFromParent(true);
        _placeholder.reset();
        _dispatchReady();
    };
    _picture.load(*this, model->image, [this, box, settle](const auto& texture, double pictureScale) {
        if (texture) {
            _image = parts::pictureImage(texture, pictureScale);
            placeInto(*_image, box);
            addChild(_image);
        }
        settle();
    });
}

void TemplateBlockGallerySliderItem::_initializeLayoutMin()
{
    auto theme = VelmoTheme::current();
    // This local does not get in the way of parts::hasPicture below: a name before :: is looked up
    // among namespaces and types only, so a variable is ignored there.
    const gallery::MinItem parts = gallery::minItem(itemWidth, itemHeight, scale);

    if (present(model->copy) && theme) {
        auto label = theme->getLabelContentBold(true);
        // The copy has a fixed box here, so its height is set before _addLabel validates the
        // label, and the text's length does not move the other parts.
        label->setHeight(parts.copy.height);
        _copy = _addLabel(label, parts.copy.x, parts.copy.y, parts.copy.width, *model->copy);
        // Labels take no touches: the copy's box is part of what a tap may hit.
        if (model->intent) {
            _copy->setTouchable(true);
            _copy->setMinTouchWidth(parts.copy.width);
            _copy->setMinTouchHeight(parts.copy.height);
        }
    }
    // No named light grey for the separator: the theme's separator grey.
    auto separator = std::make_shared<Quad>(parts.separator.width, parts.separator.height, VelmoTheme::COLOR_FONT_GRAY);
    separator->setPosition(parts.separator.x, parts.separator.y);
    // Hidden rather than left out, so the last item keeps the same children as its neighbours.
    if (isLast) separator->setAlpha(0);
    addChild(separator);

    if (model->intent) {
        _tap = makeTap(*this, platform::guarded(*this, [this] {
            // dispose() resets the model, so it is tested again at the time of the tap.
            if (model) fireIntent(model->intent);
        }));
    }

    // Both ways out of this function pass through here, so flattening is requested only when no
    // further child will be added.
    auto finish = [this] {
        _flattenOnNextFrame();
        _dispatchReady();
    };
    if (!parts::hasPicture(model->image)) {
        finish();
        return;
    }
    // Unlike the full layout's placeholder, this one covers the whole item and stays after the
    // load. Index 0 puts it beneath the copy and separator.
    _placeholder = std::make_shared<Quad>(itemWidth, itemHeight, VelmoTheme::COLOR_WHITE);
    _placeholder->setAlpha(0);
    _placeholder->setTouchable(false);
    addChildAt(_placeholder, 0);
    const gallery::Box box = parts.picture;
    _picture.load(*this, model->image, [this, box, finish](const auto& texture, double pictureScale) {
        if (texture) {
            _image = parts::pictureImage(texture, pictureScale);
            placeInto(*_image, box);
            addChild(_image);
        }
        finish();
    });
}

void TemplateBlockGallerySliderItem::dispose()
{
    // The load's callback holds a bare this, so the load is released before the members it uses
    // are reset.
    _picture.release();
    _image.reset();
    parts::dropTap(_tap);
    _headline.reset();
    _subline.reset();
    _copy.reset();
    _placeholder.reset();
    model.reset();
    TemplateBlockBaseItem::dispose();
}

} // namespace screen::tmpl::content
