/*
 * Builds a strip of tappable flags on the first stage add and keeps one detail item, with name and
 * language rows, in step with the flag in the frame. The scroll position is the shared source of
 * truth: currentIndex() turns it into an entry index, and taps and detail creation both read that
 * index. A tap or drag removes the detail item, and the end of the scroll asks for a new one, with
 * _detailState and two pending slots ordering the overlapping fades. Flag pictures load in
 * parallel, counted by _loadCount, and report by index into _items. Language taps end in an
 * intent, either fired directly or handed to a confirmation popup. dispose() aborts loads, stops
 * tweens and releases gestures before the display objects go.
 */
#include "screen/component/market/MarketSlider.h"

#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/utils/ScaleUtil.h"
#include "model/base/ModelImage.h"
#include "model/base/ModelIntent.h"
#include "model/base/ModelParameter.h"
#include "model/build/BuildLanguage.h"
#include "model/build/BuildMarket.h"
#include "platform/anim/Juggler.h"
#include "platform/anim/Tween.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TapGesture.h"
#include "platform/display/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/Dispatcher.h"
#include "screen/Intent.h"
#include "screen/ScreenMath.h"
#include "screen/component/market/MarketText.h"
#include "screen/popup/ConfirmationPopup.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cmath>

namespace screen::component::market {

using application::utils::BitmapLoader;
using application::utils::ScaleUtil;
using application::utils::scaled;
using model::build::BuildLanguage;
using model::build::BuildMarket;
using platform::anim::Juggler;
using platform::anim::Tween;
using screen::theme::VelmoTheme;

namespace {

// Sets only linkage and type; chooseLanguage attaches its own parameter collection before firing.
std::shared_ptr<model::base::ModelIntent> intentOf(const char* type)
{
    auto model = std::make_shared<model::base::ModelIntent>();
    model->linkage = "default";
    model->type = type;
    return model;
}

// The intent lives for one dispatch only, while the model is shared, so a model held by a popup
// callback can be fired later.
void fire(const std::shared_ptr<model::base::ModelIntent>& model)
{
    auto intent = std::make_shared<Intent>(model);
    intent->dispatch();
    intent->dispose();
}

// Checks the app, then the build, then its validity, so callers may dereference the app and its
// build once this returned true.
bool validBuild()
{
    auto* app = app::KolApp::instance();
    return app && app->build() && app->build()->isValid();
}

// A tap recogniser on the object whose recognition runs `fn`, guarded by `owner`.
std::shared_ptr<platform::display::Gesture> onTap(platform::display::DisplayObject& object,
                                                  const platform::Disposable& owner, std::function<void()> fn)
{
    // The caller has to keep the returned recogniser and release it through disposeGesture; this
    // class stores it beside the object it belongs to.
    auto tap = std::make_shared<platform::display::TapGesture>(object, 1);
    tap->addEventListener(platform::display::Gesture::EVENT_RECOGNIZED,
                          platform::makeListener(platform::guarded(owner, [fn](platform::Event&) { fn(); })));
    return tap;
}

// The slot is emptied before the gesture is disposed, so calling this again on the same slot, or
// on one never filled, does nothing.
void disposeGesture(std::shared_ptr<platform::display::Gesture>& gesture)
{
    if (auto g = std::exchange(gesture, nullptr)) g->dispose();
}

} // namespace

MarketSlider::MarketSlider(task::kol::MarketList marketData, double slideWidth, double slideHeight, double scale)
    : marketData(std::move(marketData)), slideWidth(slideWidth), slideHeight(slideHeight), scale(scale)
{
    // Events with another target are ignored, and _built limits the build to one run. The listener
    // is kept as a member because the same object is needed to remove it again, here from inside
    // its own call.
    _stageAddListener = platform::makeListener([this](platform::Event& e) {
        if (e.target() != this || _built) return;
        removeEventListener(EVENT_ADDED_TO_STAGE, _stageAddListener);
        _onStageAdd();
    });
    addEventListener(EVENT_ADDED_TO_STAGE, _stageAddListener);
}

MarketSlider::~MarketSlider() = default;

// Never returns null: without a theme or a texture the caller gets an empty sprite, so layout code
// can position and measure the result unconditionally.
std::shared_ptr<platform::display::DisplayObject> MarketSlider::themeImage(const std::string& name) const
{
    auto theme = VelmoTheme::current();
    const auto* texture = theme ? theme->getTexture(name) : nullptr;
    if (!texture) return std::make_shared<platform::display::Sprite>();
    return texture->makeSkin(theme->definitionScale());
}

void MarketSlider::_onStageAdd()
{
    // Set before any flag is requested, because _checkLoadCount refuses to send "ready" while it
    // is false.
    _built = true;
    _entries = marketData.markets;
    // The sizes are stored as whole pixels, and their sum is the page width that flag positions,
    // scroll offsets and currentIndex() all have to share.
    _itemWidth = scaled(134, scale);
    _itemHeight = scaled(104, scale);
    _itemPad = scaled(26, scale);
    const double page = _itemWidth + _itemPad;

    _frame = themeImage("template-market-image-selection-box");
    _frame->setPosition(roundHalfUp((slideWidth - _frame->width()) / 2), 0);
    addChild(_frame);

    _scroller = std::make_shared<platform::ui::ScrollContainer>();
    _scroller->setPosition(_frame->x() + scaledBy(18, scale), scaledBy(66, scale));
    // The viewport is exactly one page wide, so snapping to pages stops with one flag in the
    // frame. Clipping is off so that the neighbouring flags stay visible outside the viewport.
    _scroller->setWidth(page);
    _scroller->setHeight(_itemHeight);
    _scroller->setClipContent(false);
    _scroller->setSnapToPages(true);
    _scroller->setPageThrowDuration(PAGE_THROW);
    _scroller->setHasElasticEdges(true);
    _scroller->setHorizontalScrollBarFactory([] { return nullptr; });
    _scroller->setVerticalScrollBarFactory([] { return nullptr; });
    _scroller->setVerticalScrollPolicy(platform::ui::ScrollPolicy::Off);
    // Horizontal dragging stays off until showAll() or the end of the slide-in switches it to
    // Auto, at the same time as the scroll handlers are attached.
    _scroller->setHorizontalScrollPolicy(platform::ui::ScrollPolicy::Off);
    addChild(_scroller);

    // With a valid catalogue only its market counts; else the default market.
    int selected = -1;
    if (validBuild()) {
        const auto& installed = app::KolApp::instance()->build()->market;
        // A build without a market skips the loop, and one whose market is not in the list finds
        // no match. Both leave selected at -1, without falling back to the default market.
        for (std::size_t n = 0; n < _entries.size() && installed; ++n) {
            if (_entries[n]->code == installed) {
                selected = int(n);
                break;
            }
        }
    } else {
        for (std::size_t n = 0; n < _entries.size(); ++n) {
            if (_entries[n]->isDefault) {
                selected = int(n);
                break;
            }
        }
    }
    _hasSelectedMarket = selected >= 0;
    // Index 0 here can mean either the first market or no preselection at all; _hasSelectedMarket
    // tells the two apart.
    _position = std::max(0, selected);

    for (std::size_t n = 0; n < _entries.size(); ++n) _createFlagItem(_entries[n], int(n));
    if (_hasSelectedMarket) {
        for (auto& item : _items) item.sprite->setVisible(false);
        _items[std::size_t(_position)].sprite->setVisible(true);
    }
    _scroller->validate();
    // Flag n sits at n pages, so with a page of 160 a preselected index 2 scrolls to 320.
    _scroller->setHorizontalScrollPosition(_position * page);

    // Added after the scroller so that it draws above the flags, and made untouchable so that taps
    // reach the flags below it.
    _frameOverlay = themeImage("template-market-image-selection-box-overlay");
    _frameOverlay->setPosition(_frame->x(), _frame->y());
    _frameOverlay->setTouchable(false);
    addChild(_frameOverlay);

    const bool several = _entries.size() > 1;
    if (several && _hasSelectedMarket) {
        // The show-all button right of the frame.
        _showAll = std::make_shared<platform::display::Sprite>();
        const double left = _frame->x() + _frame->width() + scaledBy(45, scale);
        // The label gets what is left of the slide after the button's left edge and a right
        // margin: a slide of 640, a left edge of 400 and a margin of 30 leave 210. A narrow slide
        // gives 0 rather than a negative width.
        const double width = std::max(0.0, slideWidth - left - scaledBy(30, scale));
        auto icon = themeImage("template-market-button-show-all-icon");
        LabelStyle style(VelmoTheme::FONT_ARIAL, scaled(14, scale), VelmoTheme::COLOR_WHITE, true);
        const double labelX = icon->width() + scaledBy(5, scale);
        auto label = makeLabel(style, globalText("tpl-market-button-show-all") + " ", std::max(0.0, width - labelX));
        const double height = std::min(_frame->height(), std::max(icon->height(), label->height()));
        auto area = std::make_shared<platform::display::Quad>(std::max(1.0, width), std::max(1.0, height), 0xFFFFFF);
        // The transparent quad is the single hit area for the whole button, which is why the icon
        // and label are made untouchable. Its sides are at least 1, so it never has an empty size.
        area->setAlpha(0);
        _showAll->addChild(area);
        icon->setPosition(0, roundHalfUp((height - icon->height()) / 2));
        label->setPosition(labelX, roundHalfUp((height - label->height()) / 2));
        icon->setTouchable(false);
        label->setTouchable(false);
        _showAll->addChild(icon);
        _showAll->addChild(label);
        _showAll->setPosition(left, roundHalfUp(_frame->y() + (_frame->height() - height) / 2));
        addChild(_showAll);
        _showAllTap = onTap(*area, *this, [this] { showAll(); });
        _createDetailItem();
    } else if (several) {
        // Every flag slides in from the right edge.
        _slidesIn = true;
        // Input is blocked while the strip moves and is given back in the slide's completion, once
        // the scroll handlers are in place.
        setTouchable(false);
        _frame->setAlpha(0);
        _frameOverlay->setAlpha(0);
        // Creates the detail item invisible and without its own fade. No fade will then advance
        // the state, so it is set to Shown by hand, and the alpha is raised only when the slide
        // has ended.
        _createDetailItemCreator(false);
        _detailState = DetailState::Shown;
        // The final x has to be read before the scroller is moved to the right edge.
        const double targetX = _scroller->x();
        _scroller->setX(slideWidth);
        auto slide = Tween::create(*_scroller, SLIDE_IN, platform::anim::transitions::easeOut);
        slide->to("x", targetX);
        slide->onComplete(platform::guarded(*this, [this] {
            _scroller->setHorizontalScrollPolicy(platform::ui::ScrollPolicy::Auto);
            attachScrollHandlers();
            setTouchable(true);
            for (auto* object : {_frame.get(), _frameOverlay.get()}) {
                auto fade = Tween::create(*object, DETAIL_FADE);
                fade->to("alpha", 1);
                Juggler::main().add(fade);
            }
            if (_detailItem) {
                auto fade = Tween::create(*_detailItem->sprite, DETAIL_FADE);
                fade->to("alpha", 1);
                Juggler::main().add(fade);
            }
        }));
        Juggler::main().add(slide);
    } else {
        _createDetailItem();
    }
    // Covers the case where no load is outstanding, for example when the flags all use the
    // fallback; otherwise the last load callback sends "ready".
    _checkLoadCount();
}

// Runs once at most, since a second set of listeners would handle each scroll twice. The flag also
// changes currentIndex(): from here on a scroll position of 0 means the first flag, not the
// preselected one.
void MarketSlider::attachScrollHandlers()
{
    if (_scrollHandlersAttached || !_scroller) return;
    _scrollHandlersAttached = true;
    _scroller->addEventListener(platform::ui::Scroller::EVENT_BEGIN_INTERACTION,
                                platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                    _removeDetailItem();
                                })));
    _scroller->addEventListener(platform::ui::Scroller::EVENT_SCROLL_COMPLETE,
                                platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                    _createDetailItem();
                                })));
}

