#pragma once

#include "quenlo/loader/LoadProgress.h"
#include "quenlo/loader/advanced/BatchItem.h"

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"
#include "platform/net/HttpTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenlo::loader::advanced {

class AdvancedDownloader;

// One worker of a batch: downloads one item at a time with its own
// downloader, which it keeps for its whole life.
//
// Events: "progress" and "complete" (LoadProgress of the running or
// finished item), "error" (std::string, also kept in lastErrorMessage),
// "close".
class BatchDownloadWorker final : public platform::EventDispatcher {
public:
    static constexpr unsigned STATE_IDLE = 0;
    static constexpr unsigned STATE_RUNNING = 1;
    static constexpr unsigned STATE_COMPLETED = 2;
    static constexpr unsigned STATE_ERROR = 3;

    explicit BatchDownloadWorker(std::string name);
    ~BatchDownloadWorker() override;

    // In state 1: std::logic_error "Cannot assign worker while running".
    void assign(BatchItem item);
    // From state 0 or 2: downloads the assigned item. From state 3: tries
    // the same item again from the start. From state 1: nothing.
    void run();
    void close();
    void dispose() override;

    std::string lastErrorMessage;

    unsigned state() const { return _state; }
    const std::optional<BatchItem>& currentItem() const { return _currentItem; }
    const std::string& name() const { return _name; }
    std::int64_t progressLoaded() const;
    std::int64_t progressTotal() const;

private:
    void listenToDownloader();
    void onDownloaderClosed();

    unsigned _state = STATE_IDLE;
    std::optional<BatchItem> _currentItem;
    std::string _name;
    std::shared_ptr<AdvancedDownloader> _downloader;
    platform::net::Request _urlRequest;
    bool _isClosing = false;
    bool _listening = false;
    platform::Subscriptions _downloaderSubscriptions;
    platform::Subscriptions _closeSubscriptions;
};

} // namespace quenlo::loader::advanced
