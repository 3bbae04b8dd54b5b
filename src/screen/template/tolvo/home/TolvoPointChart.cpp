/*
 * Shows the account's point balance as a zero-padded counter, with an optional expiry notice and
 * shop button below it. build() creates all parts once on the stage, fills them through
 * drawPoints() and drawInformation(), and then subscribes to the account. Both draw methods read
 * the current account afresh, so account events and synchronize() can call them in any order.
 * drawInformation() also decides chartHeight(), which is why a change of the notice is announced
 * with EVENT_CHANGE while a change of the balance is not.
 */
#include "screen/template/tolvo/home/TolvoPointChart.h"

#include "app/tolvo/Tolvo.h"
#include "application/utils/ScaleUtil.h"
#include "model/template/ModelTemplateTolvo.h"
#include "platform/display/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/popup/tolvo/TolvoTexts.h"
#include "screen/template/tolvo/TolvoScreenSupport.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace screen::tmpl::tolvo {

using application::utils::scaled;
using screen::theme::VelmoTheme;

// The height argument is ignored: the chart's height follows from its content and is read through
// chartHeight().
TolvoPointChart::TolvoPointChart(unsigned digits, std::shared_ptr<model::tmpl::ModelTemplateTolvo> model,
                                 double width, double, double scale)
    : _digits(digits), _model(std::move(model)), _width(width), _scale(scale)
{
    _initListener = platform::makeListener([this](platform::Event& e) {
        if (e.target() != this) return;
        removeEventListener(EVENT_ADDED_TO_STAGE, _initListener);
        build();
    });
    addEventListener(EVENT_ADDED_TO_STAGE, _initListener);
}

TolvoPointChart::~TolvoPointChart() = default;

void TolvoPointChart::build()
{
    auto theme = VelmoTheme::current();
    if (!theme) return;
    const double s = _scale;
    const auto language = screen::popup::tolvo::tolvoLanguage();

    _separator = theme->getShadowSeparator();
    // Scale comes first and the width limit after it, since the limit has to apply to the scaled
    // width.
    _separator->setScale(theme->definitionScale());
    // Never past the column, over the history beside it.
    if (_separator->width() > _width) _separator->setWidth(_width);
    // Turned half a turn: it spans 0 to its width and ends at its y.
    _separator->setRotation(std::numbers::pi);
    _separator->setTouchable(false);
    addChild(_separator);

    _copy = std::make_shared<platform::ui::Label>();
    theme->applyNamedFormatOnProperties(_copy->textProperties(), true, std::string("arial-italic-red-centered"),
                                        language);
    _copy->setTouchable(false);
    _copy->setPosition(scaled(18, s), scaled(80, s));
    _copy->setWidth(std::max(0.0, _width - scaled(36, s)));
    addChild(_copy);

    _button = theme->getButtonShop();
    _button->setX(scaled(18, s));
    _button->setWidth(std::max(0.0, _width - scaled(36, s)));
    // The listener holds the model weakly, so the button does not keep it alive; a tap after the
    // model is gone does nothing.
    std::weak_ptr<model::tmpl::ModelTemplateTolvo> weak = _model;
    _button->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                              platform::makeListener(platform::guarded(*this, [weak](platform::Event&) {
                                  if (auto m = weak.lock()) dispatchIntent(m.get(), "context-reward-shop");
                              })));
    addChild(_button);

    auto counter = [&](std::uint32_t colour) {
        auto l = std::make_shared<platform::ui::Label>();
        theme->applyNewFormatOnProperties(l->textProperties(), false, VelmoTheme::FONT_ARIAL, scaled(56, s), colour,
                                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, language);
        l->setTouchable(false);
        l->setMaxWidth(_width);
        addChild(l);
        return l;
    };
    // The zeros are added first, so the red digits are drawn over them where the two labels
    // overlap.
    _zeros = counter(ZERO_GREY);
    _balance = counter(BALANCE_RED);

    drawPoints();
    drawInformation();

    // Without an account at this moment nothing is subscribed, and the chart then changes only
    // through synchronize().
    if (auto t = programme(); t && t->user()) {
        _userSubscriptions.listen(*t->user(), app::tolvo::TolvoUser::EVENT_BALANCE_CHANGE,
                                  platform::guarded(*this, [this](platform::Event&) { drawPoints(); }));
        _userSubscriptions.listen(*t->user(), app::tolvo::TolvoUser::EVENT_INFORMATION_CHANGE,
                                  platform::guarded(*this, [this](platform::Event& e) {
                                      const auto* type = e.dataAs<std::string>();
                                      // The event carries the type of information that changed.
                                      // Other types, or an event without one, leave the notice and
                                      // the layout alone.
                                      if (!type || *type != app::tolvo::TolvoUser::INFORMATION_TYPE_POINT_EXPIRATION)
                                          return;
                                      drawInformation();
                                      // Sent after the redraw, so a listener that reads
                                      // chartHeight() gets the new value.
                                      dispatchEventWith(EVENT_CHANGE);
                                  }));
    }
}