void MarketSlider::_createFlagItem(const std::shared_ptr<BuildMarket>& market, int index)
{
    const double page = _itemWidth + _itemPad;
    FlagItem item;
    item.market = market;
    item.sprite = std::make_shared<platform::display::Sprite>();
    item.sprite->setX(index * page);
    // The hit area spans the full page, padding included, so neighbouring flags leave no dead gap
    // between them. The picture placed above it is untouchable.
    auto area = std::make_shared<platform::display::Quad>(page, _itemHeight, 0xFFFFFF);
    area->setAlpha(0);
    item.sprite->addChild(area);
    item.tap = onTap(*area, *this, [this, index] { tapFlag(index); });
    _scroller->addChild(item.sprite);
    // The item has to be in _items before its picture is resolved, because the callbacks look it
    // up by index. They capture no reference to it, since later insertions may move the vector's
    // elements.
    _items.push_back(item);

    auto flag = market ? market->getFlag() : nullptr;
    auto detail = flag ? flag->getSourceDetail() : std::nullopt;
    // Key for the ticket and texture maps; a market without a code uses its index as text.
    const std::string code = market && market->code ? *market->code : std::to_string(index);
    auto useFallback = [this, index] {
        auto theme = VelmoTheme::current();
        const auto* texture = theme ? theme->getTexture("template-market-image-flag-fallback") : nullptr;
        // If the theme has no fallback picture either, the item stays an empty but tappable area.
        if (!texture || !texture->texture) return;
        auto image = std::make_shared<platform::display::Image>(texture->texture);
        _items[std::size_t(index)].fallback = true;
        placeFlag(_items[std::size_t(index)], image, theme->definitionScale());
    };
    if (!detail || detail->source.empty()) {
        useFallback();
        return;
    }
    // Counted before the request starts, so that each callback's decrement has its matching
    // increment even if it runs during the call.
    ++_loadCount;
    const double sourceScale = detail->scale;
    const auto ticket = BitmapLoader::load(
        detail->source,
        platform::guarded(*this,
                          [this, code, index, sourceScale](const BitmapLoader::Bitmap& bitmap) {
                              _loaderTickets.erase(code);
                              // A texture held earlier under this code is released, unless the
                              // loader handed back the very same one, which must stay alive.
                              if (auto old = _flags[code]; old && old != bitmap.texture) old->dispose();
                              _flags[code] = bitmap.texture;
                              if (bitmap.image) placeFlag(_items[std::size_t(index)], bitmap.image, sourceScale);
                              // The count drops after the picture is placed, so the last flag is
                              // already in the strip when "ready" goes out.
                              --_loadCount;
                              _checkLoadCount();
                          }),
        platform::guarded(*this, [this, code, useFallback] {
            _loaderTickets.erase(code);
            useFallback();
            --_loadCount;
            _checkLoadCount();
        }));
    // A load that has already answered has erased its key by now. Storing its ticket anyway would
    // leave a stale entry for dispose() to abort.
    if (BitmapLoader::isPending(ticket)) _loaderTickets[code] = ticket;
}

