/*
 * Adds a success view to the loader popup and decides when that view replaces the loading one. The
 * task's completion reaches onTaskComplete(), which marks the popup finished, lets the base class
 * tell its listeners and then, if the popup still exists, has buildSuccess() draw the result. That
 * method stacks its labels from top to bottom, each one placed from the validated height of the
 * one before, and starts at most one picture load. The load's callbacks share the ticket list and
 * the texture map with dispose(), which aborts what is still pending and frees what has arrived.
 */
#include "screen/popup/tolvo/BookingPopup.h"

#include "app/tolvo/Tolvo.h"
#include "application/utils/ScaleUtil.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/popup/tolvo/TolvoTexts.h"
#include "screen/theme/VelmoTheme.h"
#include "task/tolvo/BookingTask.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace screen::popup::tolvo {

using application::utils::BitmapLoader;
using application::utils::scaled;
using screen::theme::VelmoTheme;

// NaN stands for no slot because 0 would be a possible position; it is unequal even to itself, so
// test it with std::isnan.
BookingPopup::BookingPopup() : _slot(std::numeric_limits<double>::quiet_NaN()) {}

BookingPopup::~BookingPopup() = default;

void BookingPopup::setTask(std::shared_ptr<task::tolvo::BookingTask> task)
{
    // The base keeps the task only as a LoaderTask, while buildSuccess() needs the booking's data
    // and button text. The copy has to come before the move, which empties the parameter.
    _booking = task;
    LoaderPopup::setTask(std::move(task));
}

bool BookingPopup::_runsTask() const
{
    // The base start() asks this before it runs the task, so a finished popup that is started
    // again goes straight on to the ordinary popup start.
    return !_finished && LoaderPopup::_runsTask();
}

void BookingPopup::onTaskComplete(task::tolvo::LoaderTask& source)
{
    // A listener to "complete" may dispose of the popup, so it is pinned for the rest of this call
    // and isDisposed() is asked before anything is built.
    auto pin = lifeline().pin();
    // Set before the listeners are told, so that a start() made from inside one of them does not
    // book a second time.
    _finished = true;
    LoaderPopup::onTaskComplete(source);
    if (isDisposed()) return;
    buildSuccess();
}

std::shared_ptr<platform::ui::Label> BookingPopup::label(const std::string& font, int size, std::uint32_t colour,
                                                         bool bold, bool embedAlways) const
{
    auto l = std::make_shared<platform::ui::Label>();
    const double s = themeScale();
    if (auto theme = VelmoTheme::current())
        theme->applyNewFormatOnProperties(l->textProperties(), false, font, scaled(size, s), colour, bold,
                                          std::nullopt, platform::display::TextAlign::Center, scaled(5, s),
                                          tolvoLanguage());
    if (embedAlways) {
        // The unit is always set in the embedded face.
        l->textProperties().textFormat.font = font;
        l->textProperties().embedFonts = true;
    }
    // On a stage 640 wide with a margin of 35 the label gets 570. The lower bound of 0 covers a
    // missing stage and one narrower than both margins.
    const double W = stage() ? roundHalfUp(stage()->stageWidth()) : 0;
    const double x = scaled(35, s);
    l->setX(x);
    l->setWidth(std::max(0.0, W - 2 * x));
    l->setTouchable(false);
    return l;
}

double BookingPopup::add(const std::shared_ptr<platform::ui::Label>& l, double y)
{
    l->setY(y);
    _successGroup->addChild(l);
    // The height is read only after validation, when it reflects the text and format; callers
    // therefore set the text first and use the result to place the next element.
    l->validate();
    return l->height();
}

