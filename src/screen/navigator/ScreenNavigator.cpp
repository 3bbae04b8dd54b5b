/*
 * Turns intents into templates and keeps the opened ones on a stack, fading from one to the next
 * under a context bar at the top and above a navigation row at the bottom. Reaching the stage
 * queues the navigation textures; once they are loaded the bars are built and a start entry is
 * dispatched. intent() chooses between replacing the whole stack and pushing onto it. Each change
 * runs fade-out, then fade-in, and calls _manageContextMenu() at four phases. _busy spans the
 * whole change, so a second request is refused until it ends.
 */
#include "screen/navigator/ScreenNavigator.h"

#include "app/KolApp.h"
#include "application/utils/ScaleUtil.h"
#include "model/base/ModelButton.h"
#include "model/base/ModelImage.h"
#include "model/base/ModelIntent.h"
#include "model/base/ThemeScale.h"
#include "model/resources/ModelNavigationItem.h"
#include "model/template/ModelTemplateBase.h"
#include "platform/anim/Juggler.h"
#include "platform/anim/Tween.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Button.h"
#include "screen/Intent.h"
#include "screen/ScreenMath.h"
#include "screen/component/navigation/ContextMenuButton.h"
#include "screen/component/navigation/ContextMenuLayout.h"
#include "screen/component/navigation/NavigationEntryFactory.h"
#include "screen/component/navigation/NavigationEntryNotepad.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/template/TemplateBase.h"
#include "screen/template/TemplateFactory.h"
#include "screen/theme/VelmoTheme.h"
#include "util/ScrollManager.h"
#include "util/TextureManager.h"

#include <algorithm>
#include <utility>

namespace screen::navigator {

using application::utils::scaled;
using platform::anim::Juggler;
using platform::anim::Tween;
using platform::display::DisplayObject;
using screen::component::navigation::ContextMenuButton;
using screen::theme::VelmoTheme;

namespace {

double uiScale()
{
    return model::base::ThemeScale::current().scale();
}

// Without a current runtime the request is dropped.
void requestGarbageCollection()
{
    if (platform::Runtime::hasCurrent()) platform::Runtime::current().requestGarbageCollection();
}

// A linear fade of the object's alpha to `to`, with steps at its first
// frame and at its end.
void fade(DisplayObject& object, double to, std::function<void()> onStart, std::function<void()> onEnd)
{
    auto tween = Tween::create(object, ScreenNavigator::TRANSITION_DURATION);
    tween->to("alpha", to);
    // Empty callbacks are skipped: setTemplate() passes no start step because it does that work
    // before the fade.
    if (onStart) tween->onStart(std::move(onStart));
    if (onEnd) tween->onComplete(std::move(onEnd));
    Juggler::main().add(tween);
}

} // namespace

// Only the containers and the texture manager exist after construction. The bars and entries need
// the stage size and the loaded textures, so they are built in _onTexturesLoaded().
ScreenNavigator::ScreenNavigator(std::vector<Item> navigation) : _navigation(std::move(navigation))
{
    _contentContainer = std::make_shared<platform::display::Sprite>();
    _textureManager = std::make_shared<util::TextureManager>();
    _addedListener = platform::makeListener([this](platform::Event& e) {
        if (e.target() == this) _initialize();
    });
    addEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _addedListener);
}

ScreenNavigator::~ScreenNavigator() = default;

// The two fade flags leave gaps, such as the wait between a finished fade-out and a template's
// ready event. _busy covers those gaps.
bool ScreenNavigator::inTransition() const
{
    return _inTransitionOut || _inTransitionIn || _busy;
}

ScreenNavigator::Entry ScreenNavigator::entry(const std::string& type) const
{
    auto it = _navElements.find(type);
    return it == _navElements.end() ? nullptr : it->second;
}

