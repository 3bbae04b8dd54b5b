/*
 * Arbitrates touch drags through one shared state. A container's drag permission leads to
 * mayDrag(), which collects candidates and opens a short window; its second frame runs decide(),
 * which picks an owner, snaps the losers back and disables the rest. release() undoes this when
 * the owner's interaction ends, on free() or when the owner leaves the stage. Since enabling,
 * disabling and snapping can run foreign code that changes the lists, the loops that do so walk
 * copies and look each entry up again.
 */
#include "util/ScrollManager.h"

#include "platform/core/Scheduler.h"
#include "platform/core/Subscriptions.h"
#include "platform/display/DisplayObject.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scroller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace util {

namespace {

using platform::ui::Control;
using platform::ui::ScrollInteraction;
using platform::ui::Scroller;
using platform::ui::ScrollPolicy;
using platform::display::DisplayObject;

// One registered scroll container. The pointer does not own it, so `life` must be asked before the
// pointer is used.
struct Container {
    platform::Disposable::Lifeline life;
    Scroller* scroller;
    double priority;
    platform::Listener removed;
    // True only while the arbiter itself holds the container disabled; release() leaves unmarked
    // entries alone.
    bool disabledByUs = false;

    bool alive() const { return life.alive(); }
};

struct RegisteredControl {
    platform::Disposable::Lifeline life;
    Control* control;
    platform::Listener removed;
    bool disabledByUs = false;

    bool alive() const { return life.alive(); }
};

struct State {
    std::vector<Container> scrollers;
    std::vector<RegisteredControl> controls;
    // Kept in the order of asking, which decides ties and which candidate the drag is measured on.
    std::vector<Scroller*> candidates;

    Scroller* owner = nullptr;
    // Set only while the owner's end of interaction is being listened to.
    platform::Listener ownerEnd;

    // The gathering window.
    platform::TimerHandle frameListener;
    platform::TimerHandle destroyListener;
    int frames = 0;

    platform::Subscriptions subscriptions;
};

State& state()
{
    // Made at first use and shared by every function here.
    static State s;
    return s;
}

// Finds the living entry, or null. The pointer goes into the vector, so it must not be kept across
// anything that may register or unregister.
Container* findContainer(const Scroller* scroller)
{
    auto& list = state().scrollers;
    auto it = std::find_if(list.begin(), list.end(), [&](const Container& c) { return c.scroller == scroller && c.alive(); });
    return it == list.end() ? nullptr : &*it;
}

RegisteredControl* findControl(const Control* control)
{
    auto& list = state().controls;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const RegisteredControl& c) { return c.control == control && c.alive(); });
    return it == list.end() ? nullptr : &*it;
}

// Entries whose object is gone without leaving the stage (destroyed or
// disposed in place) are dropped, so nothing is ever asked of them.
void prune()
{
    auto& s = state();
    s.scrollers.erase(std::remove_if(s.scrollers.begin(), s.scrollers.end(), [](const Container& c) { return !c.alive(); }),
                      s.scrollers.end());
    s.controls.erase(
        std::remove_if(s.controls.begin(), s.controls.end(), [](const RegisteredControl& c) { return !c.alive(); }),
        s.controls.end());
    // This comes after the containers are pruned, because a candidate counts only while its
    // container is still listed.
    s.candidates.erase(std::remove_if(s.candidates.begin(), s.candidates.end(),
                                      [](Scroller* c) { return findContainer(c) == nullptr; }),
                       s.candidates.end());
    if (s.owner && !findContainer(s.owner)) {
        s.owner = nullptr;
        s.ownerEnd.reset();
    }
}

bool scrollsHorizontally(const Scroller& s) { return s.horizontalScrollPolicy() != ScrollPolicy::Off; }
bool scrollsVertically(const Scroller& s) { return s.verticalScrollPolicy() != ScrollPolicy::Off; }

void closeWindow()
{
    auto& s = state();
    s.frameListener.cancel();
    s.destroyListener.cancel();
    // Reset here so that the next window again counts its full two frames.
    s.frames = 0;
}

void release()
{
    auto& s = state();
    prune();
    Scroller* former = s.owner;
    if (former && s.ownerEnd) {
        s.subscriptions.unlisten(*former, Scroller::EVENT_END_INTERACTION, s.ownerEnd);
    }
    // Cleared before anything is enabled, so code that runs from setEnabled() already sees the
    // drag as free and a nested free() does nothing.
    s.owner = nullptr;
    s.ownerEnd.reset();
    // Snapshots: enabling a control may run code that registers or leaves.
    for (auto c : std::vector<Container>(s.scrollers)) {
        if (!c.disabledByUs || !c.alive()) continue;
        // The mark is cleared on the live entry, not on the copy, and before enabling, so a nested
        // release() does not handle the same entry again.
        if (auto* live = findContainer(c.scroller)) live->disabledByUs = false;
        if (c.scroller != former && !c.scroller->isEnabled()) c.scroller->setEnabled(true);
    }
    for (auto c : std::vector<RegisteredControl>(s.controls)) {
        if (!c.disabledByUs || !c.alive()) continue;
        if (auto* live = findControl(c.control)) live->disabledByUs = false;
        if (!c.control->isEnabled()) c.control->setEnabled(true);
    }
}

