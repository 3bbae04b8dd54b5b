/*
 * Builds a dialog with a headline and one of two views beneath it, and turns the user's answer
 * into a change of the app object's content restriction. Both views are assembled alike: beginView
 * replaces the container and lays down the text, addButton stacks buttons by moving a shared y
 * downwards, and finishView turns the final y into the popup height and redraws. Submitting either
 * sets the restriction and closes, or stays open for another try. The buttons close through
 * _doClose, which on Android hides the dialog and waits on a timer that dispose cancels.
 */
#include "screen/popup/ModeTogglePreviewPopup.h"

#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/core/Configuration.h"
#include "application/device/Device.h"
#include "application/utils/ScaleUtil.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TextInput.h"
#include "screen/ScreenMath.h"
#include "screen/popup/PopupViews.h"
#include "screen/theme/VelmoTheme.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace screen::popup {

using application::utils::scaled;
using screen::theme::VelmoTheme;

namespace {

constexpr double BUTTON_WIDTH = 0.7;
constexpr std::uint32_t COLOR_HEADLINE = 0x333333;
constexpr std::uint32_t COLOR_WRONG = 0xFF0000;

application::core::Application* application()
{
    return application::core::Application::instance();
}

} // namespace

ModeTogglePreviewPopup::ModeTogglePreviewPopup(double popupWidth, double popupHeight, double scale)
    : DialogPopup(popupWidth, popupHeight, scale)
{
    if (std::isnan(this->popupWidth)) this->popupWidth = dialogWidthOfStage();
    _forceSizeByPopupHeight = true;
    paddingLeft = paddingRight = paddingTop = scaled(20, this->scale);
    paddingBottom = scaled(10, this->scale);
}

ModeTogglePreviewPopup::~ModeTogglePreviewPopup() = default;

bool ModeTogglePreviewPopup::matchesCode(const std::string& entry, const std::string& code)
{
    // Without this check an empty entry would equal an empty code and open preview mode when no
    // code is configured.
    if (code.empty()) return false;
    const std::string lower = QString::fromStdString(entry).toLower().toStdString();
    // Every byte is looked at whatever differs, so the time says nothing
    // about how much of the entry was right.
    const std::size_t n = std::max(lower.size(), code.size());
    // A difference in length is recorded up front, because the loop pads the shorter string with
    // zero bytes, which a real zero byte at the end of the other would equal. Entry "ABC" against
    // code "abc" starts at 0 and stays 0; "ab" starts at 1 and cannot return to 0.
    unsigned diff = lower.size() == code.size() ? 0u : 1u;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char a = i < lower.size() ? static_cast<unsigned char>(lower[i]) : 0;
        const unsigned char b = i < code.size() ? static_cast<unsigned char>(code[i]) : 0;
        diff |= unsigned(a ^ b);
    }
    return diff == 0;
}

// Width between the side paddings: a popup 340 wide with paddings of 20 gives 300. A NaN
// popupWidth would carry through, so _initialize looks for a missing width first.
double ModeTogglePreviewPopup::innerWidth() const
{
    return roundHalfUp(popupWidth - paddingLeft - paddingRight);
}

void ModeTogglePreviewPopup::_initialize()
{
    if (std::isnan(popupWidth)) popupWidth = dialogWidthOfStage(stage());
    DialogPopup::_initialize();
    _headline = std::make_shared<platform::ui::Label>();
    if (auto theme = VelmoTheme::current())
        theme->applyNewFormatOnProperties(_headline->textProperties(), true, VelmoTheme::FONT_LINO240,
                                          scaled(20, scale), COLOR_HEADLINE);
    _headline->setWidth(innerWidth());
    _headline->setText("Confirmation ");
    _content->addChild(_headline);
    // Validated now because beginView reads the headline's height to place the container.
    _headline->validate();
    auto* kol = app::KolApp::instance();
    // Any restriction leads to the leave view, not just the preview one; without an app object the
    // password view is shown.
    if (kol && kol->contentRestriction()) {
        _showDisableContainer();
    } else {
        _showPasswordContainer();
    }
}

// Returns the y inside the container for the next element: a text 36 high at scale 1 gives 46. The
// controls of a previous view are dropped, so codeInput() is null in the leave view.
double ModeTogglePreviewPopup::beginView(const std::string& copyText)
{
    if (auto old = std::exchange(_container, nullptr)) old->removeFromParent(true);
    _copy.reset();
    _input.reset();
    _confirm.reset();
    _abort.reset();
    _container = std::make_shared<platform::display::Sprite>();
    _container->setY(roundHalfUp(_headline->height() + 5 * scale));
    _content->addChild(_container);
    auto theme = VelmoTheme::current();
    _copy = theme ? theme->getLabelContentRegular() : std::make_shared<platform::ui::Label>();
    _copy->setWidth(innerWidth());
    _copy->setText(copyText);
    _container->addChild(_copy);
    _copy->validate();
    return roundHalfUp(_copy->height() + 10 * scale);
}

