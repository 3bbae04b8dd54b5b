#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/file/FileError.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::file {

// One asynchronous delete or move. start() hands the work to a worker
// thread; the outcome comes back on the UI thread as "complete" or "error"
// (with an Error), in a later turn, never from inside start(), also when the
// operation fails at once. Deletes and moves run one at a time in the order
// they were started, so an operation never races an earlier one over the
// same files.
//
// cancel() (and dispose()) stops the work at the next entry and sends no
// event. Every single step is atomic (one rename, one unlink), so a
// cancelled operation leaves each entry either done or untouched.
class FileOperation : public EventDispatcher {
public:
    static constexpr const char* EVENT_COMPLETE = "complete";
    static constexpr const char* EVENT_ERROR = "error"; // Error

    ~FileOperation() override;

    // Starts the work; throws std::logic_error while it is running. A
    // finished or cancelled operation may be started again.
    void start();
    void cancel();
    bool isRunning() const { return _running; }

    void dispose() override;

protected:
    // The work runs on a worker thread: it must not touch the object, only
    // what it captured.
    using Work = std::function<Status(const std::atomic<bool>& cancelled)>;
    explicit FileOperation(Work work);

private:
    void finish(std::uint64_t run, Status status);

    Work _work;
    std::shared_ptr<std::atomic<bool>> _cancelled;
    std::uint64_t _run = 0;
    bool _running = false;
};

// Deletes a file or a symbolic link, or a directory: an empty one, or with
// `recursive` everything in it. Links inside the tree are removed, never
// followed. A path that does not exist fails with ENOENT.
class DeleteOperation : public FileOperation {
public:
    DeleteOperation(std::string path, bool recursive);
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

struct MoveOptions {
    // Replace what stands at the target (a file, or a whole directory).
    bool overwrite = false;
    // With overwrite: when source and target are both directories, move the
    // source's entries into the target one by one (recursively), keeping
    // the target's other entries, and remove the emptied source folders.
    bool merge = false;
};

// Moves a file or directory to `target`, creating the target's missing
// parent folders. Without overwrite an existing target fails with EEXIST.
// A replaced directory is first renamed aside and deleted only once the
// source stands in its place, so a failure never loses both. Moving a
// directory into itself fails with EINVAL; a move across file systems fails
// with EXDEV.
class MoveOperation : public FileOperation {
public:
    MoveOperation(std::string source, std::string target, MoveOptions options = {});
    const std::string& source() const { return _source; }
    const std::string& target() const { return _target; }

private:
    std::string _source;
    std::string _target;
};

} // namespace platform::file
