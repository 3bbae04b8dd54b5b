#include "task/kol/DirectoryMoveTask.h"

#include "platform/file/FileOperation.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"

#include <cerrno>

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
    if (!fs::exists(target)) {
        _stack.emplace_back(entry, target);
        return;
    }
    if (!fs::isDirectory(entry) || !fs::isDirectory(target)) {
        _stack.emplace_back(entry, target);
        return;
    }
    const auto listing = fs::listDirectory(entry);
    if (!listing) return;
    for (const auto& child : *listing) _analyzeRecursion(child.path, fs::resolve(target, child.name));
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
        _operation = std::make_shared<fs::MoveOperation>(_currentMove->first, _currentMove->second, options);
        _subscriptions.listen(*_operation, fs::FileOperation::EVENT_COMPLETE,
                              platform::guarded(*this, [this](platform::Event&) { _onFileComplete(); }));
        _subscriptions.listen(*_operation, fs::FileOperation::EVENT_ERROR,
                              platform::guarded(*this, [this](platform::Event& e) {
                                  // The source gone and its target there: the move was
                                  // done by the one a stop cancelled after it had started.
                                  const auto* error = e.dataAs<fs::Error>();
                                  if (error && error->number == ENOENT && _currentMove && !fs::exists(_currentMove->first)
                                      && fs::exists(_currentMove->second)) {
                                      _onFileComplete();
                                  } else {
                                      _onFileError();
                                  }
                              }));
        _operation->start();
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
    _subscriptions.clear();
    if (!_operation) return;
    auto operation = std::move(_operation);
    operation->dispose();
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
