/*
 * Builds the screen of a logged-in user and books the codes typed into it. A code travels from the
 * field through the add button to onUpiCode, which makes a popup and a task; the popup's events
 * then lead to onBookingComplete or onBookingError. While _popup is set, no further booking
 * starts, and dropPopup frees it again. When a reply ends the login, the screen does not replace
 * itself but sends "close", on which the frame that hosts it swaps in the login.
 */
#include "screen/template/tolvo/TemplateTolvoHome.h"

#include "app/tolvo/Tolvo.h"
#include "application/utils/ScaleUtil.h"
#include "model/base/ModelIntent.h"
#include "model/template/ModelTemplateTolvo.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "screen/Intent.h"
#include "screen/ScreenMath.h"
#include "screen/component/keyboard/SoftKeyboard.h"
#include "screen/component/keyboard/SoftKeyboardTriggerInput.h"
#include "screen/popup/tolvo/BookingPopup.h"
#include "screen/popup/tolvo/TolvoTexts.h"
#include "screen/template/tolvo/TolvoScreenSupport.h"
#include "screen/template/tolvo/home/TolvoHistoryList.h"
#include "screen/template/tolvo/home/TolvoPointChart.h"
#include "screen/template/tolvo/home/TolvoUserPanel.h"
#include "screen/theme/VelmoTheme.h"
#include "task/tolvo/BookingTask.h"

#include <algorithm>
#include <numbers>

