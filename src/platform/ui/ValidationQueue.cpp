/*
 * Collects invalidated controls and validates them together once per frame. add queues a control
 * and schedule books at most one frame callback, which runs flush; calls to add during a flush
 * only queue, and flush picks them up in its next round or books another frame.
 */
#include "platform/ui/ValidationQueue.h"

#include "platform/ui/Control.h"

#include <algorithm>

namespace platform::ui {

namespace {

int depthOf(const display::DisplayObject* o)
{
    int depth = 0;
    for (auto* p = o->parent(); p; p = p->parent()) ++depth;
    return depth;
}

} // namespace

ValidationQueue& ValidationQueue::instance()
{
    static ValidationQueue queue;
    return queue;
}

void ValidationQueue::add(Control& control)
{
    for (const auto& e : _queue) {
        // The liveness test lets a new control in at the address of a dead one.
        if (e.control == &control && e.life.alive()) return;
    }
    _queue.push_back({control.lifeline(), &control});
    schedule();
}

void ValidationQueue::schedule()
{
    if (_flushing || !Scheduler::hasCurrent()) return;
    Scheduler& current = Scheduler::current();
    if (_scheduler != &current) {
        // A new clock: what was pending belonged to the old one.
        if (_scheduler && _destroyListener) _scheduler->cancel(_destroyListener);
        _scheduler = &current;
        _frame = 0;
        _destroyListener = current.onDestroy([this] {
            _scheduler = nullptr;
            _frame = 0;
            _destroyListener = 0;
            _queue.clear();
        });
    }
    if (_frame && _scheduler->isPending(_frame)) return;
    _frame = _scheduler->nextFrame([this] {
        _frame = 0;
        flush();
    });
}

void ValidationQueue::flush()
{
    if (_flushing) return;
    _flushing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_flushing};
    // A control invalidated while others validate joins the same flush; a
    // control that keeps invalidating itself waits for the next frame.
    for (int round = 0; round < 8 && !_queue.empty(); ++round) {
        std::vector<std::pair<int, Entry>> batch;
        for (auto& e : _queue) {
            if (e.life.alive()) batch.emplace_back(depthOf(e.control), e);
        }
        // Emptied before validating, so that a control invalidated during validate is queued
        // afresh for the next round.
        _queue.clear();
        std::stable_sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [depth, e] : batch) {
            // An earlier validation in this batch may have destroyed this control or taken it off
            // the stage.
            auto pin = e.life.pin();
            if (!pin || !e.control->stage()) continue;
            e.control->validate();
        }
    }
    // Cleared by hand as well, since schedule returns at once while the flag is set; Reset covers
    // an exception.
    _flushing = false;
    if (!_queue.empty()) schedule();
}

} // namespace platform::ui
