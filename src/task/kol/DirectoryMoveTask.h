#pragma once

#include "application/task/Task.h"
#include "task/kol/FileStep.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace task::kol {

// The payload of the move task's "update".
struct MoveProgress {
    std::size_t moved = 0;
    std::size_t total = 0;
    bool operator==(const MoveProgress&) const = default;
};

// Merges the folder tree `source` into `target`, one move at a time on the
// file layer's workers, reporting "update" {moved, total} and then
// "complete"; a failed move ends the run with "error" (no data), nothing
// rolled back. The task kills itself after either.
//
// The moves are planned once, at construction, depth first in listing
// order: an entry whose counterpart in the target does not exist moves
// whole (a folder in one step); where both are folders the planning goes
// into them; where one of the two is a file, the source entry replaces the
// target entry. Source folders whose counterpart was a folder are left
// behind, emptied. A source that does not exist gives an empty plan.
//
// A stop cancels the move under way; a later run goes on with the moves not
// done and counts its total afresh. A planned source that is gone by then
// (a move that finished as it was stopped) is skipped.
class DirectoryMoveTask final : public application::task::Task {
public:
    DirectoryMoveTask(std::string source, std::string target);
    ~DirectoryMoveTask() override;

    void run() override;
    void stop() override;
    void kill() override;

    // The planned moves not done yet: (source entry, target location).
    const std::deque<std::pair<std::string, std::string>>& plan() const { return _stack; }

protected:
    void _initialize() override;
    void _analyzeRecursion(const std::string& entry, const std::string& target);
    void _processStack();
    void _onFileComplete();
    void _onFileError();
    void _detachListeners();

private:
    void planInto(const std::string& source, const std::string& target);

    std::string _source;
    std::string _target;
    std::deque<std::pair<std::string, std::string>> _stack;
    std::optional<std::pair<std::string, std::string>> _currentMove;
    std::size_t _stackLen = 0;
    FileStep _step;
};

} // namespace task::kol
