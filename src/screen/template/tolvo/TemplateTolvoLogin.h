#pragma once

#include "application/utils/BitmapLoader.h"
#include "platform/core/Subscriptions.h"
#include "platform/display/TextFormat.h"
#include "screen/template/TemplateBase.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::display {
class Image;
class Texture;
} // namespace platform::display
namespace platform::ui {
class Button;
class Label;
class TextInput;
} // namespace platform::ui
namespace screen::popup::tolvo {
class LoaderPopup;
}
namespace task::tolvo {
class AuthTask;
class LoginTask;
} // namespace task::tolvo

namespace screen::tmpl::tolvo {

// The loyalty template's screen while nobody is logged in: the wordmark, a
// subline and a description, the user and password inputs with presets, the
// login button, the register and lost-password links, over the background
// picture "background-login".
//
// Logging in runs, in one loader popup, the login request, stores the
// device token, runs the account request and makes the user; then the
// screen sends "close" and its owner swaps to the home screen. A failure
// (either request, or a token that cannot be stored) ends in the popup's
// error view; after its button the user is gone, the password is emptied
// and focused, and the token is destroyed when it could not be stored or
// the server refused it (kept after a network failure, a time-out or an
// unreadable reply).
//
// Texts come from the owner's template model ("login-subline",
// "login-description", "login-preset-user", "login-preset-password",
// "login-button", "link-register", "link-lostpassword"); a missing one
// shows empty. "ready" follows the build once the background has answered.
class TemplateTolvoLogin final : public TemplateBase {
public:
    static constexpr const char* EVENT_CLOSE = "close";
    static constexpr double COLUMN = 0.28;
    static constexpr std::uint32_t WORDMARK_BLUE = 0x002C52;
    static constexpr std::uint32_t WORDMARK_RED = 0xE53120;

    TemplateTolvoLogin(const std::shared_ptr<TemplateBase>& owner, double width = NONE, double height = NONE,
                       double scale = NONE);
    ~TemplateTolvoLogin() override;

    // The login road with the two texts as typed.
    void _onLogin(const std::string& user, const std::string& password);

    const std::shared_ptr<platform::ui::TextInput>& inputUser() const { return _inputUser; }
    const std::shared_ptr<platform::ui::TextInput>& inputPassword() const { return _inputPassword; }
    const std::shared_ptr<platform::ui::Button>& loginButton() const { return _inputButton; }
    const std::shared_ptr<platform::ui::Button>& registerLink() const { return _register; }
    const std::shared_ptr<platform::ui::Button>& lostPasswordLink() const { return _lostPassword; }
    const std::shared_ptr<platform::ui::Label>& wordmarkFirst() const { return _wordFirst; }
    const std::shared_ptr<platform::ui::Label>& wordmarkSecond() const { return _wordSecond; }
    const std::shared_ptr<platform::ui::Label>& subline() const { return _subline; }
    const std::shared_ptr<platform::ui::Label>& description() const { return _description; }
    const std::shared_ptr<platform::display::Image>& background() const { return _background; }
    // A link's width as laid out: paddings, icon, gap and label text.
    static double measuredWidth(platform::ui::Button& link);

    void dispose() override;

protected:
    void _initialize() override;

private:
    void updateLoginButton();
    void onLoginTap();
    void onLoginComplete();
    void onAccountComplete();
    void onPopupError();
    void loadBackground();
    static void focusInput(platform::ui::TextInput& input);
    void fireReady();
    std::shared_ptr<platform::ui::Label> label(const std::string& font, int size, std::uint32_t colour,
                                               bool wrap, std::optional<platform::display::TextAlign> align) const;

    std::weak_ptr<TemplateBase> _owner;
    std::string _presetUser;
    std::string _presetPassword;
    std::optional<application::utils::BitmapLoader::Ticket> _loaderTicket;
    std::shared_ptr<platform::display::Texture> _backgroundTexture;
    std::shared_ptr<platform::display::Image> _background;
    std::shared_ptr<platform::ui::Label> _wordFirst;
    std::shared_ptr<platform::ui::Label> _wordSecond;
    std::shared_ptr<platform::ui::Label> _subline;
    std::shared_ptr<platform::ui::Label> _description;
    std::shared_ptr<platform::ui::TextInput> _inputUser;
    std::shared_ptr<platform::ui::TextInput> _inputPassword;
    std::shared_ptr<platform::ui::Button> _inputButton;
    std::shared_ptr<platform::ui::Button> _register;
    std::shared_ptr<platform::ui::Button> _lostPassword;
    std::shared_ptr<screen::popup::tolvo::LoaderPopup> _popup;
    std::shared_ptr<task::tolvo::LoginTask> _loginTask;
    std::shared_ptr<task::tolvo::AuthTask> _authTask;
    platform::Subscriptions _popupSubscriptions;
    platform::Listener _firstComplete;
    bool _readySent = false;
    bool _storeFailed = false;
};

} // namespace screen::tmpl::tolvo
