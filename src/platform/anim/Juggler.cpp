/*
 * Keeps shared animatables in a vector of slots and moves them on by index. Removal empties a slot
 * and parks its pointer in a local list, compact() then erases the empty slots, and the parked
 * objects die last, when the function returns. While an advance runs, compact() does nothing, so
 * loops further up the stack keep valid indexes. On the shared clock, add() attaches to the
 * current scheduler, whose frame listener drives advanceTime(), and compact() detaches once no
 * slot is left.
 */
#include "platform/anim/Juggler.h"

#include <algorithm>
#include <utility>

namespace platform::anim {

namespace {
// What a removal takes out, let go only when the juggler is consistent again:
// the destructors of what it holds may call back into the juggler.
using Removed = std::vector<std::shared_ptr<Animatable>>;

Tween* asTween(const std::shared_ptr<Animatable>& object)
{
    // An emptied slot gives null here, so callers may pass slots unchecked.
    return dynamic_cast<Tween*>(object.get());
}
} // namespace

Juggler::~Juggler()
{
    // Goes first, because the scheduler's listeners capture this juggler.
    detach();
    Removed removed;
    removeAll(removed);
    _objects.clear();
}

Juggler& Juggler::main()
{
    // Never destroyed: objects disposed while the program shuts down may still
    // remove their tweens.
    static Juggler* shared = new Juggler(true);
    return *shared;
}

void Juggler::add(std::shared_ptr<Animatable> object)
{
    if (!object) return;
    // Comes before the duplicate check: a tween removed and added again inside its own callback
    // may then finish that advance.
    if (auto* tween = asTween(object)) tween->_interrupted = false;
    if (contains(object.get())) return;
    // Attaching can throw without a current scheduler; done before the push, it leaves the list
    // unchanged.
    if (_onSharedClock) attach();
    _objects.push_back(std::move(object));
}

void Juggler::removeAt(std::size_t index, std::vector<std::shared_ptr<Animatable>>& removed)
{
    if (auto* tween = asTween(_objects[index])) tween->_interrupted = true;
    removed.push_back(std::move(_objects[index]));
    _objects[index] = nullptr;
}

void Juggler::removeAll(std::vector<std::shared_ptr<Animatable>>& removed)
{
    for (std::size_t i = 0; i < _objects.size(); ++i)
        if (_objects[i]) removeAt(i, removed);
}

void Juggler::remove(const Animatable* object)
{
    if (!object) return;
    Removed removed;
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        if (_objects[i].get() == object) {
            removeAt(i, removed);
            break;
        }
    }
    compact();
}

bool Juggler::contains(const Animatable* object) const
{
    return object
           && std::any_of(_objects.begin(), _objects.end(), [object](const auto& o) { return o.get() == object; });
}

void Juggler::removeTweens(const Tweenable* target)
{
    if (!target) return;
    Removed removed;
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        auto* tween = asTween(_objects[i]);
        if (tween && tween->target() == target) removeAt(i, removed);
    }
    compact();
}

bool Juggler::containsTweens(const Tweenable* target) const
{
    if (!target) return false;
    return std::any_of(_objects.begin(), _objects.end(), [target](const auto& o) {
        auto* tween = asTween(o);
        // A tween is already complete while its last on-update and on-complete run, so it does not
        // count there although its slot is still filled.
        return tween && tween->target() == target && !tween->isComplete();
    });
}

std::shared_ptr<DelayedCall> Juggler::delayCall(double seconds, std::function<void()> fn)
{
    // A delay of 0 still waits for the next advance.
    auto call = std::make_shared<DelayedCall>(seconds, std::move(fn));
    add(call);
    return call;
}

void Juggler::purge()
{
    Removed removed;
    removeAll(removed);
    compact();
}

bool Juggler::isEmpty() const
{
    // Slots emptied during an advance may still be there, so the vector's size would not tell.
    return std::none_of(_objects.begin(), _objects.end(), [](const auto& o) { return o != nullptr; });
}

void Juggler::advanceTime(double seconds)
{
    if (!(seconds > 0)) return;
    struct Depth {
        Juggler* j;
        ~Depth()
        {
            --j->_advancing;
            j->compact();
        }
    };
    // A counter rather than a flag, since a callback may advance this juggler again; only the
    // outermost advance compacts.
    ++_advancing;
    Depth depth{this};

    // Slots are only emptied, never erased, while advancing, so indexes hold.
    const std::size_t count = _objects.size();
    for (std::size_t i = 0; i < count && i < _objects.size(); ++i) {
        auto object = _objects[i]; // pins it while it runs
        if (!object) continue;
        object->advanceTime(seconds);
        // The slot differs when a callback removed the object or a nested advance already finished
        // it; handing over here would then be wrong or happen twice.
        if (!object->isComplete() || _objects[i] != object) continue;
        _objects[i] = nullptr;
        auto* tween = asTween(object);
        // The chained tween lands at or beyond count, so this loop does not reach it.
        if (tween && tween->_state == Tween::State::Done && tween->_next) add(tween->_next);
    }
}

void Juggler::compact()
{
    if (_advancing > 0) return;
    _objects.erase(std::remove(_objects.begin(), _objects.end(), nullptr), _objects.end());
    // This can happen inside the frame listener's own call, when the last animation ends.
    if (_onSharedClock && _objects.empty()) detach();
}

void Juggler::attach()
{
    if (_scheduler) return;
    Scheduler& scheduler = Scheduler::current();
    _frameListener = scheduler.onFrame([this](double seconds) { advanceTime(seconds); });
    _destroyListener = scheduler.onDestroy([this] { schedulerGone(); });
    _scheduler = &scheduler;
}

void Juggler::detach()
{
    if (!_scheduler) return;
    Scheduler* scheduler = std::exchange(_scheduler, nullptr);
    scheduler->cancel(std::exchange(_frameListener, 0));
    scheduler->cancel(std::exchange(_destroyListener, 0));
}

void Juggler::schedulerGone()
{
    // The scheduler is being destroyed: it must not be called any more.
    _scheduler = nullptr;
    _frameListener = 0;
    _destroyListener = 0;
    Removed removed;
    removeAll(removed);
    // During an advance the emptied slots stay until the outermost advance compacts them.
    if (_advancing == 0) _objects.clear();
}

} // namespace platform::anim
