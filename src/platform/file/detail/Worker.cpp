#include "platform/file/detail/Worker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

namespace platform::file::detail {

namespace {

std::mutex g_poolMutex;
QThreadPool* g_pool = nullptr;

// Jobs still running when the application object goes would post to it while
// it is being destroyed; the application waits for them first.
void shutDownPool()
{
    QThreadPool* pool = nullptr;
    {
        std::lock_guard lock(g_poolMutex);
        pool = g_pool;
        g_pool = nullptr;
    }
    if (!pool) return;
    pool->waitForDone();
    delete pool;
}

QThreadPool& pool()
{
    std::lock_guard lock(g_poolMutex);
    if (!g_pool) {
        g_pool = new QThreadPool;
        g_pool->setMaxThreadCount(8);
        if (QCoreApplication::instance()) qAddPostRoutine(shutDownPool);
    }
    return *g_pool;
}

} // namespace

std::shared_ptr<Strand> Strand::create()
{
    return std::shared_ptr<Strand>(new Strand);
}

void Strand::post(std::function<void()> job)
{
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
        if (_running) return;
        _running = true;
    }
    pool().start([self = shared_from_this()] { self->drain(); });
}

void Strand::clear()
{
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(_mutex);
    dropped.swap(_jobs);
}

void Strand::drain()
{
    for (;;) {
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
        job();
    }
}

Strand& treeStrand()
{
    static const std::shared_ptr<Strand> strand = Strand::create();
    return *strand;
}

void postToUi(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

} // namespace platform::file::detail