void MarketSlider::placeFlag(FlagItem& item, const std::shared_ptr<platform::display::Image>& image, double sourceScale)
{
    // An item holds one picture at most, so an earlier one is disposed before the new one is
    // added.
    if (item.flag) item.flag->removeFromParent(true);
    image->setScale(sourceScale);
    ScaleUtil::objectMaxBounds(*image, _itemWidth, _itemHeight);
    // Centres the picture in the item, which itself starts half a padding into the page. With
    // padding 26 and an item of 134 by 104, a picture of 100 by 80 lands at x 13 + 17 = 30 and y
    // 12.
    image->setPosition(roundHalfUp(_itemPad / 2.0 + (_itemWidth - image->width()) / 2),
                       roundHalfUp((_itemHeight - image->height()) / 2));
    image->setTouchable(false);
    item.sprite->addChild(image);
    item.flag = image;
}

// Called after the build and after each load; _readySent keeps the event to a single dispatch.
void MarketSlider::_checkLoadCount()
{
    if (_loadCount > 0 || _readySent || !_built) return;
    _readySent = true;
    dispatchEventWith(EVENT_READY);
}

// Rounds the scroll position to the nearest page, so with a page of 160 a position of 250 gives
// 1.56 and therefore index 2. The result is clamped to the entries, and the end of a real scroll
// range counts as the last one. Returns 0 before the build and after dispose().
int MarketSlider::currentIndex() const
{
    if (!_scroller || _entries.empty()) return 0;
    const double h = _scroller->horizontalScrollPosition();
    const int last = int(_entries.size()) - 1;
    // Until the handlers are attached, a position of 0 or less is not taken as a user's choice,
    // and the preselected index is returned instead.
    if (h <= 0) return _scrollHandlersAttached || !_hasSelectedMarket ? 0 : _position;
    if (h >= _scroller->maxHorizontalScrollPosition() && _scroller->maxHorizontalScrollPosition() > 0) return last;
    const double page = _itemWidth + _itemPad;
    return std::clamp(int(std::lround(h / page)), 0, last);
}

