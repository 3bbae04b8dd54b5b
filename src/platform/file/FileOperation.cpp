/*
 * Does the disk work of deletes and moves and brings the outcome back to the operation that asked
 * for it. start() queues the work with a cancel flag and a run number; on the worker, deleteTree()
 * or moveEntry() walks the entries and stops at the first error or once it sees the flag set. The
 * resulting Status goes to finish(), which sends one event if that run is still the current one.
 * The tree functions share nothing with the operation object but the flag, so the object may go
 * away while they run.
 */
#include "platform/file/FileOperation.h"

#include "platform/file/FaultInjector.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"
#include "platform/file/detail/SystemError.h"
#include "platform/file/detail/Worker.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace platform::file {

namespace {

fs::file_type typeOf(const std::string& path, std::error_code& ec)
{
    // Does not follow links, so a link to a folder counts as a link and is itself deleted or
    // moved, not the folder's contents.
    return fs::symlink_status(path, ec).type();
}

// One unlink or rmdir.
Status removeOne(const std::string& path)
{
    if (auto fault = FaultInjector::check(FileOp::Delete, path)) return *fault;
    std::error_code ec;
    // The library reports a missing path as false without an error, which is turned into ENOENT
    // here.
    if (!fs::remove(path, ec)) return ec ? detail::errorOf(ec) : Error::fromNumber(ENOENT);
    return {};
}

// One rename, replacing a file (or an empty directory) at the target.
Status renameOne(const std::string& source, const std::string& target)
{
    std::error_code ec;
    fs::rename(source, target, ec);
    if (ec) return detail::errorOf(ec);
    return {};
}

Status deleteTree(const std::string& path, bool recursive, const std::atomic<bool>& cancelled)
{
    std::error_code ec;
    const auto type = typeOf(path, ec);
    // Tested before ec, because the library may set ec for a missing path as well.
    if (type == fs::file_type::not_found) return Error::fromNumber(ENOENT);
    if (ec) return detail::errorOf(ec);
    if (type == fs::file_type::directory && recursive) {
        auto list = listDirectory(path);
        if (!list) return list.error();
        // Entries go before their folder, since only an empty directory can be removed. On a
        // failure or cancel, what was already deleted stays deleted.
        for (const auto& entry : *list) {
            if (cancelled) return Error::fromNumber(ECANCELED);
            if (Status st = deleteTree(entry.path, true, cancelled); !st) return st;
        }
    }
    if (cancelled) return Error::fromNumber(ECANCELED);
    return removeOne(path);
}

// A free name beside `path` for the thing it names while it is replaced.
std::string asideName(const std::string& path)
{
    // For "/a/b" the first candidate is "/a/.b.replaced-0", in the same folder, so the rename
    // aside stays within one file system. Without a slash, npos + 1 wraps to 0: the folder is
    // empty and the whole path is the name.
    const auto slash = path.rfind('/');
    const std::string folder = path.substr(0, slash + 1);
    const std::string name = path.substr(slash + 1);
    for (unsigned i = 0;; ++i) {
        std::string candidate = folder + "." + name + ".replaced-" + std::to_string(i);
        if (!exists(candidate)) return candidate;
    }
}

// Puts source in place of target when one of them is a directory (rename
// cannot replace a directory that has entries, nor swap a file and a
// directory): the target goes aside, the source takes its place, and only
// then is the old target deleted. A failure in between puts the target back.
Status replaceThroughAside(const std::string& source, const std::string& target)
{
    const std::string aside = asideName(target);
    if (Status st = renameOne(target, aside); !st) return st;
    if (Status st = renameOne(source, target); !st) {
        (void)renameOne(aside, target);
        // Reports why the source could not be moved, not how putting the target back went.
        return st;
    }
    // From here on the source stands in its place, so a cancel no longer interrupts removal of the
    // old target.
    static const std::atomic<bool> never{false};
    return deleteTree(aside, true, never);
}

Status moveEntry(const std::string& source, const std::string& target, const MoveOptions& options,
                 const std::atomic<bool>& cancelled)
{
    if (cancelled) return Error::fromNumber(ECANCELED);
    std::error_code ec;
    const auto sourceType = typeOf(source, ec);
    if (sourceType == fs::file_type::not_found) return Error::fromNumber(ENOENT);
    if (ec) return detail::errorOf(ec);
    // Checked before anything is created or renamed; a target equal to the source is refused as
    // well.
    if (isSameOrInside(target, source)) return Error::fromNumber(EINVAL);

    const auto targetType = typeOf(target, ec);
    if (targetType == fs::file_type::not_found) {
        const auto slash = target.rfind('/');
        // For "/a/b/c" this makes "/a/b". A target such as "/c" has its slash at 0 and a bare name
        // has none, so there is no parent to create.
        if (slash != std::string::npos && slash > 0) {
            if (Status st = makeDirectories(target.substr(0, slash)); !st) return st;
        }
        if (auto fault = FaultInjector::check(FileOp::Move, source)) return *fault;
        return renameOne(source, target);
    }
    if (ec) return detail::errorOf(ec);
    if (!options.overwrite) return Error::fromNumber(EEXIST);

    const bool sourceDir = sourceType == fs::file_type::directory;
    const bool targetDir = targetType == fs::file_type::directory;
    // Any other pairing, such as a file over a directory, falls through to replacement as a whole,
    // also deeper in the tree, as the options are passed on to each entry.
    if (options.merge && sourceDir && targetDir) {
        auto list = listDirectory(source);
        if (!list) return list.error();
        for (const auto& entry : *list) {
            if (cancelled) return Error::fromNumber(ECANCELED);
            if (Status st = moveEntry(entry.path, target + "/" + entry.name, options, cancelled); !st) return st;
        }
        if (cancelled) return Error::fromNumber(ECANCELED);
        // Reached only when every listed entry has moved, so the source folder should be empty; a
        // cancel or failure before this leaves the source with the entries not yet moved.
        return removeOne(source);
    }
    if (auto fault = FaultInjector::check(FileOp::Move, source)) return *fault;
    // A rename replaces a file in one step, so no detour through an aside name is needed.
    if (!sourceDir && !targetDir) return renameOne(source, target);
    return replaceThroughAside(source, target);
}

Error failureOf(std::exception_ptr e)
{
    // An exception carries no system error number, so EIO stands in, with the exception's own text
    // where it has one.
    Error error = Error::fromNumber(EIO);
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        error.text = ex.what();
    } catch (...) {
    }
    return error;
}

} // namespace