// A container that is already disabled gets no mark and so stays disabled after the drag. The mark
// is set before setEnabled(), because the reference may no longer be valid once foreign code has
// run.
void disable(Container& c)
{
    if (!c.scroller->isEnabled()) return;
    c.disabledByUs = true;
    c.scroller->setEnabled(false);
}

void disable(RegisteredControl& c)
{
    if (!c.control->isEnabled()) return;
    c.disabledByUs = true;
    c.control->setEnabled(false);
}

// Back onto the page it showed when the drag began, in each direction in
// which it scrolls; the other direction is left where it is.
void snapBack(Scroller& s)
{
    if (!s.snapToPages()) return;
    const bool h = scrollsHorizontally(s), v = scrollsVertically(s);
    if (!h && !v) return;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last page may be shorter than the view: page 3 at a width of 300 gives 900, but with a
    // maximum of 800 the target is 800. NaN stands for a direction to leave alone.
    const double x = h ? std::min(s.horizontalPageIndex() * s.visibleWidth(), s.maxHorizontalScrollPosition()) : nan;
    const double y = v ? std::min(s.verticalPageIndex() * s.visibleHeight(), s.maxVerticalScrollPosition()) : nan;
    s.scrollToPosition(x, y, ScrollManager::SNAP_BACK_SECONDS);
}

// Ends the window and chooses the owner: filter the candidates by direction, take the highest
// priority, then snap back and disable the others. Without candidates, or with an owner already
// there, it only tidies up.
void decide()
{
    auto& s = state();
    closeWindow();
    prune();
    // Every decision empties the candidates, also one that chooses nobody.
    std::vector<Scroller*> candidates = std::move(s.candidates);
    s.candidates.clear();
    if (candidates.empty() || s.owner) return;

    // Measured on the first candidate still registered (prune() left only those).
    const Scroller& first = *candidates.front();
    // Distances without sign, since only the main direction of the drag matters, not which way it
    // goes.
    const double dx = std::abs(first.touchCurrentPosition().x() - first.touchStartPosition().x());
    const double dy = std::abs(first.touchCurrentPosition().y() - first.touchStartPosition().y());

    std::vector<Scroller*> considered;
    for (Scroller* c : candidates) {
        const bool h = scrollsHorizontally(*c), v = scrollsVertically(*c);
        // With dx 4 and dy 10 a vertical-only container stays and a horizontal-only one drops out.
        // With dx and dy both 5 the horizontal one stays, so a tie counts as horizontal.
        if ((h && v) || (v && !h && dy > dx) || (h && !v && dx >= dy)) considered.push_back(c);
    }
    // For example, a sideways drag over vertical-only containers leaves nobody; the drag still
    // gets an owner.
    if (considered.empty()) considered = candidates;

    Scroller* chosen = nullptr;
    double best = 0;
    for (Scroller* c : considered) {
        const Container* entry = findContainer(c);
        if (!entry) continue;
        // The strict comparison keeps the earlier asker on equal priority. Testing `chosen` first
        // lets a negative priority win when there is nothing better.
        if (!chosen || entry->priority > best) {
            chosen = c;
            best = entry->priority;
        }
    }
    if (!chosen) return;

    // Set before the losers are touched, so mayDrag() already refuses them and a free() called
    // meanwhile has an ownership to end.
    s.owner = chosen;
    // A loser that snaps back or is disabled mid-drag ends its interaction,
    // and whoever hears that may register, unregister or end the ownership
    // (free(), or the owner leaving the stage). So the lists are walked over
    // snapshots, and nothing more is disabled once the ownership has ended:
    // its release would not come again.
    const auto stillOwned = [&] { return s.owner == chosen && findContainer(chosen) != nullptr; };
    for (Scroller* c : candidates) {
        // A candidate may have been unregistered by an earlier snap, so it is looked up before it
        // is used.
        if (c != chosen && findContainer(c)) snapBack(*c);
    }
    for (const Container& c : std::vector<Container>(s.scrollers)) {
        if (!stillOwned()) return;
        if (c.scroller == chosen) continue;
        // Looked up afresh because the copy's entry may be gone, and the mark must land on the
        // live entry. Hidden containers are left as they are.
        if (auto* live = findContainer(c.scroller); live && live->scroller->visible()) disable(*live);
    }
    for (const RegisteredControl& c : std::vector<RegisteredControl>(s.controls)) {
        if (!stillOwned()) return;
        if (auto* live = findControl(c.control); live && live->control->visible()) disable(*live);
    }
    if (!stillOwned()) return;
    // Listening starts only once the ownership has outlived the loops above; release() takes this
    // listener off again.
    s.ownerEnd = s.subscriptions.listen(*chosen, Scroller::EVENT_END_INTERACTION,
                                        [](platform::Event&) { ScrollManager::free(); });
}

