#pragma once

#include <condition_variable>
#include <mutex>

namespace testsupport {

// Holds a worker thread at a known point (a fault hook, say) until the test
// lets it go: the worker calls arrive() and waits there; the test sees
// arrived() and calls open(), after which every arrive() goes straight on.
class Gate {
public:
    void arrive();
    bool arrived() const;
    void open();

private:
    mutable std::mutex _m;
    std::condition_variable _cv;
    bool _arrived = false;
    bool _open = false;
};

} // namespace testsupport