FileOperation::FileOperation(Work work) : _work(std::move(work)) {}

FileOperation::~FileOperation()
{
    // Null if the operation was never started. The worker holds its own reference to the flag, so
    // it can go on reading it after this object is gone.
    if (_cancelled) *_cancelled = true;
}

void FileOperation::start()
{
    if (_running) throw std::logic_error("FileOperation is already running");
    // A fresh flag for each run: clearing the old one would revive a cancelled run that is still
    // on the worker.
    _cancelled = std::make_shared<std::atomic<bool>>(false);
    // Tells runs apart after a restart: the first run is 1, cancel() moves the count to 2 and the
    // next start() takes 3, so a late outcome of run 1 no longer matches.
    const std::uint64_t run = ++_run;
    // A cancelled run's outcome is dropped by finish(): cancel() moved _run on.
    detail::treeQueue().run(
        [work = _work, cancelled = _cancelled]() -> Status {
            // Runs wait their turn in the queue, so this one may have been cancelled before it
            // began.
            if (*cancelled) return Error::fromNumber(ECANCELED);
            return work(*cancelled);
        },
        [self = this, run](Status status) { self->finish(run, status); }, lifeline(),
        // Work that throws ends the operation with an "error" rather than never.
        [self = this, run](std::exception_ptr e) { self->finish(run, failureOf(e)); });
    // Set only after queueing, so if that throws, the operation does not count as running and can
    // be started again.
    _running = true;
}

void FileOperation::cancel()
{
    if (!_running) return;
    *_cancelled = true;
    _running = false;
    ++_run;
}

void FileOperation::dispose()
{
    // Goes first, so the worker is told to stop and a late outcome finds its run number outdated.
    cancel();
    EventDispatcher::dispose();
}

void FileOperation::finish(std::uint64_t run, Status status)
{
    if (!_running || run != _run) return;
    // Cleared before the event goes out, so a listener may call start() again from within it.
    _running = false;
    if (status) dispatchEventWith(EVENT_COMPLETE);
    else dispatchEventWith(EVENT_ERROR, false, status.error());
}

// The base is built before the members, so the work captures its normalised copy before the
// argument is moved away; path() returns the text as it was given.
DeleteOperation::DeleteOperation(std::string path, bool recursive)
    // Normalised: a trailing "/" would make a link to a folder look like the folder.
    : FileOperation([path = normalize(path), recursive](const std::atomic<bool>& cancelled) {
          return deleteTree(path, recursive, cancelled);
      }),
      _path(std::move(path))
{
}

// As with a delete, the work uses normalised copies, while source() and target() return the paths
// as given.
MoveOperation::MoveOperation(std::string source, std::string target, MoveOptions options)
    : FileOperation([source = normalize(source), target = normalize(target), options](const std::atomic<bool>& cancelled) {
          return moveEntry(source, target, options, cancelled);
      }),
      _source(std::move(source)),
      _target(std::move(target))
{
}

} // namespace platform::file
