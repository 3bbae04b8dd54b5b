#pragma once

#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::display {
class Image;
}
namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui
namespace model::tmpl {
class ModelTemplateTolvo;
}

namespace screen::tmpl::tolvo {

// The points counter of the loyalty home: the balance in red behind grey
// zeros that fill it to `digits` places (overlapping the red digits by
// 4 px), or centred without zeros when it is as long as that, longer, or
// negative; below it the point-expiration notice of the account and, when
// the template has the "context-reward-shop" intent, the reward-shop
// button, closed by a shadow separator. The counter reaches down to that
// separator's end (80 without the notice).
//
// It follows the account's balance, and its information (then "change").
class TolvoPointChart final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_CHANGE = "change";
    static constexpr std::uint32_t ZERO_GREY = 0xCCCCCC;
    static constexpr std::uint32_t BALANCE_RED = 0xE53120;
    // Plain pixels the zeros and the digits overlap by.
    static constexpr double OVERLAP = 4;

    TolvoPointChart(unsigned digits, std::shared_ptr<model::tmpl::ModelTemplateTolvo> model, double width,
                    double height, double scale);
    ~TolvoPointChart() override;

    void synchronize();

    // Where the separator ends: the counter's height for the layout.
    double chartHeight() const { return _chartHeight; }
    const std::shared_ptr<platform::ui::Label>& zeroFill() const { return _zeros; }
    const std::shared_ptr<platform::ui::Label>& balance() const { return _balance; }
    const std::shared_ptr<platform::ui::Label>& copy() const { return _copy; }
    const std::shared_ptr<platform::ui::Button>& shopButton() const { return _button; }

    void dispose() override;

private:
    void build();
    void drawPoints();
    void drawInformation();

    unsigned _digits;
    std::shared_ptr<model::tmpl::ModelTemplateTolvo> _model;
    double _width;
    double _scale;
    double _chartHeight = 0;
    std::shared_ptr<platform::display::Image> _separator;
    std::shared_ptr<platform::ui::Label> _zeros;
    std::shared_ptr<platform::ui::Label> _balance;
    std::shared_ptr<platform::ui::Label> _copy;
    std::shared_ptr<platform::ui::Button> _button;
    platform::Subscriptions _userSubscriptions;
    platform::Listener _initListener;
};

} // namespace screen::tmpl::tolvo