// Walks _navigation rather than the map to keep the order of the bar. If two items share a type,
// the map holds the entry of the later one, and the model check leaves the earlier item out
// instead of listing that entry twice.
std::vector<ScreenNavigator::Entry> ScreenNavigator::entries() const
{
    std::vector<Entry> list;
    for (const auto& item : _navigation) {
        if (!item || !item->type) continue;
        auto e = entry(*item->type);
        if (e && e->model() == item) list.push_back(e);
    }
    return list;
}

// ---------------------------------------------------------------- requests

ScreenNavigator::Item ScreenNavigator::findItem(const Intent& i) const
{
    // An item named by the intent itself wins; the search below is for intents that carry only a
    // model.
    if (auto item = i.navigationItem()) return item;
    const auto& m = i.model();
    const std::string type = m->type.value_or("");
    // A template intent without a source cannot be matched, so it ends with no item, as do types
    // other than these two.
    const bool byTemplate = type == "template" && m->source && !m->source->empty();
    const bool byMarket = type == "market-selection";
    if (!byTemplate && !byMarket) return nullptr;
    auto matches = [&](const Item& candidate) {
        if (!candidate || !candidate->intents) return false;
        auto intent = candidate->intents->get("default");
        if (!intent) return false;
        if (byTemplate) return intent->source && *intent->source == *m->source;
        return intent->type && *intent->type == "market-selection";
    };
    // Each entry's own item is tried before its children, and the first match in bar order is
    // returned.
    for (const auto& e : entries()) {
        const Item& own = e->model();
        if (matches(own)) return own;
        if (own->children) {
            for (const auto& child : *own->children) {
                if (matches(child)) return child;
            }
        }
    }
    return nullptr;
}

ScreenNavigator::Decision ScreenNavigator::_inspectNavigationEntryStates(const Item& item) const
{
    Decision d;
    if (!item) return d;
    // Climbs from a child to its topmost ancestor, because only top-level items have an entry in
    // the bar. Parents are held weakly; a parent that is gone ends the climb.
    Item top = item;
    while (auto parent = top->parent.lock()) top = parent;
    for (const auto& [type, e] : _navElements) {
        if (e->model() == top) {
            d.entry = e;
            break;
        }
    }
    if (!d.entry) return d;
    // Only the top item of the already active entry is pushed onto the stack. A child of that
    // entry, or an item of another entry, replaces the stack.
    d.swap = !(d.entry->isActivated() && item == top);
    return d;
}

void ScreenNavigator::_handleNavigationEntryStates(const Entry& active)
{
    for (const auto& [type, e] : _navElements) {
        if (e == active) {
            e->activate();
        } else {
            e->deactivate();
        }
    }
}

// Resolves the entry, builds the template, sizes it and offers it to the stack. The result tells
// whether a template was built: a refusal by the stack still returns true, while the success event
// is sent only on acceptance.
bool ScreenNavigator::intent(Intent& i)
{
    auto pin = lifeline().pin();
    if (inTransition() || !i.valid()) {
        i.dispatchEventWith(Intent::EVENT_ERROR);
        return false;
    }
    const Decision decision = _inspectNavigationEntryStates(findItem(i));
    const bool immediate = i.immediate();
    Template t = tmpl::TemplateFactory::getByIntent(i);
    if (!t) {
        i.dispatchEventWith(Intent::EVENT_ERROR);
        return false;
    }
    t->setScreenScale(uiScale());
    const bool above = t->contextMenuBehaviour == ContextMenu::DISPLAY_ABOVE;
    // With a bar 60 high and 700 of content height, a template below the bar starts at y 60 and is
    // 640 high; otherwise it starts at 0 and takes all 700.
    const double y = above && _contextMenu ? _contextMenu->menuHeight() : 0;
    t->setY(y);
    t->setScreenSize(_contentWidth, _contentHeight - y);

    const bool accepted = decision.swap ? setTemplate(t, immediate) : addTemplate(t, immediate);
    if (accepted) {
        // Entries change their state only after acceptance, so a refused request leaves the active
        // entry as it was.
        if (decision.entry) _handleNavigationEntryStates(decision.entry);
        i.dispatchEventWith(Intent::EVENT_SUCCESS, false, std::static_pointer_cast<DisplayObject>(t));
    } else {
        // Never shown: the navigator made it, so it goes.
        t->dispose();
    }
    return true;
}

