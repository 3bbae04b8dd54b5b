/*
 * Puts a finished loader task back to idle, without its old results, and runs it again.
 */
#include "task/tolvo/LoaderTask.h"

namespace task::tolvo {

LoaderTask::LoaderTask()
{
    _autokill = false;
}

void LoaderTask::retry()
{
    if (!isRetryable()) return;
    _state = STATE_IDLE;
    _data = platform::Value::object();
    _completeIntent.reset();
    _errorFn = nullptr;
    _resetForRetry();
    run();
}

} // namespace task::tolvo
