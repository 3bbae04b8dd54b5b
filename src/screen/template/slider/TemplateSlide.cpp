/*
 * Builds a slide in two stages: the teaser at once, the much later content only when the slide is
 * focused. _slideState runs from teaser building to teaser ready, content building and complete,
 * and the layout and change notices of the base pass only in the last state. start and stop drive
 * _focus and _blur, and _focus is what begins the content build. A loader covers the wait, and an
 * arrow icon follows when the content is higher than the slide. unloadContent steps back to teaser
 * ready, so the next focus builds the content again.
 */
#include "screen/template/slider/TemplateSlide.h"

#include "model/template/content/ModelTemplateContent.h"
#include "model/template/slider/ModelTemplateSlider.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/ScreenMath.h"
#include "screen/component/DrawableBase.h"
#include "screen/template/content/BlockKit.h"
#include "screen/template/content/BlockParts.h"
#include "screen/template/content/TemplateBlockContainer.h"
#include "screen/template/slider/TemplateSlideNavigator.h"
#include "screen/theme/VelmoTheme.h"
#include "util/ReadyObserver.h"

#include <any>
#include <cmath>

namespace screen::tmpl::slider {

using screen::component::DisplayObjectLayoutContainer;
using theme::VelmoTheme;

// The base is initialised before _modelSlide, so the content is read from the model before the
// model is moved away.
TemplateSlide::TemplateSlide(SlideModel model, double width, double height, double scale)
    : TemplateContent(model ? model->content : nullptr, width, height, scale), _modelSlide(std::move(model))
{
    _teaserBarrier = content::parts::readyBarrier(*this, [this] {
        // Laid out on the next frame, which comes while the slide is hidden
        // too (every slide is hidden while the show preloads).
        nextFrame([this] { _onTeaserReady(); });
    });
    setScreenHeight(NONE);
    // Without the meta entry the flag is false, and unloadContent then depends on the theme's
    // definition alone.
    if (_modelSlide && _modelSlide->meta)
        hasCondemnableContents = _modelSlide->meta->getBool({"content", "condemnable"}).value_or(false);
}

TemplateSlide::~TemplateSlide() = default;

void TemplateSlide::setModelSlide(SlideModel model)
{
    _modelSlide = std::move(model);
    setModel(_modelSlide ? _modelSlide->content : nullptr);
}

double TemplateSlide::_slideHeight() const
{
    return owner ? owner->slideHeight : 0;
}

// Builds the teaser only. The base's _initialize is not called here but from _focus, since it is
// what builds the content.
void TemplateSlide::_initialize()
{
    _slideState = STATE_TEASER_BUILDING;
    _teaserColumn = std::make_shared<DisplayObjectLayoutContainer>();
    _teaserColumn->setLayout(DisplayObjectLayoutContainer::LAYOUT_VERTICAL);
    addChild(_teaserColumn);
    if (_modelSlide && _modelSlide->teaser) {
        _teaser = std::make_shared<content::TemplateBlockContainer>(this, _modelSlide->teaser, screenWidth(), NONE,
                                                                    scale());
        if (_teaser->dispatchesReadyState) _teaserBarrier->add(*_teaser);
        _teaserColumn->addChild(_teaser);
    }
    // Started even without a teaser, because _onTeaserReady is how the slide leaves the teaser
    // building state. The local copy keeps the barrier alive should its callback drop the member.
    if (auto barrier = _teaserBarrier) barrier->start();
}

void TemplateSlide::_onTeaserReady()
{
    content::parts::dropBarrier(_teaserBarrier);
    _slideState = STATE_TEASER_READY;
    if (_teaserColumn) _teaserColumn->layout();
    // A preload listener may dispose the slide, hence the pin and the check after the dispatch.
    auto pin = lifeline().pin();
    dispatchEventWith(EVENT_PRELOAD);
    // Focused while the teaser was still building (the show's preload gave
    // up first): the content follows now rather than never.
    if (!isDisposed() && _focused) _focus();
}

void TemplateSlide::invalidate(bool dispatchReady)
{
    // The teaser's and the building content's layout requests are not for
    // this page until it is complete.
    if (_slideState != STATE_COMPLETE) return;
    TemplateContent::invalidate(dispatchReady);
}

// While the teaser is still building this only records the focus, which _onTeaserReady picks up
// later. On a complete slide it sets the flag and builds nothing.
void TemplateSlide::_focus()
{
    auto theme = VelmoTheme::current();
    if ((_slideState == STATE_TEASER_READY || _slideState == STATE_CONTENT_BUILDING) && theme) {
        if (!_loader) {
            _loader = theme->getLoaderAnimation();
            _loader->setScale(0.25 * scale());
            _loader->setPosition(roundHalfUp((screenWidth() - _loader->width()) * 0.5),
                                 roundHalfUp(_slideHeight() - _loader->height() - 20 * scale()));
        }
        if (!_loader->stage()) addChild(_loader);
    }
    if (_slideState == STATE_TEASER_READY) {
        // The state changes before the build, so content that gets ready inside the call can set
        // it to complete without being overwritten.
        _slideState = STATE_CONTENT_BUILDING;
        TemplateContent::_initialize();
        // Building the content can end with this slide disposed, and its members must not be used
        // after that.
        if (isDisposed()) return;
        // The content starts where the teaser ends: a teaser column 400 high puts it at y = 400.
        if (_contentContainer && _teaserColumn) _contentContainer->setY(_teaserColumn->contentHeight());
    }
    _focused = true;
}

void TemplateSlide::_onContentReady()
{
    // Set first, because invalidate and _dispatchChange ignore requests in any earlier state.
    _slideState = STATE_COMPLETE;
    if (_loader && _loader->stage()) {
        // The loader goes before the icon comes, as both stand in the middle of the slide's lower
        // edge.
        _removeLoader();
        _applyScrollIcon();
    }
    _focused = true;
    draw();
    TemplateContent::_onContentReady();
}

void TemplateSlide::_dispatchChange()
{
    if (_slideState != STATE_COMPLETE || !_focused) return;
    _applyScrollIcon();
    TemplateContent::_dispatchChange();
}

void TemplateSlide::_applyScrollIcon()
{
    if (!owner) return;
    const double h = _slideHeight();
    // Content of exactly the slide's height gets no icon: at 600 there is none, at 601 there is
    // one. The negated test also treats a NaN height as fitting.
    if (!(_contentHeight > h)) {
        _removeScrollIcon();
        return;
    }
    // An existing icon is kept, so repeated changes add no second tap or scroll listener.
    if (_icon) return;
    auto theme = VelmoTheme::current();
    if (!theme) return;
    _icon = theme->getIconArrowDown();
    _icon->setScale(theme->definitionScale());
    _icon->setPosition(roundHalfUp((owner->slideWidth - _icon->width()) * 0.5),
                       roundHalfUp(h - _icon->height() - 8 * scale()));
    addChild(_icon);
    _iconTap = content::makeTap(*_icon, platform::guarded(*this, [this] { dispatchEventWith(EVENT_SCROLL_ICON); }));
    // Only while the icon exists: the navigator forwards its viewport's
    // scrolls only while somebody listens.
    _ownerScroll.listen(*owner, TemplateSlideNavigator::EVENT_SCROLL, [this, h](platform::Event& e) {
        if (!_icon || !_focused) return;
        // The pointer form of any_cast gives null for a payload that is not a double, and such an
        // event is ignored.
        const auto* p = std::any_cast<double>(&e.data());
        if (!p) return;
        // The icon fades with the scroll distance: at h = 600 a position of 150 gives 0.75, and
        // beyond 600 it stays at 0.
        _icon->setAlpha(*p > h ? 0 : 1 - *p / h);
    });
}

void TemplateSlide::_removeScrollIcon()
{
    // The scroll listener uses the icon, so it is removed before the icon is.
    _ownerScroll.clear();
    content::parts::dropTap(_iconTap);
    if (_icon) _icon->removeFromParent(true);
    _icon.reset();
}

void TemplateSlide::_removeLoader()
{
    if (_loader) _loader->removeFromParent(true);
    _loader.reset();
}

void TemplateSlide::_blur()
{
    // A content build already under way is not stopped; only the loader and the focus flag go.
    if (_slideState == STATE_CONTENT_BUILDING || _slideState == STATE_COMPLETE) {
        if (_loader && _loader->stage()) _removeLoader();
        _focused = false;
    }
}

void TemplateSlide::start()
{
    if (_isStartable()) {
        if (_teaser) _teaser->start();
        _focus();
        // _focus may have disposed the slide, in which case the base must not be started.
        if (isDisposed()) return;
    }
    TemplateContent::start();
}

void TemplateSlide::stop()
{
    if (_isStopable()) {
        if (_teaser) _teaser->stop();
        _blur();
    }
    TemplateContent::stop();
}

void TemplateSlide::draw()
{
    if (stage() && _teaser) _teaser->draw();
    TemplateContent::draw();
}

void TemplateSlide::unloadContent()
{
    auto theme = VelmoTheme::current();
    const bool hd = theme && theme->definition() == VelmoTheme::DEFINITION_HD;
    // Content is given up only under the HD definition or when the slide is marked condemnable;
    // otherwise it stays built for the next visit.
    if (!hd && !hasCondemnableContents) return;
    // Set before the teardown, so layout and change requests raised by it are ignored. A slide
    // whose teaser is still building keeps its state.
    if (_slideState == STATE_CONTENT_BUILDING || _slideState == STATE_COMPLETE) _slideState = STATE_TEASER_READY;
    _removeLoader();
    _removeScrollIcon();
    // The observer goes before the containers it may be waiting on, so it cannot report content
    // that is being removed.
    if (_readyObserver) _readyObserver->dispose();
    _readyObserver.reset();
    if (_scrollContainer) _scrollContainer->removeFromParent(true);
    _scrollContainer.reset();
    if (_contentContainer) _contentContainer->removeFromParent(true);
    _contentContainer.reset();
    _cancelMeasurement();
    _contents.clear();
    _contentHeight = 0;
}

void TemplateSlide::dispose()
{
    _removeLoader();
    _removeScrollIcon();
    content::parts::dropBarrier(_teaserBarrier);
    _teaser.reset();
    _teaserColumn.reset();
    _modelSlide.reset();
    // Cleared only after _removeScrollIcon has dropped the scroll subscription on the owner.
    owner = nullptr;
    TemplateContent::dispose();
}

} // namespace screen::tmpl::slider
