#pragma once

#include "platform/core/Subscriptions.h"
#include "screen/template/TemplateBase.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace model::tmpl {
class ModelTemplateTolvo;
}
namespace screen::component::navigation {
class ContextMenuButton;
}
namespace screen::popup::tolvo {
class LoaderPopup;
}
namespace task::tolvo {
class LogoutTask;
}

namespace screen::tmpl::tolvo {

// The template of a "velmo-tolvo" file: the frame of the loyalty programme.
// The first one of a run makes the programme (KolApp::tolvo) from the file's
// first "country" and "language" parameters (empty texts without them) and
// its translations; later ones reuse it. It runs the start-up chain in a
// loader popup, then hosts one inner screen, the login or the home, and
// swaps between them on the screen's "close" and after a logout; "ready"
// follows the first screen's "ready". It lies below the context-menu bar
// ("above"), which it fills with its buttons at every swap and draw:
// logout and device information on the home, the file's reward shop and
// terms ("context-agb") there too, the file's "context-information" and
// terms on the login.
//
// A start-up popup closed by Back before the chain ended leads to the
// login screen, as an error does. A home whose user has gone meanwhile (a
// second loyalty template over this one) is replaced by the login screen
// when the template is drawn or started again.
class TemplateTolvo final : public TemplateBase {
public:
    static constexpr const char* KEY_LOGOUT = "context-tolvo-logout";
    static constexpr const char* KEY_DEVICE_INFO = "context-tolvo-device-info";
    static constexpr const char* KEY_REWARD_SHOP = "context-reward-shop";
    static constexpr const char* KEY_AGB = "context-agb";
    static constexpr const char* KEY_INFORMATION = "context-information";
    static constexpr const char* DEFAULT_LOGOUT = "Logout";
    static constexpr const char* DEFAULT_DEVICE_INFO = "Device information";

    explicit TemplateTolvo(std::shared_ptr<model::tmpl::ModelTemplateTolvo> model, double width = NONE,
                           double height = NONE, double scale = NONE);
    ~TemplateTolvo() override;

    std::shared_ptr<model::tmpl::ModelTemplateTolvo> model() const;

    // The inner screen (login or home), or none before the chain has ended.
    const std::shared_ptr<TemplateBase>& screen() const { return _screen; }
    bool showsHome() const;
    const std::shared_ptr<screen::popup::tolvo::LoaderPopup>& startupPopup() const { return _startupPopup; }
    // The buttons the template made, by key, while they are in the bar.
    const std::map<std::string, std::shared_ptr<component::navigation::ContextMenuButton>, std::less<>>&
    contextMenuControls() const
    {
        return _contextMenuControls;
    }

    void draw() override;
    void start() override;
    void stop() override;
    void dispose() override;

    void _onContextDeviceInfo();
    void _onContextLogout();

protected:
    void _initialize() override;
    void _applyContextMenu();
    void _purgeContextMenu();
    void _applyContextMenuButton(const std::string& name,
                                 const std::function<std::shared_ptr<component::navigation::ContextMenuButton>()>& create = {});
    void _swapTemplates();

private:
    enum class Kind { Login, Home };

    void makeProgramme();
    void runStartup();
    void onStartupEnd(bool completed);
    void showScreen(Kind kind, bool first);
    void onFirstReady();
    std::shared_ptr<component::navigation::ContextMenuButton> makeButton(const std::string& key,
                                                                        const std::string& label, bool withIntent);
    void logoutEnded(bool ended);
    // A home without its account: the login in its place.
    bool replaceOrphanedHome();

    std::shared_ptr<TemplateBase> _screen;
    Kind _kind = Kind::Login;
    std::shared_ptr<screen::popup::tolvo::LoaderPopup> _startupPopup;
    std::shared_ptr<screen::popup::tolvo::LoaderPopup> _logoutPopup;
    std::shared_ptr<task::tolvo::LogoutTask> _logoutTask;
    std::map<std::string, std::shared_ptr<component::navigation::ContextMenuButton>, std::less<>> _contextMenuControls;
    platform::Subscriptions _startupSubscriptions;
    platform::Subscriptions _screenSubscriptions;
    platform::Subscriptions _logoutSubscriptions;
    platform::Subscriptions _buttonSubscriptions;
    bool _readySent = false;
};

} // namespace screen::tmpl::tolvo