// Two templates count as the same only if both have a source and the sources are equal. Templates
// without a source are always treated as different.
bool ScreenNavigator::sameSource(const Template& a, const Template& b)
{
    if (!a || !b) return false;
    const auto& ma = a->getModelBase();
    const auto& mb = b->getModelBase();
    return ma && mb && ma->source && mb->source && *ma->source == *mb->source;
}

// ---------------------------------------------------------------- the stack

bool ScreenNavigator::setTemplate(Template t, bool immediate)
{
    if (!t || inTransition()) return false;
    // With nothing to fade out, the template goes straight to add() and is shown without a fade.
    if (_screenStack.empty()) return add(std::move(t), true);
    Template current = _screenStack.back();
    if (t == current || sameSource(t, current)) return false;
    auto pin = lifeline().pin();
    current->setTouchable(false);
    current->stop();
    // All templates below the top are disposed at once; they were hidden when the next one was
    // pushed, so nothing visible changes. Only the top one is left to fade out.
    for (std::size_t n = 0; n + 1 < _screenStack.size(); ++n) removeTemplate(_screenStack[n]);
    _screenStack = {current};
    // From here on inTransition() is true, which is why the code below calls add() and not
    // addTemplate(), whose check would refuse.
    _busy = true;
    if (immediate) {
        _manageContextMenu(t, current, PHASE_OLD_OUT, true);
        removeTemplate(current);
        _manageContextMenu(t, current, PHASE_OLD_OUT_COMPLETE, true);
        // The stack must be empty before add(), which would otherwise take the disposed template
        // as the current one and fade it out again.
        _screenStack.clear();
        return add(std::move(t), true);
    }
    _manageContextMenu(t, current, PHASE_OLD_OUT);
    _inTransitionOut = true;
    // The closure holds both templates, since the incoming one is not on the stack yet and has no
    // other owner here.
    fade(*current, 0, {}, platform::guarded(*this, [this, t, current] {
             removeTemplate(current);
             _manageContextMenu(t, current, PHASE_OLD_OUT_COMPLETE);
             _inTransitionOut = false;
             _screenStack.clear();
             add(t, false);
         }));
    return true;
}

bool ScreenNavigator::addTemplate(Template t, bool immediate)
{
    if (!t || inTransition()) return false;
    return add(std::move(t), immediate);
}

bool ScreenNavigator::add(Template t, bool immediate)
{
    // Reached with _busy already set when a swap continues here, so this method does not test for
    // a transition; its callers do.
    requestGarbageCollection();
    Template current = _screenStack.empty() ? nullptr : _screenStack.back();
    if (current && (t == current || sameSource(t, current))) {
        // Nothing changes; a swap that got here has already emptied the stack.
        if (_screenStack.empty()) _busy = false;
        return false;
    }
    _busy = true;
    push(t, immediate, current);
    return true;
}