void BookingPopup::buildSuccess()
{
    auto* onStage = stage();
    auto theme = VelmoTheme::current();
    // Leaving here keeps the loading view in place, since nothing has been cleared yet.
    if (!_group || !onStage || !theme || !_booking) return;
    clearGroup();
    _view = VIEW_SUCCESS;
    const double s = themeScale();
    const double W = roundHalfUp(onStage->stageWidth());
    const double H = onStage->stageHeight();
    const platform::Value& booking = _booking->data()["booking"];
    // A promotion that is null or of another type counts as none, and the short view is built.
    const bool promotion = booking.is_object() && booking.contains("promotion") && booking["promotion"].is_object();
    const platform::Value promo = promotion ? booking["promotion"] : platform::Value();

    // There are two ways of placing the block. With a promotion everything starts at 0 and is
    // centred at the end, once its height is known. Without one the group keeps the usual 34 % and
    // the block moves up by half of that: on a stage 1000 high the group is at 340, the block at
    // -170, so the headline stands at 170.
    const double blockTop = promotion ? 0 : roundHalfUp(H * CONTENT_TOP);
    _group->setY(blockTop);
    _successGroup = std::make_shared<platform::display::Sprite>();
    _successGroup->setY(promotion ? 0 : roundHalfUp(-0.5 * blockTop));
    _group->addChild(_successGroup);

    const std::uint32_t grey = COPY_COLOUR;
    _headline = label(VelmoTheme::FONT_ARIAL, promotion ? 32 : 28, grey, true);
    _headline->setText(tolvoText("screen-received-headline"));
    const double headlineHeight = add(_headline, 0);

    // A reply without a code value shows 0 points.
    const std::int64_t points =
        booking.is_object() && booking.contains("codeValue") ? app::tolvo::Tolvo::toPoints(booking["codeValue"]) : 0;
    _points = label(VelmoTheme::FONT_LINO630, promotion ? 80 : 90, POINTS_RED, false);
    _points->setText(std::to_string(points));
    const double pointsTop = roundHalfUp(headlineHeight + (promotion ? 10 : 25) * s);
    const double pointsHeight = add(_points, pointsTop);

    _unit = label(VelmoTheme::FONT_LINO630, promotion ? 40 : 50, POINTS_RED, false, true);
    _unit->setText(tolvoText("copy-tolvos"));
    // The unit is drawn up towards the number by 15 units. With the points at 65, a label height
    // of 100 and a scale of 1 it starts at 65 + 85 = 150.
    const double unitTop = pointsTop + roundHalfUp(pointsHeight - 15 * s);
    const double unitHeight = add(_unit, unitTop);

    double y = 0;
    if (!promotion) {
        y = unitTop + roundHalfUp(unitHeight + 75 * s);
    } else {
        y = unitTop + roundHalfUp(unitHeight + 20 * s);
        auto separator = theme->getShadowSeparatorDialogueAlpha();
        // Scaled first, because the centring below reads the resulting width.
        separator->setScale(theme->definitionScale());
        separator->setPosition(roundHalfUp((W - separator->width()) / 2), y);
        separator->setTouchable(false);
        _successGroup->addChild(separator);
        y += scaled(30, s);

        const auto images = task::tolvo::BookingTask::promotionImages(booking);
        const auto small = images.get("small");
        const auto detail = small ? small->getSourceDetail() : std::nullopt;
        if (detail) {
            // The slot is fixed now, although the picture may come later or not at all.
            _slot = y;
            const std::string url = detail->source;
            const double sourceScale = detail->scale;
            const double slotTop = y;
            auto life = lifeline();
            const auto ticket = BitmapLoader::load(
                url,
                [this, life, url, sourceScale, slotTop, W, s](const BitmapLoader::Bitmap& bitmap) {
                    // This test has to precede every use of a member, as the callback may run
                    // after the popup is gone. The lambda holds its own copy of the lifeline for
                    // that purpose.
                    if (!life.alive()) return;
                    _tickets.clear();
                    // Recorded before the early return, so that dispose() frees the texture even
                    // when no picture is shown.
                    _textures[url] = bitmap.texture;
                    if (!_successGroup || !bitmap.image) return;
                    _picture = bitmap.image;
                    _picture->setScale(sourceScale);
                    application::utils::ScaleUtil::objectMaxBounds(*_picture, W, scaled(50, s));
                    _picture->setPosition(roundHalfUp((W - _picture->width()) / 2), slotTop);
                    _picture->setTouchable(false);
                    _successGroup->addChild(_picture);
                },
                [this, life] {
                    if (life.alive()) _tickets.clear();
                });
            // A load that ends before load() returns has already run its callback; storing its
            // ticket afterwards would leave an entry that nothing clears until disposal.
            if (BitmapLoader::isPending(ticket)) _tickets.push_back(ticket);
            // The row takes its 70 units whether or not the load succeeds, so the texts below do
            // not jump when the picture arrives.
            y += scaled(70, s);
        }
        _promotionHeadline = label(VelmoTheme::FONT_ARIAL, 32, grey, true);
        _promotionHeadline->setText(promo.contains("headline") && promo["headline"].is_string()
                                        ? promo["headline"].get<std::string>()
                                        : std::string());
        y += add(_promotionHeadline, y);
        // Without a subline its gap of 15 is left out as well, whereas a missing headline still
        // adds an empty label.
        if (promo.contains("subline") && promo["subline"].is_string()) {
            y += scaled(15, s);
            _promotionSubline = label(VelmoTheme::FONT_LINO630, 40, POINTS_RED, true);
            _promotionSubline->setText(promo["subline"].get<std::string>());
            y += add(_promotionSubline, y);
        }
        y += scaled(40, s);
    }

    _proceed = theme->getButton();
    _proceed->setLabel(_booking->getSuccessButtonText());
    _proceed->setY(y);
    _proceed->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                               platform::makeListener(platform::guarded(*this, [this](platform::Event&) { close(); })));
    _successGroup->addChild(_proceed);
    // The wider of the style's own minimum and 18 % of the stage width wins; the button is then
    // validated so that it can be centred by its real width.
    _proceed->setMinWidth(std::max(_proceed->minWidth(), scaledBy(BUTTON_WIDTH, W)));
    _proceed->validate();
    _proceed->setX(roundHalfUp((W - _proceed->width()) / 2));

    if (promotion) {
        // The button is the last element, so its lower edge is the height of the block. A block of
        // 800 on a stage of 1000 starts at 100.
        const double height = _proceed->y() + _proceed->height();
        _successGroup->setY(roundHalfUp((H - height) / 2));
    } else {
        keepOnStage(*_successGroup);
    }
}

void BookingPopup::dispose()
{
    // Loads are aborted first so that none delivers into a popup being taken apart. The picture
    // leaves the display before the texture it draws from is disposed of, and the base comes last
    // because it clears the group that holds the success view.
    for (auto ticket : _tickets) BitmapLoader::abort(ticket);
    _tickets.clear();
    if (_picture) _picture->removeFromParent(true);
    _picture.reset();
    for (auto& [url, texture] : _textures)
        if (texture) texture->dispose();
    _textures.clear();
    _booking.reset();
    _successGroup.reset();
    _headline.reset();
    _points.reset();
    _unit.reset();
    _promotionHeadline.reset();
    _promotionSubline.reset();
    _proceed.reset();
    LoaderPopup::dispose();
}

} // namespace screen::popup::tolvo
