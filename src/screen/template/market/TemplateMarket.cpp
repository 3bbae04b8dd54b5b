/*
 * Builds the market selection screen and swaps its loader for a slider once the market list has
 * arrived. _initialize lays out the fixed parts and calls _showLoader, whose completion handler
 * passes the list to _showSlider. The slider's ready is sent on as this template's own ready, and
 * a one-time listener on that removes the loader and fades the slider in. A change of content
 * restriction runs the same path again from _showLoader. _childSubscriptions holds the listeners
 * of one such round, while _appSubscriptions lasts until dispose.
 */
#include "screen/template/market/TemplateMarket.h"

#include "app/KolApp.h"
#include "application/core/AppDescriptor.h"
#include "application/utils/ScaleUtil.h"
#include "model/base/ModelIntent.h"
#include "platform/anim/Juggler.h"
#include "platform/anim/Tween.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/Label.h"
#include "screen/Intent.h"
#include "screen/ScreenMath.h"
#include "screen/component/market/MarketLoader.h"
#include "screen/component/market/MarketSlider.h"
#include "screen/component/market/MarketText.h"
#include "screen/theme/VelmoTheme.h"

#include <QString>

#include <algorithm>

namespace screen::tmpl {

using application::utils::ScaleUtil;
using application::utils::scaled;
using component::market::LabelStyle;
using component::market::MarketLoader;
using component::market::MarketSlider;
using component::market::globalText;
using component::market::makeLabel;
using component::market::setLabelText;
using platform::anim::Juggler;
using platform::anim::Tween;
using screen::theme::VelmoTheme;

TemplateMarket::TemplateMarket(double width, double height, double scale) : TemplateBase(nullptr, width, height, scale)
{
    setDispatchesReadyState(true);
}

TemplateMarket::~TemplateMarket() = default;

// The order matters twice: later children lie above earlier ones, and the preview label and both
// texts take their positions from the logo, which must be scaled and placed before them.
void TemplateMarket::_initialize()
{
    const double s = this->scale();
    const double w = screenWidth();
    auto theme = VelmoTheme::current();

    if (const auto* texture = theme ? theme->getTexture("template-market-background") : nullptr) {
        _background = texture->makeSkin(1);
        ScaleUtil::objectFitDimension(*_background, w, screenHeight());
        // Centred across but aligned to the top: a background fitted to width 1200 on a screen of
        // 1000 stands at x = -100.
        _background->setPosition(roundHalfUp((w - _background->width()) / 2), 0);
        addChild(_background);
    }

    _logo = theme ? std::static_pointer_cast<platform::display::DisplayObject>(theme->getLogo())
                  : std::make_shared<platform::display::Sprite>();
    // An empty sprite replaces a missing logo, so the layout below can read its position and size
    // without null checks.
    if (!_logo) _logo = std::make_shared<platform::display::Sprite>();
    _logo->setPosition(scaledBy(42, s), scaledBy(13, s));
    _logo->setTouchable(false);
    addChild(_logo);

    LabelStyle restriction(VelmoTheme::FONT_LINO240, scaled(15, s), VelmoTheme::COLOR_FONT_GRAY_SMOOTH);
    restriction.wordWrap = false;
    _previewLabel = makeLabel(restriction, "", _logo->width());
    _previewLabel->setPosition(_logo->x(), roundHalfUp(_logo->y() + _logo->height() + scaledBy(5, s)));
    _previewLabel->setTouchable(false);
    addChild(_previewLabel);
    updatePreviewLabel();

    const double left = roundHalfUp(_logo->x() + _logo->width() + scaledBy(35, s));
    // On a narrow screen the remainder could be negative, so it is held at 0. With w = 1024, scale
    // 1 and a logo 200 wide, left is 42 + 200 + 35 = 277 and the texts get 1024 - 277 - 63 = 684.
    const double textWidth = std::max(0.0, w - left - scaledBy(63, s));
    LabelStyle headline(VelmoTheme::FONT_LINO240, scaled(34, s), VelmoTheme::COLOR_WHITE);
    _headline = makeLabel(headline, globalText("tpl-market-headline") + " ", textWidth);
    _headline->setPosition(left, _logo->y() - scaledBy(5, s));
    addChild(_headline);
    LabelStyle subline(VelmoTheme::FONT_LINO240, scaled(18, s), VelmoTheme::COLOR_WHITE);
    _subline = makeLabel(subline, globalText("tpl-market-subline") + " ", textWidth);
    _subline->setPosition(left, roundHalfUp(_headline->y() + _headline->height() + scaledBy(5, s)));
    addChild(_subline);

    const double corner = scaledBy(50, s);
    _previewCorner = std::make_shared<platform::display::Quad>(corner, corner, 0xFFFFFF);
    _previewCorner->setAlpha(0);
    _previewCorner->setPosition(w - corner, 0);
    // The corner is added after the texts and the logo, so none of them covers this transparent
    // tap target.
    addChild(_previewCorner);
    _previewModeTouch = std::make_shared<platform::display::TapGesture>(*_previewCorner, 2);
    _previewModeTouch->addEventListener(platform::display::Gesture::EVENT_RECOGNIZED,
                                        platform::makeListener(platform::guarded(*this, [](platform::Event&) {
                                            auto model = std::make_shared<model::base::ModelIntent>();
                                            model->linkage = "default";
                                            model->type = "mode-toggle-preview";
                                            auto intent = std::make_shared<Intent>(model);
                                            intent->dispatch();
                                            intent->dispose();
                                        })));

    if (auto* app = app::KolApp::instance()) {
        // Kept apart from the child subscriptions because _showLoader clears those on every
        // reload, and this listener has to survive the reload it triggers.
        _appSubscriptions.listen(*app, app::KolApp::EVENT_CONTENT_RESTRICTION_CHANGE,
                                 platform::guarded(*this, [this](platform::Event&) { _onContentRestrictionChange(); }));
    }

    // A parameter can carry only texts, never a market list: an "init"
    // value is always of another kind, so the list is fetched.
    _showLoader();
    dispatchEventWith(EVENT_READY);
}

void TemplateMarket::updatePreviewLabel()
{
    auto* app = app::KolApp::instance();
    const auto restriction = app ? app->contentRestriction() : std::nullopt;
    // A missing and an empty restriction count the same: the label is emptied and hidden.
    if (restriction && !restriction->empty()) {
        // QString does the upper-casing so that letters outside ASCII are converted too; "preview"
        // is shown as "PREVIEW-MODE" with the version on the next line.
        const std::string upper = QString::fromStdString(*restriction).toUpper().toStdString();
        setLabelText(*_previewLabel, upper + "-MODE \n(" + application::core::AppDescriptor::getVersionNumber() + ") ");
        _previewLabel->setVisible(true);
    } else {
        setLabelText(*_previewLabel, "");
        _previewLabel->setVisible(false);
    }
}

void TemplateMarket::disposeLoader()
{
    // The member is emptied before the loader is torn down, so a nested call finds null and does
    // nothing. A loader without a parent cannot be removed from one and is disposed directly.
    if (auto loader = std::exchange(_loader, nullptr)) {
        if (loader->parent()) {
            loader->removeFromParent(true);
        } else {
            loader->dispose();
        }
    }
}

void TemplateMarket::disposeSlider()
{
    if (auto slider = std::exchange(_slider, nullptr)) {
        // The fade may still be running on this slider, so its tween is taken out of the juggler
        // before the slider goes.
        Juggler::main().removeTweens(slider.get());
        if (slider->parent()) {
            slider->removeFromParent(true);
        } else {
            slider->dispose();
        }
    }
}

void TemplateMarket::_showLoader()
{
    // Old listeners go first, including a pending one-time ready listener. Otherwise a ready meant
    // for the previous slider could dispose the loader created below.
    _childSubscriptions.clear();
    disposeSlider();
    disposeLoader();
    _loader = std::make_shared<MarketLoader>(screenWidth(), MarketLoader::NONE, scale());
    _loader->setY(scaledBy(320, scale()));
    addChild(_loader);
    _childSubscriptions.listen(*_loader, MarketLoader::EVENT_COMPLETE, platform::guarded(*this, [this](platform::Event& e) {
        const auto* list = e.dataAs<task::kol::MarketList>();
        // An event without a market list is ignored and the loader stays on screen.
        if (!list) return;
        // A copy, so that building the slider does not depend on the event's data.
        const task::kol::MarketList markets = *list;
        // The next "ready" of this template is the new slider's.
        _childSubscriptions.listenOnce(*this, EVENT_READY, platform::guarded(*this, [this](platform::Event&) {
            disposeLoader();
            if (!_slider) return;
            auto slider = _slider;
            slider->setAlpha(0);
            // Taps are refused until the fade has ended. The completion callback holds the slider
            // weakly, so a slider disposed in the meantime is simply skipped.
            slider->setTouchable(false);
            auto fade = Tween::create(*slider, SLIDER_FADE);
            fade->to("alpha", 1);
            std::weak_ptr<MarketSlider> weak = slider;
            fade->onComplete(platform::guarded(*this, [weak] {
                if (auto s = weak.lock()) s->setTouchable(true);
            }));
            Juggler::main().add(fade);
            draw();
            start();
        }));
        _showSlider(markets);
    }));
    draw();
}

void TemplateMarket::_showSlider(const task::kol::MarketList& markets)
{
    disposeSlider();
    // Half of what is left after 230 s: a height of 768 at scale 1 gives top = 269 and leaves the
    // slider 499.
    const double top = roundHalfUp((screenHeight() - 230 * scale()) * 0.5);
    _slider = std::make_shared<MarketSlider>(markets, screenWidth(), screenHeight() - top, scale());
    // Stays hidden until its own ready, so the loader is what the user sees while the slider
    // builds.
    _slider->setVisible(false);
    _slider->setY(top);
    std::weak_ptr<MarketSlider> weak = _slider;
    _childSubscriptions.listen(*_slider, MarketSlider::EVENT_READY, platform::guarded(*this, [this, weak](platform::Event&) {
        auto slider = weak.lock();
        // Only the current slider may announce itself; a late ready from a replaced one is
        // dropped. The dispatch below reaches the one-time listener set in _showLoader.
        if (!slider || slider != _slider) return;
        slider->setVisible(true);
        dispatchEventWith(EVENT_READY);
    }));
    addChild(_slider);
}

void TemplateMarket::_onContentRestrictionChange()
{
    auto pin = lifeline().pin();
    // Stopping comes first so that the old loader is stopped before _showLoader disposes it; the
    // start afterwards is what sets the new loader going. The installation flag is cleared and set
    // again on the way.
    stop();
    _showLoader();
    start();
    updatePreviewLabel();
}

void TemplateMarket::draw()
{
    if (!_isDrawable()) return;
    if (_loader) _loader->draw();
}

void TemplateMarket::start()
{
    // A refused start leaves the flag and the loader untouched; stop has the matching guard, so
    // both change together with the started state.
    if (!_isStartable()) return;
    if (auto* app = app::KolApp::instance()) app->installationContext = true;
    if (_loader) _loader->start();
    TemplateBase::start();
}

void TemplateMarket::stop()
{
    if (!_isStopable()) return;
    if (auto* app = app::KolApp::instance()) app->installationContext = false;
    if (_loader) _loader->stop();
    TemplateBase::stop();
}

void TemplateMarket::dispose()
{
    // Listeners are dropped before any child is disposed, so nothing sent during the teardown can
    // start a new loader or slider.
    _appSubscriptions.clear();
    _childSubscriptions.clear();
    disposeLoader();
    // The gesture was built on the preview corner, so it is disposed while that quad still exists.
    if (auto gesture = std::exchange(_previewModeTouch, nullptr)) gesture->dispose();
    disposeSlider();
    _previewLabel.reset();
    _headline.reset();
    _subline.reset();
    _previewCorner.reset();
    _background.reset();
    _logo.reset();
    TemplateBase::dispose();
}

} // namespace screen::tmpl
