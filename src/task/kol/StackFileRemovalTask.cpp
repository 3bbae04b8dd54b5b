/*
 * Deletes a list of paths one after another, front to back. _processStack() reports progress,
 * takes the next entry and hands it to the file step, whose outcome handler either re-enters the
 * loop or ends the run with an error. An entry in work is held in _currentItem, outside the queue,
 * so stopping or failing has to put it back.
 */
#include "task/kol/StackFileRemovalTask.h"

#include "platform/file/FileOperation.h"
#include "platform/file/FileSystem.h"

#include <cerrno>

namespace task::kol {

namespace fs = platform::file;

StackFileRemovalTask::StackFileRemovalTask(std::optional<std::vector<std::string>> files)
{
    _autokill = false;
    if (files) _files.assign(std::make_move_iterator(files->begin()), std::make_move_iterator(files->end()));
}

StackFileRemovalTask::~StackFileRemovalTask()
{
    _detachListeners();
}

void StackFileRemovalTask::run()
{
    if (!isRunnable()) return;
    Task::run();
    if (_state != STATE_RUN) return;
    // Counted per run: a stop during the third of five deletions leaves three entries, so the next
    // run starts at 0 of 3.
    _stackLen = _files.size();
    _processStack();
}

void StackFileRemovalTask::_processStack()
{
    // Missing entries are skipped in this loop, so that a long list of them
    // costs no stack.
    while (true) {
        // A listener of the update may stop, kill or destroy this task, so liveness is tested
        // before any member is read again.
        const auto life = lifeline();
        dispatchEventWith(EVENT_UPDATE, false, RemovalProgress{_stackLen - _files.size(), _stackLen});
        if (!life.alive() || _state != STATE_RUN) return;
        if (_files.empty()) {
            dispatchEventWith(EVENT_COMPLETE);
            return;
        }
        _currentItem = std::move(_files.front());
        _files.pop_front();
        // A skipped entry has left the queue already and counts as removed in the next update.
        if (!fs::exists(*_currentItem)) {
            _currentItem.reset();
            continue;
        }
        _step.start(std::make_shared<fs::DeleteOperation>(*_currentItem, fs::isDirectory(*_currentItem)), *this,
                    [this] { _onFileComplete(); },
                    [this](const fs::Error& error) {
                        // Gone already (a delete cancelled by a stop may still
                        // have finished on its worker): what was wanted.
                        if (error.number == ENOENT) {
                            _onFileComplete();
                        } else {
                            _onFileError();
                        }
                    });
        return;
    }
}

void StackFileRemovalTask::_onFileComplete()
{
    _detachListeners();
    _currentItem.reset();
    _processStack();
}

void StackFileRemovalTask::_onFileError()
{
    _detachListeners();
    // Undone, like every entry after it: a later run tries it first.
    if (_currentItem) _files.push_front(std::move(*_currentItem));
    _currentItem.reset();
    dispatchEventWith(EVENT_ERROR);
}

void StackFileRemovalTask::_detachListeners()
{
    _step.cancel();
}

void StackFileRemovalTask::stop()
{
    if (!isStopable()) return;
    _detachListeners();
    if (_currentItem) _files.push_front(std::move(*_currentItem));
    _currentItem.reset();
    Task::stop();
}

void StackFileRemovalTask::kill()
{
    // Unlike stop(), nothing is put back: the remaining entries are dropped.
    if (!isKillable()) return;
    _files.clear();
    _detachListeners();
    _currentItem.reset();
    Task::kill();
}

} // namespace task::kol