// Sends no EVENT_CHANGE although the height may differ afterwards; the caller reads chartHeight()
// itself.
void TolvoPointChart::synchronize()
{
    drawPoints();
    drawInformation();
}

void TolvoPointChart::drawPoints()
{
    // The labels are null before build() and after dispose(), so an early or late synchronize()
    // ends here.
    if (!_zeros || !_balance) return;
    auto t = programme();
    const std::int64_t value = t && t->user() ? t->user()->tolvoBalance() : 0;
    const std::string text = std::to_string(value);
    _balance->setText(text);
    _balance->validate();
    // A negative balance keeps its sign in front of its digits: no zeros.
    if (value >= 0 && text.size() < _digits) {
        _zeros->setText(std::string(_digits - text.size(), '0'));
        _zeros->setVisible(true);
        _zeros->validate();
        // Both labels are centred as one block whose width counts the overlap once. In a column of
        // 300 with digits 120 and zeros 60 wide, the total is 176: the zeros start at 62, the
        // digits at 118, and 62 stays free on the right.
        const double total = _balance->width() + _zeros->width() - OVERLAP;
        _zeros->setX(roundHalfUp((_width - total) / 2));
        _balance->setX(roundHalfUp(_zeros->x() + _zeros->width() - OVERLAP));
    } else {
        _zeros->setText("");
        _zeros->setVisible(false);
        _balance->setX(roundHalfUp((_width - _balance->width()) / 2));
    }
}

void TolvoPointChart::drawInformation()
{
    if (!_copy || !_button || !_separator) return;
    const double s = _scale;
    auto t = programme();
    const auto user = t ? t->user() : nullptr;
    const std::string type = app::tolvo::TolvoUser::INFORMATION_TYPE_POINT_EXPIRATION;
    platform::Value info;
    if (user && user->hasTolvoInformation(type)) info = user->getTolvoInformation(type);
    // Without a notice the chart ends where the copy would begin.
    double end = scaled(80, s);
    if (info.is_object()) {
        _copy->setText(info.contains("copy") && info["copy"].is_string() ? info["copy"].get<std::string>()
                                                                         : std::string());
        _copy->setVisible(true);
        _copy->validate();
        const double copyBottom = _copy->y() + _copy->height();
        // The button needs the template's intent, the copy does not. At s 1 a copy from 80 to 120
        // puts the button at 140; if that is 50 high the chart ends at 210, and without the intent
        // at 140.
        if (hasIntent(_model.get(), "context-reward-shop")) {
            _button->setLabel(info.contains("button") && info["button"].is_string()
                                  ? info["button"].get<std::string>()
                                  : std::string());
            _button->setY(roundHalfUp(copyBottom + 20 * s));
            _button->setVisible(true);
            _button->validate();
            end = roundHalfUp(_button->y() + _button->height() + 20 * s);
        } else {
            _button->setVisible(false);
            end = roundHalfUp(copyBottom + 20 * s);
        }
    } else {
        _copy->setText("");
        _copy->setVisible(false);
        _button->setVisible(false);
    }
    _chartHeight = end;
    // After the half turn the separator extends left and up from its position, so x is its own
    // width. One 300 wide and 12 high with end 80 covers 0 to 300 across and 68 to 80 down.
    _separator->setPosition(_separator->width(), end);
}

void TolvoPointChart::dispose()
{
    // Cleared first, so no account event can start a redraw while the parts are being released.
    _userSubscriptions.clear();
    _model.reset();
    _separator.reset();
    _zeros.reset();
    _balance.reset();
    _copy.reset();
    _button.reset();
    Sprite::dispose();
}

} // namespace screen::tmpl::tolvo
