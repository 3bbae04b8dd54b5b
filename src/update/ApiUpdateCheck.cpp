/*
 * Carries one update request at a time from the question to its answer. A checker first calls
 * mayAsk(), which answers "no-update" itself when it refuses, and then hands its request to ask().
 * The _checking flag links the two: it is set before the request runs and cleared before the
 * outcome is passed on.
 */
#include "update/ApiUpdateCheck.h"

#include "quenlo/errors/ErrorConstants.h"
#include "task/kol/ApiCommonTask.h"

namespace update {

using application::task::Task;

ApiUpdateCheck::ApiUpdateCheck(std::string reminderKey, bool ignoreRemindIntervals)
    : _gate(std::move(reminderKey), ignoreRemindIntervals)
{
}

bool ApiUpdateCheck::mayAsk()
{
    if (!_checking && _gate.isOpen()) return true;
    answerNoUpdate();
    return false;
}

void ApiUpdateCheck::answerNoUpdate()
{
    dispatchEventWith(NO_UPDATE);
}

void ApiUpdateCheck::ask(std::shared_ptr<task::kol::ApiCommonTask> request,
                         std::function<void(const std::any&)> onResult)
{
    // Set before run(), because a request that ends inside run() clears it again. Set afterwards,
    // it would stay true and mayAsk() would refuse the checks that follow.
    _checking = true;
    communicationError = false;
    if (_task) _task->kill();
    _task = std::move(request);
    _task->addEventListener(Task::EVENT_COMPLETE, platform::makeListener(platform::guarded(
                                                      *this, [this, onResult = std::move(onResult)](platform::Event& e) {
                                                          // Cleared before the result goes out, so that
                                                          // whoever receives it can start another check at
                                                          // once.
                                                          _checking = false;
                                                          onResult(e.data());
                                                      })));
    _task->addEventListener(Task::EVENT_ERROR, platform::makeListener(platform::guarded(*this, [this](platform::Event& e) {
                                const auto* code = e.dataAs<std::string>();
                                // The pointer is null when the event carries no text; such a
                                // failure still counts as "no-update", without the communication
                                // flag.
                                if (code && *code == quenlo::errors::ErrorConstants::NET_COMMUNICATION)
                                    communicationError = true;
                                _checking = false;
                                answerNoUpdate();
                            })));
    // Keeps the request alive through run(), since a listener may dispose this checker or ask
    // again and so drop _task.
    auto running = _task;
    running->run();
}

void ApiUpdateCheck::dispose()
{
    if (isDisposed()) return;
    // The request is killed before the base class is disposed, so no late reply reaches a disposed
    // checker.
    if (_task) _task->kill();
    _task.reset();
    _checking = false;
    UpdateImplementation::dispose();
}

} // namespace update
