/*
 * Ties one file operation to a pair of outcome handlers. start() first drops whatever ran before,
 * subscribes to both outcomes and only then starts the operation; every way out passes through
 * cancel().
 */
#include "task/kol/FileStep.h"

#include "platform/file/FileOperation.h"

namespace task::kol {

namespace fs = platform::file;

FileStep::~FileStep()
{
    cancel();
}

void FileStep::start(std::shared_ptr<fs::FileOperation> operation, const platform::Disposable& owner,
                     std::function<void()> done, std::function<void(const fs::Error&)> failed)
{
    cancel();
    _operation = std::move(operation);
    // The step is over before the owner hears of it, so that the owner may
    // start the next one from its handler.
    _subscriptions.listen(*_operation, fs::FileOperation::EVENT_COMPLETE,
                          platform::guarded(owner, [this, done = std::move(done)](platform::Event&) {
                              // Copied to the stack because cancel() drops the subscription this
                              // closure belongs to; `done` must not be read after that.
                              auto then = done;
                              cancel();
                              then();
                          }));
    _subscriptions.listen(*_operation, fs::FileOperation::EVENT_ERROR,
                          platform::guarded(owner, [this, failed = std::move(failed)](platform::Event& e) {
                              const auto* error = e.dataAs<fs::Error>();
                              // Taken before cancel() disposes the operation; an event without an
                              // error payload yields a default Error.
                              const fs::Error copy = error ? *error : fs::Error{};
                              auto then = failed;
                              cancel();
                              then(copy);
                          }));
    _operation->start();
}

void FileStep::cancel()
{
    _subscriptions.clear();
    if (!_operation) return;
    // Moved out first, so isRunning() is already false while the operation is being disposed.
    auto operation = std::move(_operation);
    operation->dispose();
}

} // namespace task::kol
