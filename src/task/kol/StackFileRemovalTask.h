#pragma once

#include "application/task/Task.h"
#include "task/kol/FileStep.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace task::kol {

// The payload of the removal task's "update".
struct RemovalProgress {
    std::size_t removed = 0;
    std::size_t total = 0;
    bool operator==(const RemovalProgress&) const = default;
};

// Deletes a list of files and folders (folders with everything in them),
// one entry at a time on the file layer's workers, and reports each step
// as "update" {removed, total}; then "complete". An entry that does not
// exist is skipped. A failed delete ends the run with "error" (no data);
// nothing is rolled back.
//
// The task is only stopped after its end, not killed. A stop cancels the
// delete under way; a later run goes on with the entries not done (the
// failed or cancelled one first) and counts its total afresh.
class StackFileRemovalTask final : public application::task::Task {
public:
    explicit StackFileRemovalTask(std::optional<std::vector<std::string>> files);
    ~StackFileRemovalTask() override;

    void run() override;
    void stop() override;
    void kill() override;

    std::size_t remaining() const { return _files.size(); }

protected:
    void _processStack();
    void _onFileComplete();
    void _onFileError();
    void _detachListeners();

private:
    std::deque<std::string> _files;
    std::optional<std::string> _currentItem;
    std::size_t _stackLen = 0;
    FileStep _step;
};

} // namespace task::kol