void openWindow()
{
    auto& s = state();
    // Later askers join the window that is already open and do not prolong it.
    if (s.frameListener.active() || !platform::Scheduler::hasCurrent()) return;
    auto& scheduler = platform::Scheduler::current();
    s.frames = 0;
    s.frameListener = platform::TimerHandle(scheduler, scheduler.onFrame([](double) {
        if (++state().frames >= 2) decide();
    }));
    // A clock that goes takes the open window with it.
    s.destroyListener = platform::TimerHandle(scheduler, scheduler.onDestroy([] {
        auto& st = state();
        st.frameListener.release();
        st.destroyListener.release();
        st.frames = 0;
        st.candidates.clear();
    }));
}

// A registered container is about to start a drag.
bool mayDrag(Scroller& scroller)
{
    auto& s = state();
    prune();
    // A container that is not registered is not arbitrated and may drag freely.
    if (!findContainer(&scroller)) return true;
    if (s.owner) return s.owner == &scroller;
    // A container that asks again within the window keeps its first place.
    if (std::find(s.candidates.begin(), s.candidates.end(), &scroller) == s.candidates.end()) {
        s.candidates.push_back(&scroller);
    }
    openWindow();
    // Until the decision every candidate may start its drag; decide() then stops the losers.
    return true;
}

void unregister(Scroller& scroller)
{
    auto& s = state();
    // Done while the container is still listed. The entry is searched for only afterwards, since
    // releasing may change the list.
    if (s.owner == &scroller) release();
    auto it = std::find_if(s.scrollers.begin(), s.scrollers.end(), [&](const Container& c) { return c.scroller == &scroller; });
    if (it == s.scrollers.end()) return;
    // Copied because the listener and the mark are needed after the entry is erased.
    Container entry = *it;
    s.scrollers.erase(it);
    s.candidates.erase(std::remove(s.candidates.begin(), s.candidates.end(), &scroller), s.candidates.end());
    s.subscriptions.unlisten(scroller, DisplayObject::EVENT_REMOVED_FROM_STAGE, entry.removed);
    // Takes back the permission set by add(), so the arbiter is no longer asked about this
    // container.
    scroller.setDragPermission({});
    // No later release() will find this container, so it must be enabled here.
    if (entry.disabledByUs && !scroller.isEnabled()) scroller.setEnabled(true);
}

void unregister(Control& control)
{
    auto& s = state();
    auto it = std::find_if(s.controls.begin(), s.controls.end(),
                           [&](const RegisteredControl& c) { return c.control == &control; });
    if (it == s.controls.end()) return;
    RegisteredControl entry = *it;
    s.controls.erase(it);
    s.subscriptions.unlisten(control, DisplayObject::EVENT_REMOVED_FROM_STAGE, entry.removed);
    // As with containers, this is the last chance to undo what the arbiter disabled.
    if (entry.disabledByUs && !control.isEnabled()) control.setEnabled(true);
}

} // namespace

void ScrollManager::add(Scroller& container, double priority)
{
    prune();
    if (findContainer(&container)) return;
    auto& s = state();
    // An entry of a disposed object at the same address is gone by now (prune).
    Container entry{container.lifeline(), &container, std::isnan(priority) ? 0.0 : priority, {}};
    entry.removed = s.subscriptions.listen(container, DisplayObject::EVENT_REMOVED_FROM_STAGE,
                                           [&container](platform::Event& e) {
                                               // The event can also come from a child that leaves
                                               // the stage; only the container's own removal
                                               // counts.
                                               if (e.target() == &container) unregister(container);
                                           });
    container.setDragPermission([](Scroller& scroller, const ScrollInteraction&) { return mayDrag(scroller); });
    s.scrollers.push_back(entry);
    if (s.owner && container.visible()) disable(s.scrollers.back());
}

void ScrollManager::addControl(Control& control)
{
    prune();
    // A control that is disabled now is not taken up at all, and has to be added again once it is
    // enabled.
    if (!control.isEnabled() || findControl(&control)) return;
    auto& s = state();
    RegisteredControl entry{control.lifeline(), &control, {}};
    entry.removed = s.subscriptions.listen(control, DisplayObject::EVENT_REMOVED_FROM_STAGE,
                                           [&control](platform::Event& e) {
                                               if (e.target() == &control) unregister(control);
                                           });
    s.controls.push_back(entry);
    if (s.owner) disable(s.controls.back());
}

void ScrollManager::free()
{
    if (!state().owner) return;
    release();
}

bool ScrollManager::isRegistered(const Scroller& container)
{
    return findContainer(&container) != nullptr;
}

bool ScrollManager::isRegisteredControl(const Control& control)
{
    return findControl(&control) != nullptr;
}

const Scroller* ScrollManager::owner()
{
    // Pruned first, so a destroyed owner is never handed out.
    prune();
    return state().owner;
}

std::size_t ScrollManager::candidateCount()
{
    prune();
    return state().candidates.size();
}

bool ScrollManager::isGathering()
{
    return state().frameListener.active();
}

} // namespace util
