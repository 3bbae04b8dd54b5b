#pragma once

#include "application/task/Task.h"

#include <any>
#include <functional>
#include <optional>
#include <string>

namespace task::tolvo {

// A loyalty task as a popup shows it: a loading text while it runs, and
// after a failure an error icon, text and button text and the class of the
// failure (`type`). A loader task never kills itself: after "complete" or
// "error" it only stops, so its data stays readable and it can run again
// (retry). Whoever shows it kills it when done.
class LoaderTask : public application::task::Task {
public:
    static constexpr const char* DEFAULT_LOADING_TEXT = "Please wait";

    const std::string& getLoadingText() const { return _loadingText; }
    // The theme asset shown beside an error, by name; none until set.
    const std::optional<std::string>& getErrorIcon() const { return _errorIcon; }
    const std::optional<std::string>& getErrorText() const { return _errorText; }
    const std::optional<std::string>& getErrorButtonText() const { return _errorButtonText; }
    // An intent for the popup to dispatch on success; no loyalty task sets one.
    const std::any& getCompleteIntent() const { return _completeIntent; }
    // An action for the error button; no loyalty task sets one.
    const std::function<void()>& getErrorFn() const { return _errorFn; }
    // "timeout", "interface" or "request": the class of the last failure.
    const std::optional<std::string>& type() const { return _type; }

    // Stopped after its end, or stopped by its owner. A killed task has lost
    // its connection and is not retryable.
    bool isRetryable() const { return _state == STATE_STOP; }
    // When retryable: back to "idle" with empty data, no complete intent and
    // no error function, then run() again (a fresh request). Otherwise nothing.
    // The last failure's type and texts stay until the next failure.
    void retry();

protected:
    LoaderTask();

    // Before retry() runs the task again: a subclass drops what it keeps
    // beside the data.
    virtual void _resetForRetry() {}

    std::string _loadingText = DEFAULT_LOADING_TEXT;
    std::optional<std::string> _errorIcon;
    std::optional<std::string> _errorText;
    std::optional<std::string> _errorButtonText;
    std::any _completeIntent;
    std::function<void()> _errorFn;
    std::optional<std::string> _type;
};

} // namespace task::tolvo