void MarketSlider::showAll()
{
    // The button doubles as the marker that flags are hidden; once it is gone, further calls do
    // nothing.
    if (!_showAll) return;
    disposeGesture(_showAllTap);
    _showAll->removeFromParent(true);
    _showAll.reset();
    _scroller->setHorizontalScrollPolicy(platform::ui::ScrollPolicy::Auto);
    attachScrollHandlers();
    for (auto& item : _items) {
        // The preselected flag is already visible and keeps its full alpha; only the hidden ones
        // fade in.
        if (item.sprite->visible()) continue;
        item.sprite->setVisible(true);
        item.sprite->setAlpha(0);
        auto fade = Tween::create(*item.sprite, SHOW_ALL_FADE);
        fade->to("alpha", 1);
        Juggler::main().add(fade);
    }
}

void MarketSlider::tapFlag(int index)
{
    if (!_scroller || index < 0 || index >= int(_items.size())) return;
    // Flags still hidden behind "show all" and the flag already in the frame are ignored, so the
    // detail item is not removed without a scroll following.
    if (!_items[std::size_t(index)].sprite->visible() || index == currentIndex()) return;
    _removeDetailItem();
    // The throw takes 1 second and the detail fade 0.5, so normally the old item is gone when the
    // scroll completes and the new one is created directly. If the removal is still running then,
    // the create waits.
    _scroller->scrollToPageIndex(index, 0, PAGE_THROW);
}

