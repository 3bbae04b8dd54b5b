/*
 * Builds the thread pool and its tree queue on first use and keeps both until the program exits.
 */
#include "platform/file/detail/Worker.h"

namespace platform::file::detail {

WorkerPool& workers()
{
    static WorkerPool pool(8);
    return pool;
}

WorkerQueue& treeQueue()
{
    // Calling workers() here completes the pool first, so at exit the queue is destroyed before
    // it.
    static const std::shared_ptr<WorkerQueue> queue = WorkerQueue::create(workers());
    return *queue;
}

} // namespace platform::file::detail