// Hides the current template, if there is one, then shows the new one. A template that is ready is
// added before the fade-out; one that must still get ready is added after it and fades in on its
// ready event. The current template stays on the stack, hidden, for a later pop.
void ScreenNavigator::push(const Template& t, bool immediate, const Template& current)
{
    util::ScrollManager::free();
    t->setVisible(false);
    t->contextMenu = _contextMenu;

    const bool waits = t->dispatchesReadyState() && !t->isReady();
    // The template is put on the stack before it is drawn, because the ready handler checks that
    // it is still on top and draw() may lead to that event.
    auto adding = [this, t] {
        _screenStack.push_back(t);
        _contentContainer->addChild(t);
        t->draw();
    };
    auto readyStep = [this, t, current, waits, immediate, adding] {
        if (!waits) {
            fadeIn(t, current, immediate);
            return;
        }
        // The listener is attached before adding(), so a ready event sent during draw() is not
        // missed.
        _subscriptions.listenOnce(*t, application::screen::Screen::EVENT_READY,
                                  platform::guarded(*this, [this, t, current, immediate](platform::Event&) {
                                      // Gone meanwhile (a pop of it, or the navigator's end).
                                      if (_screenStack.empty() || _screenStack.back() != t) return;
                                      fadeIn(t, current, immediate);
                                  }));
        adding();
    };
    // A template that shows at once is added now, before any fade.
    if (!waits) adding();

    if (!current) {
        readyStep();
        return;
    }
    // fadeOutStart() turns touch off, so the earlier value is kept here and restored by
    // fadeOutEnd(); the template then responds as before when a pop brings it back.
    const bool touchable = current->touchable();
    auto outStart = [this, t, current] { fadeOutStart(t, current); };
    // The new template's step is started before the old one unloads its contents, and by then the
    // old one is already hidden.
    auto outEnd = [this, t, current, touchable, readyStep] {
        fadeOutEnd(t, current, touchable);
        readyStep();
        current->unloadCondemnableContents();
    };
    if (immediate) {
        outStart();
        outEnd();
        return;
    }
    fade(*current, 0, platform::guarded(*this, outStart), platform::guarded(*this, outEnd));
}

// Shared by push() and popTemplate(). Alpha and visibility are set to full so that the fade starts
// from a known state, and the template is stopped before it disappears.
void ScreenNavigator::fadeOutStart(const Template& incoming, const Template& current)
{
    _manageContextMenu(incoming, current, PHASE_OLD_OUT);
    current->setTouchable(false);
    util::ScrollManager::free();
    current->setAlpha(1);
    current->setVisible(true);
    current->stop();
    _inTransitionOut = true;
}

// The incoming template may be null when the last one is popped; the bar's two fade-out phases do
// not use it.
void ScreenNavigator::fadeOutEnd(const Template& incoming, const Template& current, bool touchable)
{
    _manageContextMenu(incoming, current, PHASE_OLD_OUT_COMPLETE);
    current->setAlpha(0);
    current->setVisible(false);
    current->setTouchable(touchable);
    _inTransitionOut = false;
}

void ScreenNavigator::fadeIn(const Template& t, const Template& outgoing, bool immediate)
{
    // The bar is prepared before the template becomes visible, so both come into view together.
    auto start = [this, t, outgoing] {
        _manageContextMenu(t, outgoing, PHASE_NEW_IN);
        t->setAlpha(0);
        t->setVisible(true);
        _inTransitionIn = true;
    };
    auto end = [this, t] {
        _manageContextMenu(t, nullptr, PHASE_NEW_IN_COMPLETE);
        util::ScrollManager::free();
        t->setAlpha(1);
        t->start();
        // The flags are cleared before the change event, so a listener can open another template
        // at once. The event belongs to this path; the fade-in of popTemplate() does not send it.
        _inTransitionIn = false;
        _busy = false;
        dispatchEventWith(EVENT_CHANGE);
    };
    if (immediate) {
        start();
        end();
        return;
    }
    fade(*t, 1, platform::guarded(*this, start), platform::guarded(*this, end));
}