// Detail item life cycle: a create or removal asked for while a fade runs
// waits in its slot for that fade's end; a later request of the same kind
// replaces it.
void MarketSlider::_createDetailItem()
{
    // A queued create runs when a removal ends, and it reads currentIndex() only then, so it shows
    // the market in the frame at that moment rather than the one at the time of the request.
    switch (_detailState) {
    case DetailState::None: _createDetailItemCreator(true); break;
    case DetailState::Adding:
    case DetailState::Shown:
    case DetailState::Removing: _detailAddComplete = [this] { _createDetailItem(); }; break;
    }
}

void MarketSlider::_removeDetailItem()
{
    // A removal followed by a create, both asked for during Adding, fill both slots: the fade-in
    // ends and starts the removal, whose end starts the create.
    switch (_detailState) {
    case DetailState::None:
    case DetailState::Removing: break;
    case DetailState::Adding: _detailRemoveComplete = [this] { _removeDetailItemRemover(); }; break;
    case DetailState::Shown: _removeDetailItemRemover(); break;
    }
}

void MarketSlider::_removeDetailItemRemover()
{
    if (!_detailItem) {
        _detailState = DetailState::None;
        return;
    }
    _detailState = DetailState::Removing;
    // Stops a fade-in still running on this sprite, as can happen after the slide-in, so that two
    // tweens do not drive the same alpha.
    Juggler::main().removeTweens(_detailItem->sprite.get());
    fadeDetail(0, DETAIL_FADE, [this] {
        if (_detailItem) {
            for (auto& row : _detailItem->rows) disposeGesture(row.tap);
            _detailItem->sprite->removeFromParent(true);
        }
        _detailItem.reset();
        // The state has to be None before the pending create runs, or that request would queue
        // itself again. Its slot is emptied first, so a request made during the call is kept.
        _detailState = DetailState::None;
        if (auto pending = std::exchange(_detailAddComplete, nullptr)) pending();
    });
}

