#include "task/kol/DirectoryMoveTask.h"

#include "platform/file/FileOperation.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace task::kol {

namespace fs = platform::file;

DirectoryMoveTask::DirectoryMoveTask(std::string source, std::string target)
    : _source(std::move(source)), _target(std::move(target))
{
}

DirectoryMoveTask::~DirectoryMoveTask()
{
    _detachListeners();
}

void DirectoryMoveTask::_initialize()
{
    if (fs::exists(_source)) _analyzeRecursion(_source, _target);
}

void DirectoryMoveTask::_analyzeRecursion(const std::string& entry, const std::string& target)
{
    if (!fs::exists(target) || !fs::isDirectory(entry) || !fs::isDirectory(target)) {
        _stack.emplace_back(entry, target);
        return;
    }
    planInto(entry, target);
}

void DirectoryMoveTask::planInto(const std::string& source, const std::string& target)
{
    // Both are folders. The listing tells what each source entry is; one
    // look at each target entry tells whether it is there and a folder (a
    // link counts as no folder, and is replaced). The plan of a large tree
    // is made on the UI thread.
    const auto entries = fs::listDirectory(source);
    if (!entries) return;
    for (const auto& child : *entries) {
        std::string to = fs::resolve(target, child.name);
        std::error_code ec;
        const auto there = std::filesystem::symlink_status(to, ec).type();
        if (child.isDirectory && there == std::filesystem::file_type::directory) {
            planInto(child.path, to);
        } else {
            // Missing in the target, or a file on one side: moved, replacing
            // what stands there.
            _stack.emplace_back(child.path, std::move(to));
        }
    }
}

void DirectoryMoveTask::run()
{
    if (!isRunnable()) return;
    Task::run();
    if (_state != STATE_RUN) return;
    _stackLen = _stack.size();
    _processStack();
}

void DirectoryMoveTask::_processStack()
{
    while (true) {
        const auto life = lifeline();
        dispatchEventWith(EVENT_UPDATE, false, MoveProgress{_stackLen - _stack.size(), _stackLen});
        if (!life.alive() || _state != STATE_RUN) return;
        if (_stack.empty()) {
            dispatchEventWith(EVENT_COMPLETE);
            return;
        }
        _currentMove = std::move(_stack.front());
        _stack.pop_front();
        if (!fs::exists(_currentMove->first)) {
            _currentMove.reset();
            continue;
        }
        fs::MoveOptions options;
        options.overwrite = true;
        _step.start(std::make_shared<fs::MoveOperation>(_currentMove->first, _currentMove->second, options), *this,
                    [this] { _onFileComplete(); },
                    [this](const fs::Error& error) {
                        // The source gone and its target there: the move was
                        // done by the one a stop cancelled after it had started.
                        if (error.number == ENOENT && _currentMove && !fs::exists(_currentMove->first)
                            && fs::exists(_currentMove->second)) {
                            _onFileComplete();
                        } else {
                            _onFileError();
                        }
                    });
        return;
    }
}

void DirectoryMoveTask::_onFileComplete()
{
    _detachListeners();
    _currentMove.reset();
    _processStack();
}

void DirectoryMoveTask::_onFileError()
{
    _detachListeners();
    _currentMove.reset();
    dispatchEventWith(EVENT_ERROR);
}

void DirectoryMoveTask::_detachListeners()
{
    _step.cancel();
}

void DirectoryMoveTask::stop()
{
    if (!isStopable()) return;
    _detachListeners();
    if (_currentMove) _stack.push_front(std::move(*_currentMove));
    _currentMove.reset();
    Task::stop();
}

void DirectoryMoveTask::kill()
{
    if (!isKillable()) return;
    _stack.clear();
    _detachListeners();
    _currentMove.reset();
    _target.clear();
    Task::kill();
}

} // namespace task::kol
