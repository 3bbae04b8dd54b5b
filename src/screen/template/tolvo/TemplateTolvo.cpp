/*
 * Runs the frame of the loyalty programme: start-up in a loader popup, then one inner screen at a
 * time, login or home, with matching buttons in the context-menu bar. _initialize makes the shared
 * programme before the start-up task exists; the popup's outcome reaches onStartupEnd, which picks
 * a screen through showScreen. From then on the inner screen's "close" and a finished logout both
 * go through _swapTemplates, which flips _kind. Listeners sit in separate groups for start-up,
 * screen, logout and buttons, so that one phase can be cut off without touching the others.
 */
#include "screen/template/tolvo/TemplateTolvo.h"

#include "app/KolApp.h"
#include "app/tolvo/Tolvo.h"
#include "model/base/ModelButton.h"
#include "model/template/ModelTemplateTolvo.h"
#include "platform/display/Quad.h"
#include "screen/component/navigation/ContextMenuButton.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/popup/tolvo/DeviceInfoPopup.h"
#include "screen/popup/tolvo/LoaderPopup.h"
#include "screen/template/tolvo/TemplateTolvoHome.h"
#include "screen/template/tolvo/TemplateTolvoLogin.h"
#include "screen/template/tolvo/TolvoScreenSupport.h"
#include "task/tolvo/LogoutTask.h"
#include "task/tolvo/StartupTask.h"

#include <array>

