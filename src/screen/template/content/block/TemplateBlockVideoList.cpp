/*
 * Builds the link column of a fond box and fits the picture into the box. The base hands in the y
 * where the column starts and gets back the y below it, gap included. Each link becomes a button
 * with a thin line above it, and links with a video also get a listener that fires an intent. The
 * buttons are kept in _buttons in link order.
 */
#include "screen/template/content/block/TemplateBlockVideoList.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockKit.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>

namespace screen::tmpl::content {

using application::utils::scaled;

TemplateBlockVideoList::TemplateBlockVideoList(TemplateBlockContainer* owner, Model model, double width, double height,
                                               double scale)
    : TemplateBlockFondBoxOf(owner, std::move(model), width, height, scale)
{
}

double TemplateBlockVideoList::_headlineGap(double headlineHeight) const
{
    return roundHalfUp(headlineHeight + _gap);
}

double TemplateBlockVideoList::_buildColumn(double y)
{
    // Without links the column takes no height, and not even the trailing gap is added.
    if (!_typed || !_typed->videos || _typed->videos->empty()) return y;
    const auto& links = *_typed->videos;
    const double s = scale;
    const bool single = links.size() == 1;
    // Two columns share what the 60 s gutter leaves: a column width of 660 at scale 1 gives (660 -
    // 60) / 2 = 300 each.
    const double width = single ? _columnWidth : roundHalfUp((_columnWidth - scaled(60, s)) / 2);
    double x = _x0;
    double n = y;
    auto theme = screen::theme::VelmoTheme::current();
    for (std::size_t i = 0; i < links.size(); ++i) {
        const auto& link = links[i];
        auto button = theme ? theme->getBlockButtonVideoListLink() : std::make_shared<platform::ui::Button>();
        button->setMinHeight(scaled(45, s));
        _addButton(button, x, y, width, link ? link->text : std::nullopt);
        auto line = std::make_shared<platform::display::Quad>(button->width(), 1, 0xFFFFFF);
        // From the second row on, the line fills the pixel that h + 1 leaves between rows.
        line->setPosition(x, y - 1);
        line->setTouchable(false);
        _content->addChild(line);
        _buttons.push_back(button);
        if (link && link->video) {
            auto intent = std::make_shared<model::base::ModelIntent>();
            intent->type = link->video->isOnline() ? "video-online" : "video";
            intent->source = link->video->source;
            const std::string title = link->text.value_or("");
            button->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                     platform::makeListener(platform::guarded(
                                         *this, [intent, title](platform::Event&) { fireIntent(intent, title); })));
        }
        const double h = button->height();
        if (single) {
            y += roundHalfUp(h);
            // Here y is the top of the current row and n the lowest bottom so far. With y = 100, a
            // left button of height 45 sets n to 146; a right one of height 70 then starts the
            // next row at max(146, 171) = 171. With an odd count the last left button's bottom
            // stays in n, so the returned height includes it.
            n = y;
        } else if (i % 2 == 0) {
            x = roundHalfUp(x + width + scaled(60, s));
            n += roundHalfUp(h + 1);
        } else {
            x = _x0;
            y = std::max(n, roundHalfUp(y + h + 1));
            n = y;
        }
    }
    return roundHalfUp(n + _gap);
}

void TemplateBlockVideoList::_placePicture()
{
    application::utils::ScaleUtil::objectFitWidth(*_image, scaled(220, scale));
    _content->addChild(_image);
    // The box grows to a taller picture; a shorter one is centred, so a box of 300 and a picture
    // of 200 give y = 50.
    if (_image->height() >= _fond->height()) {
        _fond->setHeight(_image->height());
    } else {
        _image->setY(roundHalfUp(_fond->height() / 2 - _image->height() / 2));
    }
}

} // namespace screen::tmpl::content