// Needs an existing _detailItem, and the callback does the state change; a target above 0 eases
// out, a target of 0 eases in.
void MarketSlider::fadeDetail(double to, double seconds, std::function<void()> done)
{
    auto fade = Tween::create(*_detailItem->sprite, seconds,
                              to > 0 ? platform::anim::transitions::easeOut : platform::anim::transitions::easeIn);
    fade->to("alpha", to);
    fade->onComplete(platform::guarded(*this, std::move(done)));
    Juggler::main().add(fade);
}

void MarketSlider::_createDetailItemCreator(bool fade)
{
    // Without entries nothing is built, and the state stays as it was.
    if (_entries.empty()) return;
    const auto market = _entries[std::size_t(currentIndex())];
    DetailItem detail;
    detail.market = market;
    detail.sprite = std::make_shared<platform::display::Sprite>();
    detail.sprite->setAlpha(0);
    // On the stage first, so that styled controls are measured in their style.
    addChild(detail.sprite);

    LabelStyle nameStyle(VelmoTheme::FONT_ARIAL, scaled(13, scale), VelmoTheme::COLOR_FONT_GRAY_SMOOTH, true);
    nameStyle.align = platform::display::TextAlign::Center;
    detail.name = makeLabel(nameStyle, " " + market->name.value_or(std::string()) + " ", scaledBy(147, scale));
    detail.name->setPosition(_frame->x() + scaledBy(21, scale), scaledBy(32, scale));
    detail.name->setTouchable(false);
    // Long names are capped at a fixed height so that they do not grow down into the flag.
    if (detail.name->height() > scaledBy(40, scale)) detail.name->setHeight(scaledBy(40, scale));
    detail.sprite->addChild(detail.name);

    const double listWidth = scaledBy(500, scale);
    const double top = roundHalfUp(_frame->y() + _frame->height() + scaledBy(44, scale));
    detail.languages = std::make_shared<platform::ui::ScrollContainer>();
    detail.languages->setPosition(roundHalfUp((slideWidth - listWidth) / 2), top);
    detail.languages->setWidth(listWidth);
    // The list takes the height left below the frame: a slide of 600 with the list starting at 320
    // gives 280. It stays at least 1 when nothing is left.
    detail.languages->setHeight(std::max(1.0, slideHeight - top));
    detail.languages->setHorizontalScrollPolicy(platform::ui::ScrollPolicy::Off);
    detail.languages->setVerticalScrollPolicy(platform::ui::ScrollPolicy::Auto);
    detail.languages->setHasElasticEdges(true);
    detail.languages->setHorizontalScrollBarFactory([] { return nullptr; });
    detail.languages->setVerticalScrollBarFactory([] { return nullptr; });
    detail.sprite->addChild(detail.languages);

    const double column = scaledBy(330, scale);
    double y = 0;
    if (market->languages) {
        for (const auto& language : *market->languages) {
            auto row = _createDetailItemButton(*market, language, column, *detail.languages);
            // The indent centres the column in the list, as (500 - 330) / 2 = 85 before scaling.
            row.sprite->setPosition(scaledBy(85, scale), y);
            y = roundHalfUp(y + row.sprite->height() + scaledBy(7, scale));
            detail.rows.push_back(std::move(row));
        }
    }
    // Stored before the fade starts, because fadeDetail works on _detailItem. With fade false,
    // state and alpha are left to the caller.
    _detailItem = std::move(detail);
    if (!fade) return;
    _detailState = DetailState::Adding;
    fadeDetail(1, DETAIL_FADE, [this] {
        _detailState = DetailState::Shown;
        if (auto pending = std::exchange(_detailRemoveComplete, nullptr)) pending();
    });
}

