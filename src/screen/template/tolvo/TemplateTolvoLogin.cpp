/*
 * Lays out the login screen from top to bottom and then runs one login attempt at a time through a
 * single popup. Each element is added and validated before the next is placed, because the next y
 * position comes from its measured height. Text changes feed the button state, and a tap or Enter
 * leads through _onLogin to the login request, then onLoginComplete stores the token and starts
 * the account request, and onAccountComplete sends "close". Failures in either step meet in
 * onPopupError. A non-null _popup marks an attempt in progress, and _authTask being set tells the
 * second step from the first.
 */
#include "screen/template/tolvo/TemplateTolvoLogin.h"

#include "app/KolApp.h"
#include "app/tolvo/Tolvo.h"
#include "application/core/Application.h"
#include "application/device/Device.h"
#include "application/utils/ScaleUtil.h"
#include "model/template/ModelTemplateTolvo.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "screen/ScreenMath.h"
#include "screen/popup/tolvo/LoaderPopup.h"
#include "screen/popup/tolvo/TolvoTexts.h"
#include "screen/template/tolvo/TolvoScreenSupport.h"
#include "screen/theme/VelmoTheme.h"
#include "task/tolvo/AuthTask.h"
#include "task/tolvo/InterfaceTask.h"
#include "task/tolvo/LoginTask.h"

#include <algorithm>

