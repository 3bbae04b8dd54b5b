/*
 * Runs jobs on Qt thread pools and brings their results back to the UI thread as queued calls to
 * the application object. A pool makes its threads at its first job and sees to it that Qt, on
 * destroying the application object, waits for the registered pools and ends their threads. A
 * queue occupies its pool with one drain task at a time, which works through the jobs in order.
 * The list of pools has one mutex; each pool and each queue has another for its own state.
 */
#include "platform/core/WorkerPool.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QtDebug>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

// Every pool, so that the application object can wait for all of them.
struct Registry {
    std::mutex mutex;
    std::vector<WorkerPool*> pools;
    bool exitHookSet = false; // for the application object of the moment
};

// Built inside the first pool's constructor, hence destroyed after that pool when both are static:
// the pool can still take itself off the list at program exit.
Registry& registry()
{
    static Registry r;
    return r;
}

void onApplicationGone()
{
    WorkerPool::shutDownAll();
    std::lock_guard lock(registry().mutex);
    // Qt forgets its post routines once it has run them, so a later application object needs the
    // hook added again.
    registry().exitHookSet = false;
}

// Called with a pool about to make threads, while an application object exists.
void ensureExitHook()
{
    std::lock_guard lock(registry().mutex);
    if (registry().exitHookSet) return;
    registry().exitHookSet = true;
    qAddPostRoutine(onApplicationGone);
}

// Hands out a copy so that nobody waits for a pool with the registry locked: a job that makes or
// destroys a pool meanwhile needs that lock.
std::vector<WorkerPool*> allPools()
{
    std::lock_guard lock(registry().mutex);
    return registry().pools;
}

bool post(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    return true;
}

std::function<void()> whileAlive(Disposable::Lifeline owner, std::function<void()> fn)
{
    return [owner = std::move(owner), fn = std::move(fn)] {
        auto pin = owner.pin();
        if (!pin) return;
        fn();
    };
}

} // namespace

void postToUi(std::function<void()> fn)
{
    if (!post(std::move(fn))) throw std::logic_error("Nothing reaches the UI thread without an application object");
}

void postToUi(Disposable::Lifeline owner, std::function<void()> fn)
{
    postToUi(whileAlive(std::move(owner), std::move(fn)));
}

namespace detail {

void postResult(const std::optional<Disposable::Lifeline>& owner, std::function<void()> fn)
{
    // The application waits for the workers before it goes, so this finds
    // one; without it there is nobody to deliver to.
    post(owner ? whileAlive(*owner, std::move(fn)) : std::move(fn));
}

void logFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("A worker job failed: %s", e.what());
    } catch (...) {
        qWarning("A worker job failed");
    }
}

void postFailure(std::optional<Disposable::Lifeline> owner, WorkerFailure onFailure, std::exception_ptr error)
{
    // error is copied, not moved, because it is still needed for the log below when nothing could
    // be posted.
    const bool posted = post([owner = std::move(owner), onFailure = std::move(onFailure), error] {
        std::shared_ptr<const void> pin;
        if (owner) pin = owner->pin();
        if (!onFailure || (owner && !pin)) return logFailure(error);
        onFailure(error);
    });
    if (!posted) logFailure(error);
}

} // namespace detail

WorkerPool::WorkerPool(int maxThreads) : _maxThreads(std::max(1, maxThreads))
{
    std::lock_guard lock(registry().mutex);
    registry().pools.push_back(this);
}

WorkerPool::~WorkerPool()
{
    {
        // Off the list first, so that a waitForAll() or shutDownAll() begun from here on no longer
        // finds a pool that is going away.
        std::lock_guard lock(registry().mutex);
        auto& pools = registry().pools;
        pools.erase(std::remove(pools.begin(), pools.end(), this), pools.end());
    }
    shutDown();
}

void WorkerPool::start(std::function<void()> task)
{
    // An exception that left a pool thread would end the program, so it stops here.
    auto guardedTask = [task = std::move(task)] {
        try {
            task();
        } catch (...) {
            detail::logFailure(std::current_exception());
        }
    };
    // Held until the task is handed over, so shutDown() cannot take the threads away between the
    // check and the start.
    std::lock_guard lock(_mutex);
    if (!_threads) {
        if (!QCoreApplication::instance())
            throw std::logic_error("Worker jobs run only while an application object exists");
        ensureExitHook();
        _threads = new QThreadPool;
        _threads->setMaxThreadCount(_maxThreads);
    }
    _threads->start(std::move(guardedTask));
}

void WorkerPool::waitForDone()
{
    QThreadPool* threads = nullptr;
    {
        // Only the pointer is read under the lock. Waiting with it held would deadlock with a
        // running job that calls start() on this pool.
        std::lock_guard lock(_mutex);
        threads = _threads;
    }
    // Only shutDown() deletes the threads, and it runs on this same thread.
    if (threads) threads->waitForDone();
}

void WorkerPool::shutDown()
{
    // The threads stay in place while they finish: a job may still post the
    // next one of its queue.
    waitForDone();
    QThreadPool* threads = nullptr;
    {
        std::lock_guard lock(_mutex);
        threads = std::exchange(_threads, nullptr);
    }
    // QThreadPool's destructor waits as well, which covers a task started between the wait above
    // and the exchange.
    delete threads;
}

void WorkerPool::waitForAll()
{
    for (WorkerPool* pool : allPools()) pool->waitForDone();
}

void WorkerPool::shutDownAll()
{
    for (WorkerPool* pool : allPools()) pool->shutDown();
}

std::shared_ptr<WorkerQueue> WorkerQueue::create(WorkerPool& pool)
{
    return std::shared_ptr<WorkerQueue>(new WorkerQueue(pool));
}

void WorkerQueue::post(std::function<void()> job)
{
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
        // The drain task under way will find this job: it clears _running only under this lock and
        // only when the queue is empty.
        if (_running) return;
        _running = true;
    }
    try {
        // The captured shared pointer keeps the queue alive until its jobs are done, even when its
        // users have let go of it.
        _pool.start([self = shared_from_this()] { self->drain(); });
    } catch (...) {
        // Without a drain task the waiting jobs would sit there, so they go too, and the reset
        // flag lets a later post() try again. Declared before the lock, dropped is destroyed after
        // the unlock, so destructors of captured objects may call into the queue.
        std::deque<std::function<void()>> dropped;
        std::lock_guard lock(_mutex);
        dropped.swap(_jobs);
        _running = false;
        throw;
    }
}

void WorkerQueue::clear()
{
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(_mutex);
    dropped.swap(_jobs);
}

void WorkerQueue::drain()
{
    for (;;) {
        // Made anew in each round, so a job and what it captured are gone before the next one
        // starts, and are destroyed outside the lock.
        std::function<void()> job;
        {
            std::lock_guard lock(_mutex);
            if (_jobs.empty()) {
                _running = false;
                return;
            }
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        try {
            job();
        } catch (...) {
            detail::logFailure(std::current_exception());
        }
    }
}

} // namespace platform