namespace screen::tmpl::tolvo {

using component::navigation::ContextMenuButton;
using screen::popup::tolvo::DeviceInfoPopup;
using screen::popup::tolvo::LoaderPopup;

namespace {

// Skips entries that are null or have no text, so a first entry without text and a second with
// "de" give "de". A null model, no parameters or no match give an empty string.
std::string firstParam(const model::tmpl::ModelTemplateTolvo* model, const char* type)
{
    if (!model || !model->parameters) return {};
    for (const auto& p : model->parameters->getParam(type)) {
        if (p && p->text()) return *p->text();
    }
    return {};
}

// The bar keys of both kinds of screen together. _purgeContextMenu walks this list, so a new
// button key has to be added here too, or its button stays in the bar after a swap.
const std::array<const char*, 5>& allKeys()
{
    static const std::array<const char*, 5> keys{TemplateTolvo::KEY_LOGOUT, TemplateTolvo::KEY_DEVICE_INFO,
                                                 TemplateTolvo::KEY_REWARD_SHOP, TemplateTolvo::KEY_AGB,
                                                 TemplateTolvo::KEY_INFORMATION};
    return keys;
}

} // namespace

TemplateTolvo::TemplateTolvo(std::shared_ptr<model::tmpl::ModelTemplateTolvo> model, double width, double height,
                             double scale)
    : TemplateBase(std::move(model), width, height, scale)
{
    contextMenuBehaviour = navigator::ContextMenu::DISPLAY_ABOVE;
    contextMenuConditional = false;
    setDispatchesReadyState(true);
}

TemplateTolvo::~TemplateTolvo() = default;

std::shared_ptr<model::tmpl::ModelTemplateTolvo> TemplateTolvo::model() const
{
    // Null when the held model is of another type, so code that dereferences the result tests it
    // first.
    return std::dynamic_pointer_cast<model::tmpl::ModelTemplateTolvo>(_model);
}

bool TemplateTolvo::showsHome() const
{
    // _kind alone does not tell: during a swap it still says Home while _screen is already empty.
    return _screen && _kind == Kind::Home;
}

void TemplateTolvo::makeProgramme()
{
    auto* kol = app::KolApp::instance();
    // An existing programme is left as it is, so a second file's country, language and
    // translations have no effect on it.
    if (!kol || kol->tolvo()) return;
    const auto m = model();
    // A file without "country" or "language" gives the programme empty
    // texts, and they are sent as such.
    auto programme = std::make_shared<app::tolvo::Tolvo>(firstParam(m.get(), "country"), firstParam(m.get(), "language"));
    // The texts go in before setTolvo publishes the programme, so whoever finds it through KolApp
    // finds it with its translations.
    if (m && m->translations && programme->resources()) {
        app::tolvo::TolvoResources::Texts texts;
        for (const auto& [key, text] : m->translations->named()) texts[key] = text;
        programme->resources()->addTranslations(texts);
    }
    kol->setTolvo(std::move(programme));
}

void TemplateTolvo::_initialize()
{
    // The screens draw on white.
    addChild(std::make_shared<platform::display::Quad>(screenWidth(), screenHeight(), 0xFFFFFF));
    // Comes before runStartup, so that the programme is in place when the start-up task is created
    // and its popup shown.
    makeProgramme();
    runStartup();
}

// Leads the popup's three endings to onStartupEnd. The listeners are attached before the task is
// set and the popup pushed, so that an early outcome is not missed.
void TemplateTolvo::runStartup()
{
    _startupPopup = std::make_shared<LoaderPopup>();
    auto popup = _startupPopup;
    _startupSubscriptions.listen(*popup, LoaderPopup::EVENT_COMPLETE,
                                 platform::guarded(*this, [this](platform::Event&) { onStartupEnd(true); }));
    _startupSubscriptions.listen(*popup, LoaderPopup::EVENT_ERROR,
                                 platform::guarded(*this, [this](platform::Event&) { onStartupEnd(false); }));
    // Closed by Back before an outcome: on to the login, as after an error.
    _startupSubscriptions.listen(*popup, LoaderPopup::EVENT_CLOSE, platform::guarded(*this, [this](platform::Event&) {
                                     if (!_screen) onStartupEnd(false);
                                 }));
    popup->setTask(application::task::Task::create<task::tolvo::StartupTask>());
    pushPopup(popup);
}

void TemplateTolvo::onStartupEnd(bool completed)
{
    // One outcome: a second tap on the error button changes nothing.
    if (_screen) return;
    // A completed chain is not enough for the home: completed without an account gives the login,
    // and so does a failed chain even if an account is there.
    showScreen(completed && hasAccount() ? Kind::Home : Kind::Login, true);
}

// Builds the inner screen for the kind, wires it and adds it. The first screen is left to the
// frame's own draw and start; a swapped-in one is drawn and started here, since it would otherwise
// wait for the frame's next draw and start.
void TemplateTolvo::showScreen(Kind kind, bool first)
{
    // The template must already be held by a shared_ptr for this. The home keeps it only weakly,
    // so parent and child do not keep each other alive.
    auto self = std::static_pointer_cast<TemplateBase>(shared_from_this());
    // Set before _applyContextMenu below, which chooses the buttons by it.
    _kind = kind;
    if (kind == Kind::Home) {
        _screen = std::make_shared<TemplateTolvoHome>(self, screenWidth(), screenHeight(), scale());
    } else {
        _screen = std::make_shared<TemplateTolvoLogin>(self, screenWidth(), screenHeight(), scale());
    }
    auto screen = _screen;
    _screenSubscriptions.clear();
    _screenSubscriptions.listen(*screen, TemplateTolvoHome::EVENT_CLOSE,
                                platform::guarded(*this, [this, screen](platform::Event& e) {
                                    // A "close" whose target is another object, or one from a
                                    // screen that has since been replaced, is ignored. The lambda
                                    // holds the screen strongly, so _screenSubscriptions must be
                                    // cleared to let the screen go; _swapTemplates and dispose do
                                    // so.
                                    if (e.target() == screen.get() && _screen == screen) _swapTemplates();
                                }));
    screen->contextMenu = contextMenu;
    // Attached before addChild: the home sends "ready" from inside its _initialize, and a listener
    // added later could miss it and leave the start-up popup open.
    if (first)
        _screenSubscriptions.listenOnce(*screen, EVENT_READY,
                                        platform::guarded(*this, [this](platform::Event&) { onFirstReady(); }));
    _applyContextMenu();
    addChild(screen);
    if (!first) {
        screen->draw();
        screen->start();
    }
}

// Ends the start-up phase: closes the loader popup and passes "ready" on, at most once thanks to
// _readySent. Closing the popup runs other code, which is why isDisposed() is asked afterwards.
void TemplateTolvo::onFirstReady()
{
    auto pin = lifeline().pin();
    // The field is emptied and the listeners are cleared before the popup closes, so its own
    // "close" event no longer reaches onStartupEnd.
    if (auto popup = std::exchange(_startupPopup, nullptr)) {
        _startupSubscriptions.clear();
        popup->close(true);
    }
    if (isDisposed() || _readySent) return;
    _readySent = true;
    dispatchEventWith(EVENT_READY);
}

// Flips between the two screens. From the home it goes to the login without a condition; from the
// login it goes to the home only with an account, otherwise the login stays.
void TemplateTolvo::_swapTemplates()
{
    auto pin = lifeline().pin();
    const Kind next = _kind == Kind::Home ? Kind::Login : Kind::Home;
    if (next == Kind::Home && !hasAccount()) return;
    // Cleared before the old screen is removed, so that nothing it sends while leaving can start
    // another swap.
    _screenSubscriptions.clear();
    if (auto old = std::exchange(_screen, nullptr)) old->removeFromParent(true);
    showScreen(next, false);
}

// Returns true when it swapped the home out. draw and start then skip their own call on the
// screen, because showScreen has already drawn and started the login.
bool TemplateTolvo::replaceOrphanedHome()
{
    if (!showsHome() || hasAccount()) return false;
    _kind = Kind::Home;
    _swapTemplates();
    return true;
}

// Makes a bar button from the label and, if the file has one, the image under the same key. Null
// without a context menu, whose name and height it needs. Logout and device information pass false
// for withIntent because they act through listeners in this class.
std::shared_ptr<ContextMenuButton> TemplateTolvo::makeButton(const std::string& key, const std::string& label,
                                                             bool withIntent)
{
    if (!contextMenu) return nullptr;
    const auto m = model();
    auto button = std::make_shared<model::base::ModelButton>();
    button->align = "right";
    button->text = label + " ";
    if (m && m->images) {
        if (auto image = m->images->get(key)) {
            button->images.emplace();
            button->images->set("normal", image);
        }
    }
    if (withIntent && m && m->intents) button->intent = m->intents->get(key);
    return std::make_shared<ContextMenuButton>(contextMenu->menuName(), button, ContextMenuButton::NONE,
                                               contextMenu->menuHeight());
}

// Puts a button into the bar unless that name is already there. A button still in the table is
// reused; otherwise create makes it, or, without create, the file does. The file must then have
// both an intent and a label for the key: with a label alone, no button appears.
void TemplateTolvo::_applyContextMenuButton(const std::string& name,
                                            const std::function<std::shared_ptr<ContextMenuButton>()>& create)
{
    if (!contextMenu || contextMenu->hasControl(name)) return;
    if (!_contextMenuControls.count(name)) {
        std::shared_ptr<ContextMenuButton> button;
        if (create) {
            button = create();
        } else {
            const auto m = model();
            const auto label = translation(m.get(), name);
            if (hasIntent(m.get(), name) && label) button = makeButton(name, *label, true);
        }
        if (!button) return;
        // The table loses a button when it leaves the stage (the bar
        // disposes it then).
        std::weak_ptr<ContextMenuButton> weak = button;
        _buttonSubscriptions.listen(*button, ContextMenuButton::EVENT_REMOVED_FROM_STAGE,
                                    platform::guarded(*this, [this, name, weak](platform::Event& e) {
                                        // The weak reference keeps the listener from owning its
                                        // own button. The comparison below protects a newer button
                                        // that has meanwhile taken the same name in the table.
                                        auto b = weak.lock();
                                        if (!b || e.target() != b.get()) return;
                                        auto it = _contextMenuControls.find(name);
                                        if (it != _contextMenuControls.end() && it->second == b)
                                            _contextMenuControls.erase(it);
                                    }));
        _contextMenuControls[name] = button;
    }
    contextMenu->addControl(name, _contextMenuControls[name]);
}

// Removes this template's buttons and has the bar dispose them, so that new ones can be made.
// Controls under other keys are not touched.
void TemplateTolvo::_purgeContextMenu()
{
    if (!contextMenu) return;
    for (const char* key : allKeys()) {
        if (!contextMenu->hasControl(key)) continue;
        auto it = _contextMenuControls.find(key);
        // Looked up before the removal, because removeControl can fire the listener that erases
        // this entry and so make the iterator invalid. The later erase goes by key and does
        // nothing if the entry is already gone.
        auto held = it == _contextMenuControls.end() ? nullptr : it->second;
        contextMenu->removeControl(key, true);
        if (held) _contextMenuControls.erase(key);
    }
}

// Rebuilds the buttons for the current _kind. The purge has to come first, since
// _applyContextMenuButton skips a name the bar already holds, and KEY_AGB is used on both screens.
void TemplateTolvo::_applyContextMenu()
{
    if (!contextMenu) return;
    _purgeContextMenu();
    const auto m = model();
    // The file's text wins over the built-in one: without a translation for "context-tolvo-logout"
    // the button reads "Logout".
    auto labelled = [&](const char* key, const char* fallback) {
        return translation(m.get(), key).value_or(fallback);
    };
    if (_kind == Kind::Home) {
        _applyContextMenuButton(KEY_LOGOUT, [&] {
            auto b = makeButton(KEY_LOGOUT, labelled(KEY_LOGOUT, DEFAULT_LOGOUT), false);
            if (b)
                b->addEventListener(ContextMenuButton::EVENT_TRIGGERED, platform::makeListener(platform::guarded(
                                                                             *this, [this](platform::Event&) {
                                                                                 _onContextLogout();
                                                                             })));
            return b;
        });
        _applyContextMenuButton(KEY_DEVICE_INFO, [&] {
            auto b = makeButton(KEY_DEVICE_INFO, labelled(KEY_DEVICE_INFO, DEFAULT_DEVICE_INFO), false);
            if (b)
                b->addEventListener(ContextMenuButton::EVENT_TRIGGERED, platform::makeListener(platform::guarded(
                                                                             *this, [this](platform::Event&) {
                                                                                 _onContextDeviceInfo();
                                                                             })));
            return b;
        });
        _applyContextMenuButton(KEY_REWARD_SHOP);
        _applyContextMenuButton(KEY_AGB);
    } else {
        _applyContextMenuButton(KEY_INFORMATION);
        _applyContextMenuButton(KEY_AGB);
    }
    contextMenu->layout();
}

void TemplateTolvo::_onContextDeviceInfo()
{
    // Only on a home whose account is still there: the dialog refuses
    // otherwise.
    if (!_screen || !hasAccount()) {
        // Does something only if a home is showing without its account; before the first screen
        // exists it returns at once.
        replaceOrphanedHome();
        return;
    }
    const auto m = model();
    auto popup = std::make_shared<DeviceInfoPopup>();
    popup->headline = translationOrEmpty(m.get(), "popup-device-info-headline");
    popup->copy = translationOrEmpty(m.get(), "popup-device-info-copy");
    pushPopup(popup);
}

void TemplateTolvo::_onContextLogout()
{
    // A held _logoutPopup marks a logout in progress, so a second tap does nothing until
    // logoutEnded or the removal listener below has emptied the field.
    if (!_screen || !programme() || _logoutPopup) return;
    _logoutPopup = std::make_shared<LoaderPopup>();
    _logoutTask = application::task::Task::create<task::tolvo::LogoutTask>();
    auto popup = _logoutPopup;
    _logoutSubscriptions.listen(*popup, LoaderPopup::EVENT_COMPLETE,
                                platform::guarded(*this, [this](platform::Event&) { logoutEnded(true); }));
    _logoutSubscriptions.listen(*popup, LoaderPopup::EVENT_ERROR, platform::guarded(*this, [this](platform::Event&) {
                                    // An error can still end the login if the reply says so;
                                    // otherwise the user stays logged in and just the popup
                                    // closes.
                                    logoutEnded(_logoutTask && _logoutTask->replyEndsLogin());
                                }));
    _logoutSubscriptions.listen(*popup, LoaderPopup::EVENT_REMOVED_FROM_STAGE,
                                platform::guarded(*this, [this, popup](platform::Event& e) {
                                    // The popup left the stage without an outcome: popup and task
                                    // are dropped so that another logout can begin, and the login
                                    // is not ended.
                                    if (e.target() != popup.get() || _logoutPopup != popup) return;
                                    _logoutSubscriptions.clear();
                                    _logoutPopup.reset();
                                    _logoutTask.reset();
                                }));
    popup->setTask(_logoutTask);
    pushPopup(popup);
}

// Takes the popup out of its field and clears the listeners before closing it, so that its leaving
// the stage is not handled a second time. With ended false the home simply stays.
void TemplateTolvo::logoutEnded(bool ended)
{
    auto pin = lifeline().pin();
    auto popup = std::exchange(_logoutPopup, nullptr);
    _logoutSubscriptions.clear();
    _logoutTask.reset();
    if (popup) popup->close(true);
    if (!ended || isDisposed()) return;
    endLogin();
    // _swapTemplates flips, so from a login already showing it would head for the home.
    if (_kind != Kind::Login) _swapTemplates();
}

void TemplateTolvo::draw()
{
    if (!_isDrawable() || !_screen) return;
    // After a replacement there is nothing left to draw: showScreen has drawn the login and filled
    // the bar.
    if (replaceOrphanedHome()) return;
    _screen->draw();
    _applyContextMenu();
}

// The inner screen starts ahead of the frame. The base start runs even while no screen exists yet,
// as during the start-up chain.
void TemplateTolvo::start()
{
    if (_isStartable() && _screen) {
        if (!replaceOrphanedHome()) _screen->start();
    }
    TemplateBase::start();
}

void TemplateTolvo::stop()
{
    if (_isStopable() && _screen) _screen->stop();
    TemplateBase::stop();
}

void TemplateTolvo::dispose()
{
    auto pin = lifeline().pin();
    // The user goes, the token stays: the next opening verifies it.
    if (auto t = programme(); t && t->user()) t->setUser(nullptr);
    // Listeners go before the screen and the buttons are torn down, so that events sent on the way
    // cannot bring a swap or change the button table.
    _startupSubscriptions.clear();
    _logoutSubscriptions.clear();
    _buttonSubscriptions.clear();
    // Out of the bar and disposed here, so that the bar does not dispose
    // them a second time.
    auto buttons = std::move(_contextMenuControls);
    // A moved-from map is valid but its content is unspecified, hence the explicit clear.
    _contextMenuControls.clear();
    for (auto& [key, button] : buttons) {
        if (contextMenu && contextMenu->hasControl(key)) contextMenu->removeControl(key, false);
        if (button) button->dispose();
    }
    _screenSubscriptions.clear();
    if (auto s = std::exchange(_screen, nullptr)) {
        // Removal with true disposes a screen that is still attached; a detached one has no parent
        // to do it through and is disposed directly.
        if (s->parent()) {
            s->removeFromParent(true);
        } else {
            s->dispose();
        }
    }
    _startupPopup.reset();
    _logoutPopup.reset();
    _logoutTask.reset();
    TemplateBase::dispose();
}

} // namespace screen::tmpl::tolvo