MarketSlider::LanguageRow MarketSlider::_createDetailItemButton(const BuildMarket& market,
                                                                const std::shared_ptr<BuildLanguage>& language,
                                                                double width, platform::ui::ScrollContainer& into)
{
    LanguageRow row;
    row.language = language;
    row.sprite = std::make_shared<platform::display::Sprite>();
    // The row joins the list, already on the stage, before its controls are made, so they too are
    // measured in their style.
    into.addChild(row.sprite);
    auto* app = app::KolApp::instance();
    const auto& build = app ? app->build() : nullptr;
    // validBuild() has to come first: it guarantees that build is not null when its market and
    // language are compared.
    row.installed = validBuild() && build->market == market.code && language && build->language == language->code;
    LabelStyle style(VelmoTheme::FONT_ARIAL, scaled(16, scale), VelmoTheme::COLOR_WHITE, true);
    const std::string name = (language && language->name ? *language->name : std::string()) + " ";
    double contentHeight = 0;
    if (row.installed) {
        row.label = makeLabel(style, name, width);
        // The label shrinks to its text plus a small reserve, so that the width test below
        // compares real content and not the full column.
        row.label->setWidth(std::min(width, row.label->textWidth() + 10));
        row.label->validate();
        auto theme = VelmoTheme::current();
        row.removeButton = theme ? theme->getButtonBlueSmall() : std::make_shared<platform::ui::Button>();
        row.removeButton->setLabel(" " + globalText("tpl-market-button-remove-catalogue") + " ");
        row.sprite->addChild(row.label);
        row.sprite->addChild(row.removeButton);
        row.removeButton->validate();
        if (row.removeButton->width() > width) {
            row.removeButton->setWidth(width);
            row.removeButton->validate();
        }
        row.removeButton->setX(width - row.removeButton->width());
        // When both do not fit side by side, the button moves below the label: in a column of 330,
        // a label of 200 and a button of 150 need 350.
        if (row.label->width() + row.removeButton->width() > width) {
            row.removeButton->setY(roundHalfUp(row.label->height()));
        } else {
            row.removeButton->setY(roundHalfUp((row.label->height() - row.removeButton->height()) / 2));
            // A button taller than the label would start above the row, so both are shifted down.
            // A label of 20 and a button of 40 give -10, which becomes label y 10, button y 0 and
            // a content height of 40.
            if (row.removeButton->y() < 0) {
                row.label->setY(-row.removeButton->y());
                row.removeButton->setY(0);
            }
        }
        row.removeButton->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                           platform::makeListener(platform::guarded(*this, [](platform::Event&) {
                                               fire(intentOf("remove-build"));
                                           })));
        contentHeight = std::max(row.label->y() + row.label->height(),
                                 row.removeButton->y() + row.removeButton->height());
    } else {
        auto icon = themeImage("button-arrow-right-small-icon");
        row.label = makeLabel(style, name, std::max(0.0, width - icon->width() - scaledBy(10, scale)));
        contentHeight = std::max(row.label->height(), icon->height());
        auto area = std::make_shared<platform::display::Quad>(width, std::max(1.0, contentHeight), 0xFFFFFF);
        area->setAlpha(0);
        row.sprite->addChild(area);
        row.label->setY(roundHalfUp((contentHeight - row.label->height()) / 2));
        row.label->setTouchable(false);
        icon->setPosition(width - icon->width(), roundHalfUp((contentHeight - icon->height()) / 2));
        icon->setTouchable(false);
        row.sprite->addChild(row.label);
        row.sprite->addChild(icon);
        // The tap can come long after this call, so it keeps its own copy of the market instead of
        // the reference passed in.
        auto marketCopy = std::make_shared<BuildMarket>(market);
        row.tap = onTap(*area, *this, [this, marketCopy, language] {
            if (language) chooseLanguage(*marketCopy, *language);
        });
    }
    auto theme = VelmoTheme::current();
    // Placed below the measured content, the separator adds to the row's height, which the caller
    // uses to position the next row.
    if (auto separator = theme ? theme->getSeparatorAlpha() : nullptr) {
        ScaleUtil::objectStretchDimension(*separator, width, separator->height());
        separator->setY(roundHalfUp(contentHeight + scaledBy(7, scale)));
        separator->setTouchable(false);
        row.sprite->addChild(separator);
    }
    return row;
}

