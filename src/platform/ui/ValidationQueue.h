#pragma once

#include "platform/core/Disposable.h"
#include "platform/core/Scheduler.h"

#include <vector>

namespace platform::ui {

class Control;

// The controls on a stage that wait for validation: validated together at
// the start of the next display frame of the current scheduler, parents
// before children, so that a frame is drawn only from valid controls.
class ValidationQueue {
public:
    static ValidationQueue& instance();

    void add(Control& control);
    // Validates every control queued now (and those queued meanwhile).
    void flush();
    bool isEmpty() const { return _queue.empty(); }

private:
    ValidationQueue() = default;
    void schedule();

    struct Entry {
        Disposable::Lifeline life;
        Control* control;
    };
    std::vector<Entry> _queue;
    Scheduler* _scheduler = nullptr;
    TimerId _frame = 0;
    TimerId _destroyListener = 0;
    bool _flushing = false;
};

} // namespace platform::ui
