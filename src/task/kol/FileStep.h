#pragma once

#include "platform/core/Disposable.h"
#include "platform/core/Subscriptions.h"
#include "platform/file/FileError.h"

#include <functional>
#include <memory>

namespace platform::file {
class FileOperation;
}

namespace task::kol {

// The one file operation a task waits for at a time: started with what to
// do on its outcome (skipped once the owner is disposed), and cancelled
// without any outcome by cancel(), by a new start or when the step goes.
class FileStep {
public:
    FileStep() = default;
    FileStep(const FileStep&) = delete;
    FileStep& operator=(const FileStep&) = delete;
    ~FileStep();

    void start(std::shared_ptr<platform::file::FileOperation> operation, const platform::Disposable& owner,
               std::function<void()> done, std::function<void(const platform::file::Error&)> failed);
    void cancel();
    bool isRunning() const { return _operation != nullptr; }

private:
    std::shared_ptr<platform::file::FileOperation> _operation;
    platform::Subscriptions _subscriptions;
};

} // namespace task::kol
