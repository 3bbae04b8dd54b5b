#pragma once

#include "platform/core/Subscriptions.h"
#include "platform/core/Value.h"
#include "screen/template/TemplateBase.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::display {
class Sprite;
}
namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui
namespace screen {
class Intent;
}
namespace screen::component::keyboard {
class SoftKeyboardTriggerInput;
}
namespace screen::popup::tolvo {
class BookingPopup;
}
namespace task::tolvo {
class BookingTask;
}

namespace screen::tmpl::tolvo {

class TolvoHistoryList;
class TolvoPointChart;
class TolvoUserPanel;

// The loyalty template's screen while a user is logged in: a left column
// (title, account panel, points counter, code entry) casting a shadow over
// the booking history on the right.
//
// The code field raises the on-screen keyboard; its text, once not blank,
// enables the red add button, which (or OK on the keyboard) books the code
// in a booking popup. A booking updates the balance, reloads the history
// and opens the reply's web stage, and the field empties when the popup
// closes. A refusal whose code ends the login logs the user out here and
// sends "close"; any other error raises the keyboard again with the code.
// Nothing acts on the account once the user or a valid token is gone.
class TemplateTolvoHome final : public TemplateBase {
public:
    static constexpr const char* EVENT_CLOSE = "close";
    static constexpr double COLUMN = 320;
    static constexpr double PADDING = 20;

    TemplateTolvoHome(const std::shared_ptr<TemplateBase>& owner, double width = NONE, double height = NONE,
                      double scale = NONE);
    ~TemplateTolvoHome() override;

    // The web stage of a booking result ("url", "title"), or none.
    static std::shared_ptr<screen::Intent> webStageIntent(const platform::Value& booking);

    const std::shared_ptr<TolvoHistoryList>& historyList() const { return _history; }
    const std::shared_ptr<TolvoPointChart>& pointChart() const { return _chart; }
    const std::shared_ptr<TolvoUserPanel>& userPanel() const { return _panel; }
    const std::shared_ptr<platform::display::Sprite>& leftColumn() const { return _left; }
    const std::shared_ptr<platform::ui::Label>& codeLabel() const { return _codeLabel; }
    const std::shared_ptr<component::keyboard::SoftKeyboardTriggerInput>& codeField() const { return _codeField; }
    const std::shared_ptr<platform::ui::Button>& addButton() const { return _addButton; }
    const std::shared_ptr<screen::popup::tolvo::BookingPopup>& bookingPopup() const { return _popup; }

    void dispose() override;

protected:
    void _initialize() override;

private:
    void layoutLeftSide();
    void onUpiCode(const std::string& code);
    void onBookingComplete();
    void onBookingError();
    void dropPopup();

    std::weak_ptr<TemplateBase> _owner;
    std::shared_ptr<platform::display::Sprite> _left;
    std::shared_ptr<TolvoHistoryList> _history;
    std::shared_ptr<TolvoUserPanel> _panel;
    std::shared_ptr<TolvoPointChart> _chart;
    std::shared_ptr<platform::ui::Label> _codeLabel;
    std::shared_ptr<component::keyboard::SoftKeyboardTriggerInput> _codeField;
    std::shared_ptr<platform::ui::Button> _addButton;
    std::shared_ptr<screen::popup::tolvo::BookingPopup> _popup;
    std::shared_ptr<task::tolvo::BookingTask> _booking;
    platform::Subscriptions _popupSubscriptions;
};

} // namespace screen::tmpl::tolvo