// Also takes the last template, leaving the stack empty. The template leaves the stack before the
// fades, so the bar counts the remaining ones: from two templates one is left, and the back button
// is hidden.
bool ScreenNavigator::popTemplate(bool immediate)
{
    if (_screenStack.empty() || inTransition()) return false;
    auto pin = lifeline().pin();
    Template current = _screenStack.back();
    _screenStack.pop_back();
    Template previous = _screenStack.empty() ? nullptr : _screenStack.back();
    const bool touchable = current->touchable();
    _busy = true;

    auto outStart = [this, current, previous] { fadeOutStart(previous, current); };
    auto outEnd = [this, current, previous, touchable] {
        fadeOutEnd(previous, current, touchable);
        removeTemplate(current);
        // With no previous template no fade-in follows, so the change ends here and _busy must be
        // cleared.
        if (!previous) _busy = false;
    };
    // The previous template was stopped and hidden when it was covered, so it is drawn again here
    // and started again once its fade-in has ended.
    auto inStart = [this, previous] {
        _manageContextMenu(previous, nullptr, PHASE_NEW_IN);
        previous->setAlpha(0);
        previous->setVisible(true);
        previous->draw();
        _inTransitionIn = true;
    };
    auto inEnd = [this, previous] {
        _manageContextMenu(previous, nullptr, PHASE_NEW_IN_COMPLETE);
        util::ScrollManager::free();
        previous->setAlpha(1);
        previous->start();
        _inTransitionIn = false;
        _busy = false;
    };

    if (immediate) {
        outStart();
        outEnd();
        if (previous) {
            inStart();
            inEnd();
        }
        return true;
    }
    // The fade-in begins when the fade-out has ended (not as a chained
    // tween: the fade-out's end disposes its target, which ends its chain).
    auto outEndThenIn = [this, outEnd, previous, inStart, inEnd] {
        outEnd();
        if (previous) fade(*previous, 1, platform::guarded(*this, inStart), platform::guarded(*this, inEnd));
    };
    fade(*current, 0, platform::guarded(*this, outStart), platform::guarded(*this, outEndThenIn));
    return true;
}

// A template in the display list is disposed through its removal; one without a parent has to be
// disposed directly.
void ScreenNavigator::removeTemplate(const Template& t)
{
    if (!t) return;
    if (t->parent()) {
        t->removeFromParent(true);
    } else {
        t->dispose();
    }
}

// ---------------------------------------------------------------- the bars

void ScreenNavigator::_initialize()
{
    // The listener goes first, so returning to the stage does not build the bars twice.
    removeEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _addedListener);
    // Subscribed before load(), so a completion reported during that call is not lost.
    _subscriptions.listenOnce(*_textureManager, util::TextureManager::EVENT_COMPLETE,
                              platform::guarded(*this, [this](platform::Event&) { _onTexturesLoaded(); }));
    const std::string definition = model::base::ThemeScale::current().definition();
    auto queue = [this, &definition](const Item& item) {
        if (!item || !item->type || !item->images) return;
        for (const auto& [key, image] : item->images->named()) {
            if (!image) continue;
            // Textures are named by item type and image key: type "home" with key "icon" gives
            // "home-icon". Images without a source for the current definition are left out.
            if (auto source = image->getSource(definition)) _textureManager->addTexture(*item->type + "-" + key, *source);
        }
    };
    for (const auto& item : _navigation) {
        queue(item);
        if (item && item->children) {
            for (const auto& child : *item->children) queue(child);
        }
    }
    _textureManager->load();
}