void MarketSlider::chooseLanguage(const BuildMarket& market, const BuildLanguage& language)
{
    auto model = intentOf("build-package-configurator");
    model->parameters = std::make_shared<model::base::ModelParameterCollection>();
    // Missing codes are sent as empty strings, so both parameters are present in every case.
    model->parameters->addParam(
        std::make_shared<model::base::ModelParameter>("market", market.code.value_or(std::string())));
    model->parameters->addParam(
        std::make_shared<model::base::ModelParameter>("language", language.code.value_or(std::string())));
    // With no valid catalogue installed there is nothing to confirm, and the intent goes out at
    // once.
    if (!validBuild()) {
        fire(model);
        return;
    }
    auto* application = application::core::Application::instance();
    auto root = application ? std::dynamic_pointer_cast<screen::Dispatcher>(application->dispatcher()) : nullptr;
    // The popup needs the root dispatcher; without one the choice is dropped and no intent is
    // fired.
    if (!root) return;
    auto confirm = std::make_shared<screen::popup::ConfirmationPopup>();
    confirm->tHeadline = globalText("dialogue-install-confirm-headline");
    confirm->tCopy = globalText("dialogue-install-confirm-copy");
    // The callback shares ownership of the model, which keeps it alive until the popup is
    // answered.
    confirm->onConfirm = [model] { fire(model); };
    root->pushPopup(confirm);
}

// Also works when the slider was never built, since the maps and vectors are then empty and null
// objects are skipped. Afterwards showAll() and tapFlag() return early because their pointers are
// reset.
void MarketSlider::dispose()
{
    for (const auto& [code, ticket] : _loaderTickets) BitmapLoader::abort(ticket);
    _loaderTickets.clear();
    // Only loaded textures are in this map; the fallback picture uses the theme's texture, which
    // is not disposed here.
    for (auto& [code, texture] : _flags) {
        if (texture) texture->dispose();
    }
    _flags.clear();
    // Dropped so that no queued create or removal outlives the detail item.
    _detailAddComplete = nullptr;
    _detailRemoveComplete = nullptr;
    auto& juggler = Juggler::main();
    for (auto* object : {static_cast<platform::display::DisplayObject*>(_scroller.get()), _frame.get(),
                         _frameOverlay.get()})
        if (object) juggler.removeTweens(object);
    // Tweens and gestures refer to the sprites and their hit areas, so they are released while
    // those objects still exist, before the containers are cleared and the base class disposes the
    // display tree.
    for (auto& item : _items) {
        juggler.removeTweens(item.sprite.get());
        disposeGesture(item.tap);
    }
    if (_detailItem) {
        juggler.removeTweens(_detailItem->sprite.get());
        for (auto& row : _detailItem->rows) disposeGesture(row.tap);
    }
    disposeGesture(_showAllTap);
    _detailItem.reset();
    _items.clear();
    _entries.clear();
    _scroller.reset();
    _frame.reset();
    _frameOverlay.reset();
    _showAll.reset();
    Sprite::dispose();
}

} // namespace screen::component::market
