/*
 * Lays out a popup that covers the stage: an optional header bar and, below it, a content area
 * taking the remaining height. _initialize builds the parts, and draw later reapplies sizes and
 * positions to whichever parts exist. Both get the header height from headerHeight and place the
 * close icon through placeCloseControl, so the first build and later layouts agree.
 */
#include "screen/popup/Popup.h"

#include "application/utils/ScaleUtil.h"
#include "platform/display/GestureManager.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/ScreenMath.h"
#include "screen/theme/VelmoTheme.h"

namespace screen::popup {

using screen::theme::VelmoTheme;

namespace {

// Falls back to the model's current ThemeScale without a theme, so the header can still be sized.
double themeScale()
{
    auto theme = VelmoTheme::current();
    return theme ? theme->scale() : model::base::ThemeScale::current().scale();
}

} // namespace

Popup::Popup() = default;

Popup::~Popup() = default;

// Zero without a header, so the content starts at y 0 and takes the full stage height with no
// separate case. At scale 1.5 a header is 90 high, which leaves 710 of an 800 high stage.
double Popup::headerHeight() const
{
    return _hasHeader ? application::utils::scaled(HEADER_HEIGHT, themeScale()) : 0;
}

void Popup::_initialize()
{
    // The stage is used unchecked because PopupBase calls _initialize from its added-to-stage
    // listener; draw can also run off the stage and therefore checks.
    auto* onStage = stage();
    const double W = roundHalfUp(onStage->stageWidth());
    const double H = headerHeight();
    auto theme = VelmoTheme::current();

    if (_hasHeader) {
        _header = std::make_shared<platform::display::Sprite>();
        _headerBackground = std::make_shared<platform::display::Quad>(W, H, VelmoTheme::COLOR_BLUE_VELMO);
        _header->addChild(_headerBackground);
        addChild(_header);

        if (title && !title->empty() && theme) {
            _titleLabel = theme->getLabelPopupTitle();
            _titleLabel->setWidth(W);
            _titleLabel->setText(" " + *title + " ");
            _header->addChild(_titleLabel);
            // Validated only after joining the header, since the centring on the next line needs
            // the measured height.
            _titleLabel->validate();
            _titleLabel->setY(roundHalfUp(H / 2 - _titleLabel->height() / 2));
        }

        if (_isUserCloseable && theme) {
            _closeIcon = theme->getIconClose();
            _closeIcon->setScale(theme->definitionScale());
            // This transparent quad, not the icon, takes the tap, which gives a larger target. Its
            // width of 1 is replaced by placeCloseControl.
            _closeArea = std::make_shared<platform::display::Quad>(1, H, 0xFFFFFF);
            _closeArea->setAlpha(0);
            _header->addChild(_closeIcon);
            _header->addChild(_closeArea);
            placeCloseControl(W, H);
            if (platform::display::GestureManager::hasCurrent()) {
                _tapGesture = std::make_shared<platform::display::TapGesture>(*_closeArea);
                _tapGesture->addEventListener(platform::display::Gesture::EVENT_RECOGNIZED,
                                              platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                                  close();
                                              })));
            }
        }
    }

    _content = std::make_shared<platform::ui::ScrollContainer>();
    _content->setHorizontalScrollPolicy(platform::ui::ScrollPolicy::Off);
    _content->setVerticalScrollPolicy(platform::ui::ScrollPolicy::Off);
    _content->setSize(W, roundHalfUp(onStage->stageHeight() - H));
    _content->setY(H);
    // The mask keeps the lower 24 bits of the colour: 0xFF112233 becomes 0x112233.
    _content->addChild(std::make_shared<platform::display::Quad>(roundHalfUp(_content->explicitWidth()),
                                                                 roundHalfUp(_content->explicitHeight()),
                                                                 contentBackgroundColor & 0xFFFFFF));
    addChild(_content);
}

void Popup::placeCloseControl(double W, double H)
{
    if (!_closeIcon || !_closeArea) return;
    const double s = themeScale();
    // The scale is set before the icon's width and height are read. With W 1000, scale 1 and an
    // icon 30 wide, the icon lands at x 948 and the tap area runs from 926 for 74, ending at the
    // right edge.
    if (auto theme = VelmoTheme::current()) _closeIcon->setScale(theme->definitionScale());
    _closeIcon->setPosition(roundHalfUp(W - _closeIcon->width() - CLOSE_INSET * s),
                            roundHalfUp(H / 2 - _closeIcon->height() / 2));
    _closeArea->setX(roundHalfUp(_closeIcon->x() - CLOSE_INSET * s));
    _closeArea->setWidth(roundHalfUp(W - _closeIcon->x() + CLOSE_INSET * s));
    _closeArea->setHeight(H);
}

void Popup::draw()
{
    auto* onStage = stage();
    if (!onStage) return;
    const double W = roundHalfUp(onStage->stageWidth());
    const double H = headerHeight();
    if (_headerBackground) {
        _headerBackground->setWidth(W);
        _headerBackground->setHeight(H);
    }
    placeCloseControl(W, H);
    if (_titleLabel) {
        _titleLabel->setWidth(W);
        _titleLabel->validate();
        _titleLabel->setY(roundHalfUp(H / 2 - _titleLabel->height() / 2));
    }
    if (_content) {
        _content->setSize(W, roundHalfUp(onStage->stageHeight() - H));
        _content->setY(H);
    }
    PopupBase::draw();
}

void Popup::dispose()
{
    // The gesture was built on _closeArea, so it is disposed before that quad is released.
    if (_tapGesture) _tapGesture->dispose();
    _tapGesture.reset();
    _header.reset();
    _headerBackground.reset();
    _closeIcon.reset();
    _closeArea.reset();
    _titleLabel.reset();
    _content.reset();
    PopupBase::dispose();
}

} // namespace screen::popup