void ScreenNavigator::_onTexturesLoaded()
{
    // Loading may finish after the navigator has left the stage; without the stage size nothing
    // can be laid out, so nothing is built.
    auto* onStage = stage();
    if (!onStage) return;
    const double s = uiScale();
    const double stageWidth = roundHalfUp(onStage->stageWidth());
    auto theme = VelmoTheme::current();

    // Index 0 puts the content behind the bars, so the context bar can cover a template's top
    // strip.
    addChildAt(_contentContainer, 0);

    auto layout = std::make_shared<component::navigation::ContextMenuLayout>();
    layout->padding = BAR_PADDING;
    layout->scale = s;
    _contextMenu = std::make_shared<ContextMenu>(MENU_NAME, QRectF(0, 0, stageWidth, scaled(BAR_HEIGHT, s)), 0,
                                                 BAR_ALPHA);
    _contextMenu->autoLayout = false;
    _contextMenu->setLayout(layout);
    // The bar appears with the first template, when its new-in phases decide whether and how to
    // show it.
    _contextMenu->setVisible(false);
    addChild(_contextMenu);

    _contextMenuBackButton = theme ? theme->getButtonBack() : std::make_shared<platform::ui::Button>();
    _contextMenuBackButton->setX(scaled(7, s));
    auto* app = app::KolApp::instance();
    // Without an app or a translation the key itself becomes the label.
    const std::string back = app ? app->getGlobalText("button-back").value_or("button-back") : "button-back";
    _contextMenuBackButton->setLabel(back + " ");
    _subscriptions.listen(*_contextMenuBackButton, platform::ui::Button::EVENT_TRIGGERED,
                          platform::guarded(*this, [this](platform::Event&) { _onBackButtonTriggered(); }));
    _contextMenu->addControl(CONTROL_BACK, _contextMenuBackButton);
    // The button is validated first so that its height is known for centring: in a bar 80 high, a
    // button 50 high is placed at y 15.
    _contextMenuBackButton->validate();
    _contextMenuBackButton->setY(roundHalfUp((_contextMenu->menuHeight() - _contextMenuBackButton->height()) * 0.5));

    _navGroup = std::make_shared<platform::display::Sprite>();
    double shadowHeight = 0;
    if (theme) {
        if (const auto* shadow = theme->getTexture("navigation-shadow")) {
            auto strip = shadow->makeSkin(theme->definitionScale());
            strip->setWidth(stageWidth);
            shadowHeight = strip->height();
            _navGroup->addChild(strip);
        }
    }
    _navContainer = std::make_shared<platform::display::Sprite>();
    const double rowHeight = scaled(ROW_HEIGHT, s);
    _navContainer->setY(roundHalfUp(shadowHeight));
    _navContainer->addChild(std::make_shared<platform::display::Quad>(stageWidth, rowHeight, VelmoTheme::COLOR_BLUE_VELMO));
    _navGroup->addChild(_navContainer);
    // The row's lower edge meets the stage's. With a stage 1000 high, a shadow of 10 and a row of
    // 90, the group lies at y 900 and the content is 910 high, so it runs on beneath the shadow.
    _navGroup->setY(onStage->stageHeight() - (_navContainer->y() + rowHeight));
    addChild(_navGroup);

    _contentWidth = stageWidth;
    _contentHeight = roundHalfUp(_navGroup->y() + _navContainer->y());

    double x = 0;
    for (const auto& item : _navigation) {
        auto e = component::navigation::NavigationEntryFactory::factory(item, _textureManager, rowHeight);
        _navContainer->addChild(e);
        // Validation gives the entry its width, which places it and the entries after it.
        e->validate();
        // The notepad entry is set against the right edge and does not advance x; the others line
        // up from the left in navigation order.
        if (dynamic_cast<component::navigation::NavigationEntryNotepad*>(e.get())) {
            e->setX(roundHalfUp(stageWidth - e->width()));
        } else {
            e->setX(x);
            x += roundHalfUp(e->width());
        }
        if (item && item->type) _navElements[*item->type] = e;
    }

    // The first entry marked as start is taken, or else the first in the bar. This comes last
    // because intent() reads the content size and the bar set up above.
    const auto list = entries();
    Entry start;
    for (const auto& e : list) {
        if (e->isStart) {
            start = e;
            break;
        }
    }
    if (!start && !list.empty()) start = list.front();
    if (start) start->dispatch();
}

void ScreenNavigator::_onBackButtonTriggered()
{
    // The button never removes the bottom template, although popTemplate() itself would.
    if (_screenStack.size() > 1) popTemplate();
}