namespace screen::tmpl::tolvo {

using application::utils::scaled;
using component::keyboard::SoftKeyboard;
using component::keyboard::SoftKeyboardTriggerInput;
using screen::popup::tolvo::BookingPopup;
using screen::theme::VelmoTheme;

namespace {

// True for empty text too: in "  " no other character is found, which gives npos, while in " A"
// the search stops at index 1.
bool blank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

} // namespace

// The base gets the owner's model, so both work on the same file; a null owner gives a null model.
// The owner is kept weakly because it holds this screen itself.
TemplateTolvoHome::TemplateTolvoHome(const std::shared_ptr<TemplateBase>& owner, double width, double height,
                                     double scale)
    : TemplateBase(owner ? owner->getModelBase() : nullptr, width, height, scale), _owner(owner)
{
    setDispatchesReadyState(true);
}

TemplateTolvoHome::~TemplateTolvoHome() = default;

// Makes a "webview-popup" intent from a booking reply. Null when the reply is no object or has no
// "url" string; a missing "title", or one that is not a string, just leaves the title out.
std::shared_ptr<screen::Intent> TemplateTolvoHome::webStageIntent(const platform::Value& booking)
{
    if (!booking.is_object() || !booking.contains("url") || !booking["url"].is_string()) return nullptr;
    auto model = std::make_shared<model::base::ModelIntent>();
    model->linkage = "default";
    model->type = "webview-popup";
    model->source = booking["url"].get<std::string>();
    auto intent = std::make_shared<screen::Intent>(model);
    // The optional must hold a value before the title is written through it; without a title it
    // stays an empty table.
    intent->data = screen::Intent::Data{};
    if (booking.contains("title") && booking["title"].is_string())
        (*intent->data)[screen::Intent::DATA_TITLE] = booking["title"].get<std::string>();
    return intent;
}

void TemplateTolvoHome::_initialize()
{
    auto theme = VelmoTheme::current();
    if (!theme) return;
    const double s = scale();
    const double L = scaled(COLUMN, s);
    const double H = screenHeight();
    const auto model = tolvoModel(this);
    const auto language = screen::popup::tolvo::tolvoLanguage();

    // The history takes the width to the right of the column, never less than 0: with L at 320, a
    // screen 1024 wide leaves 704, and one 300 wide gives 0 instead of -20.
    _history = std::make_shared<TolvoHistoryList>(_owner.lock(), std::max(0.0, screenWidth() - L), H, s);
    _history->setX(L);
    addChild(_history);

    // Added after the history, so that the column's shadow falls on top of it.
    _left = std::make_shared<platform::display::Sprite>();
    _left->addChild(theme->getFond(L, H));
    platform::display::DropShadowFilter shadow;
    shadow.distance = 2;
    shadow.angle = 0;
    shadow.alpha = 0.15;
    shadow.blur = 4;
    _left->setFilter(shadow);
    addChild(_left);

    auto word = [&](const char* text, std::uint32_t colour) {
        auto l = std::make_shared<platform::ui::Label>();
        theme->applyNewFormatOnProperties(l->textProperties(), false, VelmoTheme::FONT_LINO240, scaled(20, s),
                                          colour, std::nullopt, std::nullopt, std::nullopt, std::nullopt, language);
        l->setTouchable(false);
        l->setText(text);
        _left->addChild(l);
        // Validated at once, because the first word's width places the second word and its height
        // places the panel.
        l->validate();
        return l;
    };
    const double titleTop = scaled(14, s);
    auto first = word("VELMO", 0x002C52);
    first->setPosition(scaled(5, s), titleTop);
    auto second = word("TOLVO", 0xE53120);
    // With scale 1, the first word at x 5 and 70.3 wide, the sum is 80.3 and the second word
    // starts at 80.
    second->setPosition(roundHalfUp(first->x() + first->width() + 5 * s), titleTop);

    _panel = std::make_shared<TolvoUserPanel>(L, NONE, s);
    _panel->setTouchable(false);
    _panel->setY(titleTop + roundHalfUp(first->height() + 9 * s));
    _left->addChild(_panel);

    _chart = std::make_shared<TolvoPointChart>(7, model, L, NONE, s);
    _chart->setY(_panel->y() + roundHalfUp(_panel->height() + 25 * s));
    _left->addChild(_chart);

    const double P = scaled(PADDING, s);
    _codeLabel = theme->getLabelContentBold();
    _codeLabel->setTouchable(false);
    _codeLabel->setX(P);
    _codeLabel->setWidth(L - 2 * P);
    _codeLabel->setText(translationOrEmpty(model.get(), "home-label-code") + " ");
    _left->addChild(_codeLabel);

    _codeField = std::make_shared<SoftKeyboardTriggerInput>();
    _codeField->inputWidth = L - 2 * P;
    _codeField->inputHeight = scaled(44, s);
    _codeField->defaultLabel = translationOrEmpty(model.get(), "home-preset-code");
    _codeField->setX(P);
    _left->addChild(_codeField);

    _addButton = theme->getButtonRed();
    // Reaches 2 beyond the code field on both sides, whatever the scale: with P 20 and L 320 the
    // field spans 20 to 300 and the button 18 to 302.
    _addButton->setX(P - 2);
    _addButton->setWidth(L - 2 * P + 4);
    _addButton->setLabel(" " + translationOrEmpty(model.get(), "home-button-add") + " ");
    _addButton->setEnabled(false);
    _left->addChild(_addButton);

    // The label, field and button stand below the chart, so they are placed anew when it reports a
    // change.
    _chart->addEventListener(TolvoPointChart::EVENT_CHANGE, platform::makeListener(platform::guarded(
                                                                *this, [this](platform::Event&) { layoutLeftSide(); })));
    _codeField->addEventListener(SoftKeyboardTriggerInput::EVENT_CHANGE,
                                 platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                     // Text of nothing but white space is told from a code here
                                     // and not in onUpiCode, which tests for empty text alone.
                                     _addButton->setEnabled(!blank(_codeField->text()));
                                 })));
    _codeField->addEventListener(SoftKeyboardTriggerInput::EVENT_ENTER,
                                 platform::makeListener(platform::guarded(
                                     *this, [this](platform::Event&) { _addButton->trigger(); })));
    _addButton->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                 platform::makeListener(platform::guarded(
                                     *this, [this](platform::Event&) { onUpiCode(_codeField->text()); })));

    // The layout is finished before "ready" goes out, since the frame closes the start-up popup on
    // that event and uncovers this screen.
    layoutLeftSide();
    dispatchEventWith(EVENT_READY);
}

// Stacks label, field and button under the chart, each placed from the one above, so the order of
// the steps matters. The label is validated before its height is read. With scale 1, a chart at
// 200 and 100 high puts the label at 325; a label 20 high puts the field at 347, and its height of
// 44 puts the button at 411.
void TemplateTolvoHome::layoutLeftSide()
{
    if (!_chart || !_codeLabel || !_codeField || !_addButton) return;
    const double s = scale();
    _codeLabel->setY(roundHalfUp(_chart->y() + _chart->chartHeight() + 25 * s));
    _codeLabel->validate();
    _codeField->setY(roundHalfUp(_codeLabel->y() + _codeLabel->height() + 2 * s));
    _addButton->setY(roundHalfUp(_codeField->y() + _codeField->inputHeight + 20 * s));
    _addButton->validate();
}

