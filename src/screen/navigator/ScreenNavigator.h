#pragma once

#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace model::resources {
class ModelNavigationItem;
}

namespace platform::ui {
class Button;
}

namespace util {
class TextureManager;
}

namespace screen {
class Intent;
}

namespace screen::component::navigation {
class NavigationEntry;
}

namespace screen::tmpl {
class TemplateBase;
}

namespace screen::navigator {

class ContextMenu;

// The app's main screen while a catalogue is installed: the templates of
// the catalogue one at a time in its content area, the ones the user came
// from on a stack for the back button, cross-fades between them, the
// context-menu bar "screen-navigator" above and the navigation bar along
// the bottom.
//
// When it first reaches the stage it loads the navigation icons, builds
// both bars and fires the start entry's intent. A request replaces the
// stack (a swap: a navigation entry that is not active yet, or an item
// below an entry's own) or pushes onto it (a link inside a template, or the
// active entry's own item). The old template fades out in 0.5 s, the new
// one waits for its "ready" when it announces one and fades in in 0.5 s,
// then it is started and "change" follows (after a set or add; not after
// going back).
//
// Busy: from the moment a change is scheduled until its new template has
// faded in (the wait for "ready" included), and while going back, every
// request is refused: "error" on the intent and false.
class ScreenNavigator final : public platform::display::Sprite {
public:
    static constexpr double TRANSITION_DURATION = 0.5;
    static constexpr const char* EVENT_CHANGE = "change";
    static constexpr const char* MENU_NAME = "screen-navigator";
    static constexpr const char* CONTROL_BACK = "__screen-navigator-back";
    static constexpr const char* CONTROL_PREFIX = "__screen-navigator-";
    static constexpr const char* PHASE_OLD_OUT = "old-out";
    static constexpr const char* PHASE_OLD_OUT_COMPLETE = "old-out-complete";
    static constexpr const char* PHASE_NEW_IN = "new-in";
    static constexpr const char* PHASE_NEW_IN_COMPLETE = "new-in-complete";
    static constexpr int BAR_HEIGHT = 40;
    static constexpr int ROW_HEIGHT = 70;
    static constexpr int BAR_PADDING = 22;
    static constexpr double BAR_ALPHA = 0.75;

    using Item = std::shared_ptr<model::resources::ModelNavigationItem>;
    using Template = std::shared_ptr<tmpl::TemplateBase>;
    using Entry = std::shared_ptr<component::navigation::NavigationEntry>;

    explicit ScreenNavigator(std::vector<Item> navigation);
    ~ScreenNavigator() override;

    // The stage height less the navigation row; 0 before the bars exist.
    double contentHeight() const { return _contentHeight; }
    double contentWidth() const { return _contentWidth; }
    // True while a change is under way (see Busy above).
    bool inTransition() const;

    // A "template" or "market-selection" intent from the screen root; true
    // whenever a template was built for it.
    bool intent(Intent& intent);
    // Replaces the whole stack; the first template of an empty stack shows
    // without a fade.
    bool setTemplate(Template t, bool immediate = false);
    // Pushes; the template below stays, stopped and hidden.
    bool addTemplate(Template t, bool immediate = false);
    // Removes the top template and returns to the one below.
    bool popTemplate(bool immediate = false);

    // Inspection.
    const std::vector<Template>& stack() const { return _screenStack; }
    const std::shared_ptr<ContextMenu>& contextMenu() const { return _contextMenu; }
    const std::shared_ptr<platform::ui::Button>& backButton() const { return _contextMenuBackButton; }
    const std::shared_ptr<platform::display::Sprite>& navigationRow() const { return _navContainer; }
    const std::shared_ptr<platform::display::Sprite>& navigationGroup() const { return _navGroup; }
    // The entry the table holds for an item type, or null.
    Entry entry(const std::string& type) const;
    // The entries in the order of the navigation list (those the table holds).
    std::vector<Entry> entries() const;

    void dispose() override;

private:
    struct Decision {
        Entry entry;
        bool swap = false;
    };

    void _manageContextMenu(const Template& incoming, const Template& outgoing, const std::string& phase,
                            bool immediate = false);
    void _initialize();
    void _onTexturesLoaded();
    void _onBackButtonTriggered();
    Decision _inspectNavigationEntryStates(const Item& item) const;
    void _handleNavigationEntryStates(const Entry& entry);

    Item findItem(const Intent& intent) const;
    bool add(Template t, bool immediate);
    void push(const Template& t, bool immediate, const Template& current);
    // The steps at the start and the end of a template's fade-out.
    void fadeOutStart(const Template& incoming, const Template& current);
    void fadeOutEnd(const Template& incoming, const Template& current, bool touchable);
    void fadeIn(const Template& t, const Template& outgoing, bool immediate);
    void removeTemplate(const Template& t);
    static bool sameSource(const Template& a, const Template& b);

    std::shared_ptr<platform::display::Sprite> _contentContainer;
    double _contentWidth = 0;
    double _contentHeight = 0;
    std::shared_ptr<ContextMenu> _contextMenu;
    std::shared_ptr<platform::ui::Button> _contextMenuBackButton;
    std::shared_ptr<platform::display::Sprite> _navContainer;
    std::shared_ptr<platform::display::Sprite> _navGroup;
    std::vector<Item> _navigation;
    bool _inTransitionOut = false;
    bool _inTransitionIn = false;
    bool _busy = false;
    std::vector<Template> _screenStack;
    std::map<std::string, Entry> _navElements;
    std::shared_ptr<util::TextureManager> _textureManager;
    platform::Listener _addedListener;
    platform::Subscriptions _subscriptions;
};

} // namespace screen::navigator