// Moves the bar through a change: it fades out with the old template, loses its buttons, is
// refilled for the new one, and may slide in at the end. The phases must come in this order, since
// filling relies on the buttons having been purged.
void ScreenNavigator::_manageContextMenu(const Template& incoming, const Template& outgoing, const std::string& phase,
                                         bool immediate)
{
    (void)outgoing;
    if (!_contextMenu) return;
    auto& bar = *_contextMenu;
    // A tween left from an earlier phase would go on changing the bar, so it is removed and the
    // bar is reset to full alpha at its resting place before the phase acts.
    Juggler::main().removeTweens(&bar);
    bar.setAlpha(1);
    bar.setY(0);
    bar.setTouchable(true);

    if (phase == PHASE_OLD_OUT) {
        if (!bar.visible()) return;
        bar.setTouchable(false);
        if (immediate) {
            bar.setVisible(false);
        } else {
            auto tween = Tween::create(bar, TRANSITION_DURATION);
            tween->to("alpha", 0);
            Juggler::main().add(tween);
        }
        return;
    }
    if (phase == PHASE_OLD_OUT_COMPLETE) {
        bar.setVisible(false);
        // The back button is made once and reused, so it is kept while the template's own buttons
        // are purged.
        std::vector<ContextMenu::Control> keep;
        if (_contextMenuBackButton) keep.push_back(_contextMenuBackButton);
        bar.purge(keep, true);
        return;
    }
    if (!incoming) return;
    const auto& model = incoming->getModelBase();
    const bool hasButtons = model && model->contextMenu && !model->contextMenu->empty();
    if (phase == PHASE_NEW_IN) {
        // Hidden while it is filled, so a bar that is not to show yet stays out of sight.
        bar.setVisible(false);
        if (_contextMenuBackButton) _contextMenuBackButton->setVisible(_screenStack.size() > 1);
        if (hasButtons || _screenStack.size() == 1 || incoming->contextMenuConditional) {
            // Buttons are named by a running number from 0, which restarts for each template
            // because the old ones were purged.
            int n = 0;
            if (hasButtons) {
                for (const auto& button : *model->contextMenu) {
                    bar.addControl(CONTROL_PREFIX + std::to_string(n++),
                                   std::make_shared<ContextMenuButton>(bar.menuName(), button, ContextMenuButton::NONE,
                                                                       bar.menuHeight()));
                }
            }
            bar.layout();
        }
        // A template with a conditional bar starts without it; the next phase decides whether it
        // slides in.
        if (!incoming->contextMenuConditional) bar.setVisible(true);
        return;
    }
    if (phase == PHASE_NEW_IN_COMPLETE) {
        if (bar.visible()) return;
        // A hidden bar slides in if the conditional template has buttons or there is a template to
        // go back to. A bar 80 high starts at y -80 and moves to 0; a lone conditional template
        // without buttons leaves it hidden.
        if ((incoming->contextMenuConditional && hasButtons) || _screenStack.size() > 1) {
            bar.setY(-bar.menuHeight());
            bar.setVisible(true);
            auto tween = Tween::create(bar, TRANSITION_DURATION);
            tween->to("y", 0);
            Juggler::main().add(tween);
        }
    }
}

void ScreenNavigator::dispose()
{
    auto pin = lifeline().pin();
    // Subscriptions are cut first, so no texture, button or ready event reaches the navigator
    // while its parts are being released.
    _subscriptions.clear();
    _contentContainer.reset();
    if (_contextMenu) _contextMenu->dispose();
    _contextMenuBackButton.reset();
    _navContainer.reset();
    _navGroup.reset();
    _navElements.clear();
    _navigation.clear();
    _screenStack.clear();
    if (_textureManager) _textureManager->dispose();
    _textureManager.reset();
    Sprite::dispose();
    // The bar was disposed above, but its pointer is kept until the base class has finished its
    // own disposal.
    _contextMenu.reset();
}

} // namespace screen::navigator
