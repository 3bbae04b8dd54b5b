/*
 * Asks the server to release this device for the current user, sending no parameters and taking
 * nothing from the reply.
 */
#include "task/tolvo/LogoutTask.h"

#include "app/tolvo/Tolvo.h"

namespace task::tolvo {

LogoutTask::LogoutTask()
{
    _account = true;
}

bool LogoutTask::isAvailable() const
{
    return _tolvo->user() != nullptr;
}

cipher::CryptedRequestData LogoutTask::_createRequestData()
{
    return _envelope("/release/device/");
}

bool LogoutTask::_parseResponse(const platform::Value&)
{
    return true;
}

} // namespace task::tolvo
