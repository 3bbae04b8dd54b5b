#pragma once

#include "platform/core/Scheduler.h"

#include <QElapsedTimer>
#include <QTimer>

namespace platform {

// The scheduler of the running application, driven by Qt's event loop.
// Needs a QCoreApplication; runs everything on the thread that made it.
class QtScheduler : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    double wallClock() const override;

protected:
    double monotonicNow() const override;
    void wakeAt(double atMs) override;

private:
    void onWake();
    QElapsedTimer _elapsed;
    QTimer _timer;
};

} // namespace platform
