/*
 * Runs the market request and shows its state: a loading text with an animation, or an error text
 * with a retry button. start() and the button both run the same task, whose events switch the view
 * through showView() and then place it through draw(). On completion the loader gives up its task
 * and passes the result on in its own complete event. A null _task therefore means that no request
 * can be run any more.
 */
#include "screen/component/market/MarketLoader.h"

#include "application/task/Task.h"
#include "application/utils/ScaleUtil.h"
#include "platform/display/MovieClip.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/component/market/MarketText.h"
#include "screen/theme/VelmoTheme.h"
#include "task/kol/ApiMarketTask.h"
#include "task/kol/ApiResults.h"

#include <algorithm>

namespace screen::component::market {

using application::utils::scaled;
using screen::theme::VelmoTheme;
using task::kol::ApiMarketTask;

namespace {

constexpr std::uint32_t COLOR_ERROR = 0xFF0000;

} // namespace

MarketLoader::MarketLoader(double width, double height, double scale) : DrawableBase(width, height, scale) {}

MarketLoader::~MarketLoader() = default;

void MarketLoader::_initialize()
{
    const double w = elementWidth;
    // 62.5% of the width with 18.75% on each side centres the text: at w = 800 it is 500 wide and
    // starts at 150.
    const double textWidth = roundHalfUp(w * 0.625);
    LabelStyle style(VelmoTheme::FONT_LINO240, scaled(18, scale), VelmoTheme::COLOR_WHITE);
    style.align = platform::display::TextAlign::Center;
    _loadingText = makeLabel(style, " " + globalText("tpl-market-loading") + " ", textWidth);
    _loadingText->setX(roundHalfUp(w * 0.1875));
    addChild(_loadingText);
    _animation = loaderAnimation(scale * 0.5);
    addChild(_animation);
    style.colour = COLOR_ERROR;
    _errorText = makeLabel(style, " " + globalText("tpl-market-error") + " ", textWidth);
    _errorText->setX(_loadingText->x());
    addChild(_errorText);
    auto theme = VelmoTheme::current();
    _retry = theme ? theme->getButtonRed() : std::make_shared<platform::ui::Button>();
    _retry->setLabel(" " + globalText("dialogue-button-retry") + " ");
    addChild(_retry);
    _retry->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                             platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                 // The same task runs again, and its run event brings back the
                                 // loading view.
                                 if (_task) _task->run();
                             })));

    _task = application::task::Task::create<ApiMarketTask>();
    auto on = [this](const char* type, auto fn) {
        _task->addEventListener(type, platform::makeListener(platform::guarded(*this, fn)));
    };
    on(ApiMarketTask::EVENT_RUN, [this](platform::Event&) {
        // The view is switched before draw(), which places only the parts that _error selects.
        showView(false);
        draw();
    });
    on(ApiMarketTask::EVENT_ERROR, [this](platform::Event&) {
        showView(true);
        draw();
    });
    on(ApiMarketTask::EVENT_COMPLETE, [this](platform::Event& e) {
        // A listener of the complete event may dispose this loader; the pin keeps it alive until
        // the handler returns.
        auto pin = lifeline().pin();
        // The result is taken out of the event before the task that sent it is killed.
        std::any list = e.data();
        // _task is emptied before kill(), so that stop(), dispose() or a retry reached from here
        // on finds no task.
        if (auto task = std::exchange(_task, nullptr)) task->kill();
        dispatchEventWith(EVENT_COMPLETE, false, std::move(list));
    });
    showView(false);
}

void MarketLoader::showView(bool error)
{
    _error = error;
    _loadingText->setVisible(!error);
    _animation->setVisible(!error);
    _errorText->setVisible(error);
    _retry->setVisible(error);
}

void MarketLoader::draw()
{
    // Without the labels, before they are built or after dispose(), there is nothing to place.
    if (!_isDrawable() || !_loadingText) return;
    const double w = elementWidth;
    if (!_error) {
        _loadingText->setY(0);
        _animation->setPosition(roundHalfUp((w - _animation->width()) / 2),
                                roundHalfUp(_loadingText->height() + scaledBy(50, scale)));
    } else {
        _errorText->setY(0);
        _retry->validate();
        const double min = scaledBy(200, scale);
        // At least 200 units wide, but no wider than the loader. The inner min keeps the lower
        // bound from passing the upper, which std::clamp requires: at scale 1 and w = 150 both are
        // 150, while at w = 800 a button of 120 becomes 200.
        const double width = std::clamp(_retry->width(), std::min(min, w), w);
        _retry->setWidth(width);
        // Laid out again with its new width before it is placed.
        _retry->validate();
        _retry->setPosition(roundHalfUp((w - width) / 2), roundHalfUp(_errorText->height() + scaledBy(50, scale)));
    }
}

void MarketLoader::start()
{
    if (!_isStartable()) return;
    DrawableBase::start();
    // After a completed request _task is null, so a new start asks for nothing.
    if (_task) _task->run();
}

void MarketLoader::stop()
{
    if (!_isStopable()) return;
    if (_task) _task->stop();
    DrawableBase::stop();
}

void MarketLoader::dispose()
{
    // The task goes first, because its handlers use the labels and the button released below.
    if (auto task = std::exchange(_task, nullptr)) task->kill();
    _loadingText.reset();
    _animation.reset();
    _errorText.reset();
    _retry.reset();
    DrawableBase::dispose();
}

} // namespace screen::component::market