// Places a centred button at y and moves y past it and the gap, so that calls in a row stack
// downwards. With an inner width of 300 the button is 210 wide at x 45; if it is 40 high and the
// gap is 10, y grows by 50.
std::shared_ptr<platform::ui::Button> ModeTogglePreviewPopup::addButton(const std::string& label, double& y,
                                                                        double gap)
{
    auto theme = VelmoTheme::current();
    auto button = theme ? theme->getButtonBlue() : std::make_shared<platform::ui::Button>();
    const double w = roundHalfUp(innerWidth() * BUTTON_WIDTH);
    button->setWidth(w);
    button->setLabel(label);
    button->setPosition(roundHalfUp((innerWidth() - w) * 0.5), y);
    _container->addChild(button);
    button->validate();
    y += roundHalfUp(button->height() + gap);
    return button;
}

// Takes the y below the last control in container coordinates and adds the offsets of container
// and content to reach those of the popup: 20 + 35 + 150 + 10 gives 215.
void ModeTogglePreviewPopup::finishView(double y)
{
    popupHeight = std::ceil(_content->y() + _container->y() + y + paddingBottom);
    draw();
}

void ModeTogglePreviewPopup::_showPasswordContainer()
{
    double y = beginView("Please enter password:");
    auto theme = VelmoTheme::current();
    _input = theme ? theme->getTextInput() : std::make_shared<platform::ui::TextInput>();
    _input->setWidth(innerWidth());
    _input->setY(y);
    _input->setDisplayAsPassword(true);
    auto* app = application();
    const bool ios = app && app->device() && app->device()->isIOS();
    _input->setReturnKeyLabel(ios ? platform::ui::TextEditor::RETURN_KEY_DONE : platform::ui::TextEditor::RETURN_KEY_GO);
    _container->addChild(_input);
    _input->validate();
    y += roundHalfUp(_input->height() + 15 * scale);
    _confirm = addButton(" Submit ", y, 10 * scale);
    _abort = addButton(" " + globalText("dialogue-button-abort") + " ", y, 0);

    auto onSubmit = platform::makeListener(platform::guarded(*this, [this](platform::Event&) { submit(); }));
    _confirm->addEventListener(platform::ui::Button::EVENT_TRIGGERED, onSubmit);
    _input->addEventListener(platform::ui::TextInput::EVENT_ENTER, onSubmit);
    _abort->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                             platform::makeListener(platform::guarded(*this, [this](platform::Event&) { _doClose(); })));
    finishView(y);
}

void ModeTogglePreviewPopup::submit()
{
    if (!_input) return;
    std::string code;
    if (auto* app = application(); app && app->configuration()) {
        const auto& value = app->configuration()->get("preview-key");
        // A missing configuration or a value that is not a string leaves the code empty, which
        // matchesCode refuses.
        if (value.is_string()) code = value.get<std::string>();
    }
    if (matchesCode(_input->text(), code)) {
        if (auto* kol = app::KolApp::instance()) kol->setContentRestriction(std::string(RESTRICTION_PREVIEW));
        _doClose();
        return;
    }
    _input->setText("");
    _copy->setText(WRONG_CODE_TEXT);
    // The red format is applied at the first wrong entry and skipped at later ones, when the
    // colour is already set.
    if (_copy->textProperties().textFormat.color != COLOR_WRONG) {
        if (auto theme = VelmoTheme::current())
            theme->applyNewFormatOnProperties(_copy->textProperties(), true, VelmoTheme::FONT_ARIAL, scaled(13, scale),
                                              COLOR_WRONG, true);
    }
    _input->setFocus();
}

void ModeTogglePreviewPopup::_showDisableContainer()
{
    double y = beginView("You are currently in preview-mode and can download non-public builds.\n"
                         "Press \"Leave preview\" to return to public mode.");
    _confirm = addButton(" Leave preview ", y, 10 * scale);
    _abort = addButton(" " + globalText("dialogue-button-abort") + " ", y, 0);
    _confirm->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                               platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                   if (auto* k = app::KolApp::instance()) k->setContentRestriction(std::nullopt);
                                   _doClose();
                               })));
    _abort->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                             platform::makeListener(platform::guarded(*this, [this](platform::Event&) { _doClose(); })));
    finishView(y);
}

void ModeTogglePreviewPopup::_doClose()
{
    platform::ui::TextInput::clearFocusedInput();
    auto* app = application();
    if (app && app->device() && app->device()->isAndroid()) {
        // A close is already waiting. A second timer would overwrite the stored id, and dispose
        // could then cancel just the later one.
        if (_timeout != 0) return;
        if (_background) _background->setVisible(false);
        if (_content) _content->setVisible(false);
        _timeout = platform::Scheduler::current().setTimeout(ANDROID_CLOSE_DELAY_MS, platform::guarded(*this, [this] {
                                                                 // Zeroed before close() so that a dispose reached
                                                                 // from there does not cancel a timer that has
                                                                 // already fired.
                                                                 _timeout = 0;
                                                                 close();
                                                             }));
        return;
    }
    close();
}

void ModeTogglePreviewPopup::dispose()
{
    if (isDisposed()) return;
    if (_timeout != 0) platform::Scheduler::current().cancel(std::exchange(_timeout, 0));
    _container.reset();
    _headline.reset();
    _copy.reset();
    _input.reset();
    _confirm.reset();
    _abort.reset();
    DialogPopup::dispose();
}

} // namespace screen::popup