// Starts a booking unless the code is empty, a popup is still held or the account is gone; the
// input loses its focus in those cases too. The listeners are attached before the task is set and
// the popup pushed, so that an early outcome is not missed.
void TemplateTolvoHome::onUpiCode(const std::string& code)
{
    platform::ui::TextInput::clearFocusedInput();
    if (code.empty() || _popup || !hasAccount()) return;
    _popup = std::make_shared<BookingPopup>();
    _booking = application::task::Task::create<task::tolvo::BookingTask>(code);
    _popupSubscriptions.listen(*_popup, BookingPopup::EVENT_COMPLETE,
                               platform::guarded(*this, [this](platform::Event&) { onBookingComplete(); }));
    _popupSubscriptions.listen(*_popup, BookingPopup::EVENT_ERROR,
                               platform::guarded(*this, [this](platform::Event&) { onBookingError(); }));
    auto popup = _popup;
    // However it goes (proceed, Back, its owner), the popup's leaving frees
    // the entry for the next booking.
    _popupSubscriptions.listen(*_popup, BookingPopup::EVENT_REMOVED_FROM_STAGE,
                               platform::guarded(*this, [this, popup](platform::Event& e) {
                                   // Events of other targets, and of a popup that is no longer the
                                   // current one, leave the fields alone.
                                   if (e.target() == popup.get() && _popup == popup) dropPopup();
                               }));
    _popup->setTask(_booking);
    pushPopup(_popup);
}

// Lets go of popup and task without closing the popup, which is up to the caller. Clearing the
// listeners also releases the strong reference that the removal listener holds.
void TemplateTolvoHome::dropPopup()
{
    _popupSubscriptions.clear();
    _popup.reset();
    _booking.reset();
}

// Applies a successful booking but leaves the popup open and held, so the next booking has to wait
// until it has left the stage.
void TemplateTolvoHome::onBookingComplete()
{
    auto pin = lifeline().pin();
    if (!_booking || !_popup) return;
    // A copy, so the reply can still be read at the end of the method even if _booking has been
    // reset by then.
    const platform::Value booking = _booking->data()["booking"];
    // The account may have gone while the booking ran. Balance and history are then skipped, and
    // programme()->user() is not dereferenced, but the web stage still opens if the reply has one.
    if (hasAccount()) {
        if (booking.is_object() && booking.contains("tolvoBalance"))
            programme()->user()->setTolvoBalance(app::tolvo::Tolvo::toPoints(booking["tolvoBalance"]));
        if (_history) _history->synchronize();
    }
    // The field empties when the popup closes, however it is closed.
    _popupSubscriptions.listenOnce(*_popup, BookingPopup::EVENT_CLOSE,
                                   platform::guarded(*this, [this](platform::Event&) {
                                       if (_codeField) _codeField->setText("");
                                   }));
    // A reply without a usable "url" gives null, and nothing opens.
    if (auto intent = webStageIntent(booking)) intent->dispatch();
}

// Takes its own references to popup and task before dropPopup empties the fields. The task can
// then still say whether the login has ended, and closing the popup no longer reaches the handlers
// here.
void TemplateTolvoHome::onBookingError()
{
    auto pin = lifeline().pin();
    auto popup = _popup;
    auto booking = _booking;
    dropPopup();
    if (booking && booking->replyEndsLogin()) {
        // The login ends before "close" is sent, so the frame finds the account already gone when
        // it swaps. The event can cost this screen its place and its members, so the method
        // returns right after it.
        endLogin();
        if (popup) popup->close(true);
        // Closing the popup can lead to this screen's disposal, after which no event may be sent
        // and the code field is gone.
        if (isDisposed()) return;
        dispatchEventWith(EVENT_CLOSE);
        return;
    }
    if (popup) popup->close(true);
    if (isDisposed() || !_codeField) return;
    _codeField->setFocus();
}

// The keyboard is closed while the code field still exists, and the popup's listeners go before
// the members their handlers use. Apart from the history, which is disposed here, the parts of the
// screen just lose this object's reference; the base comes last.
void TemplateTolvoHome::dispose()
{
    if (SoftKeyboard::isRaised()) SoftKeyboard::close();
    _owner.reset();
    _popupSubscriptions.clear();
    _popup.reset();
    _booking.reset();
    if (_history) _history->dispose();
    _history.reset();
    _panel.reset();
    _chart.reset();
    _codeLabel.reset();
    _codeField.reset();
    _addButton.reset();
    _left.reset();
    SoftKeyboard::disposeAll();
    TemplateBase::dispose();
}

} // namespace screen::tmpl::tolvo
