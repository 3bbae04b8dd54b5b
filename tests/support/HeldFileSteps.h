#pragma once

#include "platform/file/FaultInjector.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace testsupport {

// Holds every file step of one kind (on paths containing `pathPart`) on its
// worker until released, as storage far slower than the network would. The
// steps queued behind a held one wait with it. Released when it goes; the
// fault injector is reset then. Needs the file layer (platform_file).
class HeldFileSteps {
public:
    explicit HeldFileSteps(platform::file::FileOp op, std::string pathPart = {})
    {
        platform::file::FaultInjector::setHook(
            [this, op, part = std::move(pathPart)](platform::file::FileOp o, const std::string& path) {
                if (o != op || path.find(part) == std::string::npos) return 0;
                std::unique_lock lock(_mutex);
                ++_reached;
                _changed.wait(lock, [this] { return _released; });
                return 0;
            });
    }
    HeldFileSteps(const HeldFileSteps&) = delete;
    HeldFileSteps& operator=(const HeldFileSteps&) = delete;
    ~HeldFileSteps() { release(); }

    void release()
    {
        std::lock_guard lock(_mutex);
        _released = true;
        _changed.notify_all();
    }
    // Whether a step has come to be held.
    bool reached()
    {
        std::lock_guard lock(_mutex);
        return _reached > 0;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _reached = 0;
    bool _released = false;
    // Last, so that the hook is gone before what it uses.
    platform::file::ScopedFaults _faults;
};

} // namespace testsupport