namespace screen::tmpl::tolvo {

using application::utils::scaled;
using platform::ui::Button;
using platform::ui::Label;
using platform::ui::TextInput;
using screen::popup::tolvo::LoaderPopup;
using screen::popup::tolvo::tolvoLanguage;
using screen::popup::tolvo::tolvoText;
using screen::theme::VelmoTheme;

// The template model is borrowed from the owner, so the texts, picture and links are those of the
// owner's template. A null owner gives a null model, which the translation helpers turn into empty
// texts. The owner itself is held weakly, so this screen does not keep it alive.
TemplateTolvoLogin::TemplateTolvoLogin(const std::shared_ptr<TemplateBase>& owner, double width, double height,
                                       double scale)
    : TemplateBase(owner ? owner->getModelBase() : nullptr, width, height, scale), _owner(owner)
{
    setDispatchesReadyState(true);
}

TemplateTolvoLogin::~TemplateTolvoLogin() = default;

// Without a current theme the label comes back unformatted rather than null, so callers may use it
// without a test. Touch is switched off because these labels are plain text.
std::shared_ptr<Label> TemplateTolvoLogin::label(const std::string& font, int size, std::uint32_t colour, bool wrap,
                                                 std::optional<platform::display::TextAlign> align) const
{
    auto l = std::make_shared<Label>();
    if (auto theme = VelmoTheme::current())
        theme->applyNewFormatOnProperties(l->textProperties(), wrap, font, size, colour, std::nullopt, std::nullopt,
                                          align, std::nullopt, tolvoLanguage());
    l->setTouchable(false);
    return l;
}

// Adds up the parts of the link instead of reading its own width, so the result does not depend on
// a width set later. The link is validated first, so that the label renderer exists and has its
// size. With paddings of 10 and 10, an icon of 20, a gap of 5 and a text of 80 the result is 125;
// without an icon it is 105, as the gap is still counted.
double TemplateTolvoLogin::measuredWidth(Button& link)
{
    link.validate();
    const auto* icon = link.iconFor(platform::ui::ButtonState::Up);
    const double labelWidth = link.labelRenderer() ? link.labelRenderer()->width() : 0;
    return link.padding().left + link.padding().right + (icon ? icon->width() : 0) + link.gap() + labelWidth;
}

void TemplateTolvoLogin::_initialize()
{
    auto theme = VelmoTheme::current();
    if (!theme) return;
    const double s = scale();
    const double W = screenWidth();
    const double H = screenHeight();
    const auto model = tolvoModel(this);
    const auto* m = model.get();
    const auto language = tolvoLanguage();

    // The wordmark, centred as a pair.
    _wordFirst = label(VelmoTheme::FONT_LINO240, scaled(50, s), WORDMARK_BLUE, false, std::nullopt);
    _wordFirst->setText("VELMO");
    _wordSecond = label(VelmoTheme::FONT_LINO240, scaled(50, s), WORDMARK_RED, false, std::nullopt);
    _wordSecond->setText("TOLVO");
    addChild(_wordFirst);
    addChild(_wordSecond);
    // Both words need their real widths before the pair can be centred.
    _wordFirst->validate();
    _wordSecond->validate();
    const double top = scaled(15, s);
    const double pairGap = scaled(18, s);
    // With W 1000, a gap of 18 and words 200 and 220 wide, the pair takes 438, so the first word
    // starts at 281 and the second at 499. The pair ends at 719, which leaves the same 281 on the
    // right.
    const double firstX = roundHalfUp((W - (pairGap + _wordFirst->width() + _wordSecond->width())) / 2);
    _wordFirst->setPosition(firstX, top);
    _wordSecond->setPosition(roundHalfUp(firstX + _wordFirst->width() + pairGap), top);

    _subline = label(VelmoTheme::FONT_LINO240, scaled(20, s), VelmoTheme::COLOR_FONT_BLACK_SMOOTH, true,
                     platform::display::TextAlign::Center);
    _subline->setPosition(scaled(42, s), roundHalfUp(top + _wordFirst->height() + 5 * s));
    // The margin is taken off on both sides; the lower bound of 0 keeps a very narrow screen from
    // giving a negative width.
    _subline->setWidth(std::max(0.0, W - 2 * scaled(42, s)));
    _subline->setText(" " + translationOrEmpty(m, "login-subline") + " ");
    addChild(_subline);
    _subline->validate();

    // The description, both inputs and the button share this centred column. A screen 1000 wide
    // gives a column of 280 starting at 360.
    const double column = roundHalfUp(W * COLUMN);
    const double columnX = roundHalfUp((W - column) / 2);
    _description = theme->getLabelContentRegular(true);
    _description->setTouchable(false);
    _description->setPosition(columnX, roundHalfUp(_subline->y() + _subline->height() + 60 * s));
    _description->setWidth(column);
    _description->setText(" " + translationOrEmpty(m, "login-description") + " ");
    addChild(_description);
    _description->validate();

    // The presets are kept as members because updateLoginButton later compares the typed texts
    // with them.
    _presetUser = translationOrEmpty(m, "login-preset-user");
    _presetPassword = translationOrEmpty(m, "login-preset-password");
    _inputUser = theme->getTextInputWithPreset(_presetUser);
    _inputUser->setWidth(column);
    _inputUser->setReturnKeyLabel("done");
    _inputUser->setPosition(columnX, roundHalfUp(_description->y() + _description->height() + 35 * s));
    addChild(_inputUser);
    _inputUser->validate();

    _inputPassword = theme->getTextInputWithPreset(_presetPassword);
    _inputPassword->setWidth(column);
    _inputPassword->setDisplayAsPassword(true);
    const auto* app = application::core::Application::instance();
    // A missing application or device counts as not iOS and so gets the "go" label.
    const bool ios = app && app->device() && app->device()->isIOS();
    _inputPassword->setReturnKeyLabel(ios ? "done" : "go");
    _inputPassword->setPosition(columnX, roundHalfUp(_inputUser->y() + _inputUser->height() + 15 * s));
    addChild(_inputPassword);
    _inputPassword->validate();

    _inputButton = theme->getButtonBlue();
    _inputButton->setWidth(column);
    _inputButton->setLabel(" " + translationOrEmpty(m, "login-button") + " ");
    _inputButton->setPosition(columnX, roundHalfUp(_inputPassword->y() + _inputPassword->height() + 17 * s));
    // Disabled from the start, since nothing has been typed yet; updateLoginButton enables it once
    // both texts qualify.
    _inputButton->setEnabled(false);
    addChild(_inputButton);
    _inputButton->validate();

    // The links, centred as a pair by their measured widths.
    _register = theme->getBlockButtonTolvoRegister();
    _register->setLabel(translationOrEmpty(m, "link-register") + " ");
    _lostPassword = theme->getBlockButtonTolvoLostpassword();
    _lostPassword->setLabel(translationOrEmpty(m, "link-lostpassword") + " ");
    addChild(_register);
    addChild(_lostPassword);
    // Both links are measured before setWidth widens them, and the positions use the measured
    // widths. With W 1000, a gap of 20 and links of 120 and 160, the first starts at 350 and the
    // second at 490. The extra 10 * s on each link gives its text some slack and eats into the
    // gap, not into the centring.
    const double registerWidth = measuredWidth(*_register);
    const double lostWidth = measuredWidth(*_lostPassword);
    const double linkGap = scaled(20, s);
    const double linksTop = roundHalfUp(_inputButton->y() + _inputButton->height() + 15 * s);
    const double registerX = roundHalfUp((W - (linkGap + registerWidth + lostWidth)) / 2);
    _register->setWidth(roundHalfUp(registerWidth + 10 * s));
    _lostPassword->setWidth(roundHalfUp(lostWidth + 10 * s));
    _register->setPosition(registerX, linksTop);
    _lostPassword->setPosition(roundHalfUp(registerX + registerWidth + linkGap), linksTop);

    // One handler serves both inputs, because the button state depends on the two texts together.
    auto update = platform::guarded(*this, [this](platform::Event&) { updateLoginButton(); });
    _inputUser->addEventListener(TextInput::EVENT_CHANGE, platform::makeListener(update));
    _inputPassword->addEventListener(TextInput::EVENT_CHANGE, platform::makeListener(update));
    // Enter in the password field takes the same road as the button. It does not pass through the
    // button's enabled state, so onLoginTap has to test that itself.
    _inputPassword->addEventListener(TextInput::EVENT_ENTER, platform::makeListener(platform::guarded(
                                                                 *this, [this](platform::Event&) { onLoginTap(); })));
    _inputButton->addEventListener(Button::EVENT_TRIGGERED, platform::makeListener(platform::guarded(
                                                                *this, [this](platform::Event&) { onLoginTap(); })));
    // The link handlers hold the model weakly, so a listener does not keep it alive; once the
    // model is gone a tap does nothing.
    std::weak_ptr<model::tmpl::ModelTemplateTolvo> weakModel = model;
    _register->addEventListener(Button::EVENT_TRIGGERED,
                                platform::makeListener(platform::guarded(*this, [weakModel](platform::Event&) {
                                    if (auto mm = weakModel.lock()) dispatchIntent(mm.get(), "link-register");
                                })));
    _lostPassword->addEventListener(Button::EVENT_TRIGGERED,
                                    platform::makeListener(platform::guarded(*this, [weakModel](platform::Event&) {
                                        if (auto mm = weakModel.lock()) dispatchIntent(mm.get(), "link-lostpassword");
                                    })));
    (void)H;
    // Comes last because it may send "ready" at once when there is no picture, and by then the
    // whole screen must stand.
    loadBackground();
}

// Every outcome ends in fireReady: no model, no image entry or no source detail at once, a loaded
// or failed picture later. A path added here must do the same, or whoever waits for "ready" waits
// on.
void TemplateTolvoLogin::loadBackground()
{
    const auto model = tolvoModel(this);
    std::shared_ptr<model::base::ModelImage> image;
    if (model && model->images) image = model->images->get("background-login");
    std::optional<model::base::ModelImage::SourceDetail> detail;
    if (image) detail = image->getSourceDetail();
    if (!detail) {
        fireReady();
        return;
    }
    // The answer can come after the screen has gone, so both callbacks test this lifeline before
    // they touch any member.
    auto life = lifeline();
    _loaderTicket = application::utils::BitmapLoader::load(
        detail->source,
        [this, life](const application::utils::BitmapLoader::Bitmap& bitmap) {
            if (!life.alive()) return;
            _loaderTicket.reset();
            // The texture is kept beside the image because dispose() has to release it explicitly.
            _backgroundTexture = bitmap.texture;
            _background = bitmap.image;
            if (_background) {
                application::utils::ScaleUtil::objectFitWidth(*_background, screenWidth());
                // The picture is fitted to the width and stands on the bottom edge. If it is
                // taller than the screen the top is cut off: a height of 900 on a screen of 800
                // gives a y of -100.
                _background->setY(roundHalfUp(screenHeight() - _background->height()));
                _background->setTouchable(false);
                // The other elements are already in place by now, so index 0 puts the picture
                // behind them.
                addChildAt(_background, 0);
            }
            fireReady();
        },
        [this, life] {
            // A failed load still makes the screen ready, only without a picture.
            if (!life.alive()) return;
            _loaderTicket.reset();
            fireReady();
        });
}

void TemplateTolvoLogin::fireReady()
{
    if (_readySent) return;
    // Set before the dispatch, so that a listener leading back here cannot send the event twice.
    _readySent = true;
    dispatchEventWith(EVENT_READY);
}

// Enables the button only when both texts are filled and neither equals its own preset. With a
// user preset of "Name", the text "Name" counts as not filled in. A preset missing from the model
// is empty, and the comparison then adds nothing to the empty test.
void TemplateTolvoLogin::updateLoginButton()
{
    // The inputs and the button are null before the build and after dispose().
    if (!_inputButton || !_inputUser || !_inputPassword) return;
    const std::string& user = _inputUser->text();
    const std::string& password = _inputPassword->text();
    _inputButton->setEnabled(!user.empty() && !password.empty() && user != _presetUser &&
                             password != _presetPassword);
}

void TemplateTolvoLogin::onLoginTap()
{
    TextInput::clearFocusedInput();
    // The state is worked out again from the current texts, so that the test below does not rely
    // on an earlier change event.
    updateLoginButton();
    if (!_inputButton || !_inputButton->isEnabled()) return;
    _onLogin(_inputUser->text(), _inputPassword->text());
}

// Starts an attempt unless one is running or there is no programme. The texts are not checked
// here; a direct caller has to bring usable ones, as onLoginTap does through the button state.
void TemplateTolvoLogin::_onLogin(const std::string& user, const std::string& password)
{
    if (_popup || !programme()) return;
    _popup = std::make_shared<LoaderPopup>();
    _loginTask = application::task::Task::create<task::tolvo::LoginTask>(user, password);
    // The listeners are attached before the popup gets its task and is shown, so that no event of
    // the attempt can be missed.
    _popupSubscriptions.listen(*_popup, LoaderPopup::EVENT_ERROR,
                               platform::guarded(*this, [this](platform::Event&) { onPopupError(); }));
    // The same popup sends "complete" for the login request and again for the account request.
    // This listener must therefore fire only once, or the second completion would run
    // onLoginComplete again.
    _firstComplete = _popupSubscriptions.listenOnce(
        *_popup, LoaderPopup::EVENT_COMPLETE, platform::guarded(*this, [this](platform::Event&) { onLoginComplete(); }));
    // The popup going (a Back press closes it) ends this login attempt.
    auto popup = _popup;
    _popupSubscriptions.listen(*_popup, LoaderPopup::EVENT_REMOVED_FROM_STAGE,
                               platform::guarded(*this, [this, popup](platform::Event& e) {
                                   // Ignores removals of other objects and of a popup that is no
                                   // longer the current one. The handler holds the popup by shared
                                   // pointer, so clearing the subscriptions is also what lets go
                                   // of that reference.
                                   if (e.target() != popup.get() || _popup != popup) return;
                                   _popupSubscriptions.clear();
                                   _popup.reset();
                               }));
    _popup->setTask(_loginTask);
    pushPopup(_popup);
}

// Second stage of the attempt: copies the reply's token fields into the programme's token, stores
// it, and reuses the open popup for the account request.
void TemplateTolvoLogin::onLoginComplete()
{
    auto t = programme();
    if (!t || !t->token() || !_popup || !_loginTask) return;
    const auto& result = _loginTask->data()["token"];
    // A field that is missing or not a string becomes none instead of raising an error, and so
    // replaces any earlier value in the token.
    auto text = [&](const char* key) -> std::optional<std::string> {
        if (!result.is_object() || !result.contains(key) || !result[key].is_string()) return std::nullopt;
        return result[key].get<std::string>();
    };
    auto& token = *t->token();
    token.deviceNumber = text("deviceNumber");
    token.personalKey = text("personalKey");
    token.userId = text("userId");
    if (!token.store()) {
        // Remembered for onPopupError, which cannot learn it from the login task, as that request
        // itself succeeded.
        _storeFailed = true;
        _popup->showErrorScreen(tolvoText("application-error-token-store"), tolvoText("button-label-ok"),
                                task::tolvo::InterfaceTask::ERROR_ICON);
        return;
    }
    // The account request starts only after the token is stored. From here on _authTask is set, so
    // onPopupError judges a failure by this task and not by the finished login.
    _authTask = application::task::Task::create<task::tolvo::AuthTask>();
    _popupSubscriptions.listenOnce(*_popup, LoaderPopup::EVENT_COMPLETE,
                                   platform::guarded(*this, [this](platform::Event&) { onAccountComplete(); }));
    _popup->setTask(_authTask);
    _authTask->run();
}

// Last stage: makes the user from the account reply, takes the popup down and sends "close".
void TemplateTolvoLogin::onAccountComplete()
{
    // Setting the user, closing the popup and sending "close" all run code outside this class that
    // may drop the screen, so it is pinned until the method returns.
    auto pin = lifeline().pin();
    auto t = programme();
    if (t && _authTask) t->setUser(std::make_shared<app::tolvo::TolvoUser>(_authTask->data()["account"]));
    // The popup is moved out and its subscriptions are cleared before it is closed, so that the
    // removal handler does not take this for a Back press.
    auto popup = std::move(_popup);
    _popupSubscriptions.clear();
    _loginTask.reset();
    _authTask.reset();
    if (popup) popup->close(true);
    // Closing may have disposed the screen, and a disposed screen sends no "close".
    if (isDisposed()) return;
    dispatchEventWith(EVENT_CLOSE);
}

void TemplateTolvoLogin::onPopupError()
{
    auto pin = lifeline().pin();
    // The token goes when it could not be stored or the server refused the
    // device; a network failure, a time-out or an unreadable reply keep it,
    // so that the next opening verifies it again.
    const task::tolvo::InterfaceTask* failed = _authTask ? static_cast<task::tolvo::InterfaceTask*>(_authTask.get())
                                                         : _loginTask.get();
    // With a time-out in the account request only the user is cleared and the token stays; a reply
    // that ends the login, or a failed store, takes both through endLogin.
    if (_storeFailed || (failed && failed->replyEndsLogin())) {
        endLogin();
    } else if (auto t = programme()) {
        t->setUser(nullptr);
    }
    // Cleared so that the next attempt is judged by its own outcome.
    _storeFailed = false;
    auto popup = std::move(_popup);
    _popupSubscriptions.clear();
    _loginTask.reset();
    _authTask.reset();
    if (popup) popup->close(true);
    // After a dispose during the closing there is no input left to empty or focus.
    if (isDisposed() || !_inputPassword) return;
    // Only the password is emptied; the user name stays for the next try. The empty password then
    // disables the button.
    _inputPassword->setText("");
    updateLoginButton();
    focusInput(*_inputPassword);
}

void TemplateTolvoLogin::focusInput(TextInput& input)
{
    // A preset showing over the blank input refuses the focus: it is handed
    // over as a tap on the preset does.
    if (auto* parent = input.parent()) {
        const auto& children = parent->children();
        // Looks for the child directly after the input, where a preset button would sit. With the
        // input at index 4 the preset is expected at 5. Writing the bound as n + 1 keeps the last
        // child from reading past the end and an empty list from wrapping below zero; an input
        // without a following preset is focused directly.
        for (std::size_t n = 0; n + 1 < children.size(); ++n) {
            if (children[n].get() != &input) continue;
            auto preset = std::dynamic_pointer_cast<Button>(children[n + 1]);
            if (preset && preset->visible()) {
                preset->trigger();
                return;
            }
            break;
        }
    }
    input.setFocus();
}

// Stops outside work first, then releases the members, and leaves the base class for last.
void TemplateTolvoLogin::dispose()
{
    if (_loaderTicket) application::utils::BitmapLoader::abort(*_loaderTicket);
    _loaderTicket.reset();
    // Also frees the reference to the popup that its removal handler holds.
    _popupSubscriptions.clear();
    _popup.reset();
    _loginTask.reset();
    _authTask.reset();
    if (_backgroundTexture) _backgroundTexture->dispose();
    _backgroundTexture.reset();
    _background.reset();
    _wordFirst.reset();
    _wordSecond.reset();
    _subline.reset();
    _description.reset();
    _inputUser.reset();
    _inputPassword.reset();
    _inputButton.reset();
    _register.reset();
    _lostPassword.reset();
    TemplateBase::dispose();
}

} // namespace screen::tmpl::tolvo
