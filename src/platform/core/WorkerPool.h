#pragma once

#include "platform/core/Disposable.h"

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

class QThreadPool;

namespace platform {

// Runs fn on the UI thread in a later turn of its event loop (a queued call
// to the application object), never inside this call. May be called from any
// thread. Throws std::logic_error when there is no application object.
void postToUi(std::function<void()> fn);
// The same, skipped when `owner` has been disposed or destroyed by the time
// fn would run; the owner is pinned while fn runs.
void postToUi(Disposable::Lifeline owner, std::function<void()> fn);

// Receives, on the UI thread, the exception a worker job threw.
using WorkerFailure = std::function<void(std::exception_ptr)>;

namespace detail {
// Hands a job's exception to onFailure on the UI thread, or logs it when
// there is no onFailure or its owner is gone by then.
void postFailure(std::optional<Disposable::Lifeline> owner, WorkerFailure onFailure, std::exception_ptr error);
// Logs a job's exception where nobody waits for the job.
void logFailure(std::exception_ptr error);
// postToUi with or without an owner, dropped when there is no application.
void postResult(const std::optional<Disposable::Lifeline>& owner, std::function<void()> fn);

// A job for a worker that sends its result to `deliver` on the UI thread.
template <class Job, class Deliver>
std::function<void()> deliveringTask(Job job, Deliver deliver, std::optional<Disposable::Lifeline> owner,
                                     WorkerFailure onFailure)
{
    return [job = std::move(job), deliver = std::move(deliver), owner = std::move(owner),
            onFailure = std::move(onFailure)]() mutable {
        using Result = std::invoke_result_t<Job&>;
        if constexpr (std::is_void_v<Result>) {
            try {
                job();
            } catch (...) {
                postFailure(std::move(owner), std::move(onFailure), std::current_exception());
                return;
            }
            postResult(owner, [deliver = std::move(deliver)]() mutable { deliver(); });
        } else {
            std::optional<Result> result;
            try {
                result.emplace(job());
            } catch (...) {
                postFailure(std::move(owner), std::move(onFailure), std::current_exception());
                return;
            }
            postResult(owner, [deliver = std::move(deliver), result = std::move(*result)]() mutable {
                deliver(std::move(result));
            });
        }
    };
}

// What run() sends its jobs to: a pool or a queue.
class WorkerTarget {
public:
    // Runs job on a worker and hands its result to deliver on the UI thread
    // (see WorkerPool).
    template <class Job, class Deliver>
    void run(Job job, Deliver deliver, std::optional<Disposable::Lifeline> owner = std::nullopt,
             WorkerFailure onFailure = {})
    {
        submit(deliveringTask(std::move(job), std::move(deliver), std::move(owner), std::move(onFailure)));
    }

protected:
    ~WorkerTarget() = default;
    virtual void submit(std::function<void()> task) = 0;
};

} // namespace detail

// Worker threads whose results come back to the one UI thread.
//
// run(job, deliver, owner): `job` runs on a worker thread and must touch
// only what it captured, never the owner; its result goes to `deliver` on
// the UI thread in a later turn of the event loop, never inside run(), and
// not at all when `owner` has been disposed or destroyed by then (the owner
// is pinned while deliver runs). Without an owner the delivery always runs.
//
// A job that throws: its exception reaches onFailure on the UI thread,
// under the same rule as a delivery, and deliver is not called. Without an
// onFailure, or when the owner is gone, it is logged as a warning. A task
// given to start() has nobody waiting for it, so its exception is logged.
// Either way the pool goes on with its next jobs. An exception thrown by
// deliver or onFailure leaves through the event loop, like any callback's.
//
// Pools live as long as the program; their threads end when the application
// object is destroyed: it waits for every job of every pool first, so no
// worker outlives it (results still queued then are dropped with the
// application's other events). A pool used again later starts new threads.
// Starting work without an application object throws std::logic_error:
// nothing could ever take the result.
class WorkerPool : public detail::WorkerTarget {
public:
    explicit WorkerPool(int maxThreads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs task on a worker; nothing comes back. May be called from any thread.
    void start(std::function<void()> task);

    // Waits until every job of this pool has ended (deliveries may still be
    // queued for the UI thread).
    void waitForDone();

    // waitForDone() of every pool.
    static void waitForAll();
    // Waits for every pool and ends its threads: what happens when the
    // application object is destroyed.
    static void shutDownAll();

private:
    void submit(std::function<void()> task) override { start(std::move(task)); }
    void shutDown();

    const int _maxThreads;
    std::mutex _mutex;
    QThreadPool* _threads = nullptr; // made on demand, guarded by _mutex
};

// Jobs that run one after another on a pool, in the order they were posted:
// they never overlap, so a job may use what an earlier one of its queue left
// behind, and the deliveries of run() arrive in the same order. Queues of
// one pool run in parallel. The pool must outlive its queues.
class WorkerQueue : public detail::WorkerTarget, public std::enable_shared_from_this<WorkerQueue> {
public:
    static std::shared_ptr<WorkerQueue> create(WorkerPool& pool);

    // May be called from any thread, from inside a job of the queue too.
    void post(std::function<void()> job);

    // Drops the jobs that have not started.
    void clear();

private:
    explicit WorkerQueue(WorkerPool& pool) : _pool(pool) {}
    void submit(std::function<void()> task) override { post(std::move(task)); }
    void drain();

    WorkerPool& _pool;
    std::mutex _mutex;
    std::deque<std::function<void()>> _jobs;
    bool _running = false;
};

} // namespace platform
