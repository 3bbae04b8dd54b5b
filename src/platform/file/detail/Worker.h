#pragma once

#include "platform/core/WorkerPool.h"

namespace platform::file::detail {

// The file layer's worker threads, shared by streams and tree operations.
WorkerPool& workers();

// The queue of the tree operations (delete, move): they run one at a time,
// so a delete started after a cancelled one never races it over the same files.
WorkerQueue& treeQueue();

} // namespace platform::file::detail
