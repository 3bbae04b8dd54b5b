#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::file::detail {

// Runs jobs one after another, in the order they were posted, on the file
// layer's worker threads. Two strands run in parallel; the jobs of one never
// overlap, so a job may use what an earlier job of its strand left behind.
class Strand : public std::enable_shared_from_this<Strand> {
public:
    static std::shared_ptr<Strand> create();

    // May be called from any thread, from inside a job too.
    void post(std::function<void()> job);
    // Drops the jobs that have not started.
    void clear();

private:
    Strand() = default;
    void drain();

    std::mutex _mutex;
    std::deque<std::function<void()>> _jobs;
    bool _running = false;
};

// The strand of the tree operations (delete, move): they run one at a time,
// so a delete started after a cancelled one never races it over the same files.
Strand& treeStrand();

// Runs fn on the UI thread in a later turn of its event loop (a queued call
// to the application object). Dropped when there is no application.
void postToUi(std::function<void()> fn);

} // namespace platform::file::detail
