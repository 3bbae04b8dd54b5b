#pragma once

#include "quenlo/file/File.h"
#include "quenlo/loader/LoadProgress.h"
#include "quenlo/loader/advanced/BatchItem.h"

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"
#include "platform/net/HttpTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace quenlo::loader::advanced {

class BatchDownloadWorker;

// The payload of the batch's "progress": the bytes of the items completed
// so far plus the bytes so far of the running and failed ones, and the
// count of completed items. Every report carries its own copy.
struct BatchProgress {
    std::int64_t loaded = 0;
    std::int64_t files = 0;

    bool operator==(const BatchProgress&) const = default;
};

// Downloads many items, each one URL into one file, with at most
// simultanAmount workers at once, the item added last first.
//
// Events:
//   "progress" BatchProgress, after every progress of a worker and every
//              completed item, when somebody listens;
//   "complete" every item was downloaded and written;
//   "error"    std::string, one line "#<i>: <message>\n" per failed
//              worker, once the items still running have ended (no item
//              is handed out after the first failure);
//   "close"    close() has finished.
// After "complete", "error" or "close" the batch is empty and idle and can
// be filled and started again with the same root and worker count.
class BatchDownloader final : public platform::EventDispatcher {
public:
    using Source = std::variant<std::string, platform::net::Request>;
    using Destination = std::variant<std::string, file::File>;

    BatchDownloader();
    ~BatchDownloader() override;

    bool isRunning() const { return _isRunning; }
    bool isClosing() const { return _isClosing; }

    const std::optional<file::File>& rootDirectory() const { return _rootDirectory; }
    // An existing folder or a path where nothing stands yet; none or an
    // existing file throws std::invalid_argument. Refused while running.
    void setRootDirectory(const std::optional<file::File>& directory);
    unsigned simultanAmount() const { return _simultanAmount; }
    // At least 1. Refused while running.
    void setSimultanAmount(int number);

    // Queues an item; false when it is refused: its destination was added
    // before, or does not lie inside the root directory. A destination text
    // whose part before the first ":" is "app", "app-storage" or "file" is a
    // file URL; any other text is a path relative to the root directory.
    // When a root directory is set, every destination, file URLs and file
    // references too, must lie inside it. expectedSize: the body size the
    // caller knows of; a shorter body is a failed transfer. Refused while
    // running.
    bool add(const Source& source, const Destination& destination,
             std::optional<std::int64_t> expectedSize = std::nullopt);
    bool add(const char* source, const Destination& destination,
             std::optional<std::int64_t> expectedSize = std::nullopt)
    {
        return add(Source(std::string(source)), destination, expectedSize);
    }
    bool add(const Source& source, const char* destination, std::optional<std::int64_t> expectedSize = std::nullopt)
    {
        return add(source, Destination(std::string(destination)), expectedSize);
    }
    bool add(const char* source, const char* destination, std::optional<std::int64_t> expectedSize = std::nullopt)
    {
        return add(Source(std::string(source)), Destination(std::string(destination)), expectedSize);
    }

    // Starts the workers; "complete" at once when there are no items.
    void start();
    // Cancels a running batch: completed files stay, the files of the items
    // cut off are deleted, items not handed out are dropped; "close" once
    // every worker has stopped, at once when not running.
    void close();
    // Tears everything down at once; no event.
    void dispose() override;

    // How many items wait to be handed out.
    std::size_t pending() const { return _stack.size(); }

private:
    struct Slot {
        std::shared_ptr<BatchDownloadWorker> worker;
        std::unique_ptr<platform::Subscriptions> subscriptions;
    };

    void checkNotRunning() const;
    std::optional<std::string> destinationUrl(const Destination& destination) const;
    void _assignWorkers();
    void onWorkerComplete(const LoadProgress& record);
    void onWorkerError();
    void onWorkerClosed();
    void sendProgress();
    void _dispatchError();
    void _initialize();
    bool anyRunning() const;

    bool _isRunning = false;
    bool _isClosing = false;
    std::int64_t _bytesLoaded = 0;
    std::int64_t _filesLoaded = 0;
    bool _breakOnNext = false;
    std::optional<file::File> _rootDirectory;
    unsigned _simultanAmount = 2;
    std::set<std::string> _destinationIndex;
    std::vector<Slot> _workers;
    std::vector<BatchItem> _stack;
    BatchProgress _tmpProgress;
};

} // namespace quenlo::loader::advanced
