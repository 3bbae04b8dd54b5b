/*
 * Logs a user in with a name and password and turns the reply into a token record. The request
 * side builds an envelope and adds facts about the device to its public part; the reply side
 * checks three members and stores them together under "token" in the task's data. The loyalty
 * state itself is left alone here.
 */
#include "task/tolvo/LoginTask.h"

#include "app/tolvo/Tolvo.h"
#include "application/core/Application.h"
#include "application/device/Device.h"

#include <cmath>
#include <utility>

namespace task::tolvo {

LoginTask::LoginTask(std::string user, std::string password) : _user(std::move(user)), _password(std::move(password))
{
}

bool LoginTask::isAvailable() const
{
    return !(_tolvo->token() && _tolvo->token()->valid()) && !_tolvo->user();
}

cipher::CryptedRequestData LoginTask::_createRequestData()
{
    auto envelope = _envelope("/login/", platform::Value{{"user", _user}, {"password", _password}});
    auto& vars = envelope.publicVars;
    const auto* application = application::core::Application::instance();
    const auto* device = application ? application->device() : nullptr;
    vars["device-type"] = device ? device->type : std::string();
    vars["device-family"] = device ? device->family : std::string();
    // A density that is no positive number gives no size: NaN is not JSON.
    const double dpi = device ? device->dpi() : std::nan("");
    if (std::isfinite(dpi) && dpi > 0) {
        // Pixels divided by dots per inch give inches, and hypot gives the diagonal: 1536 by 2048
        // pixels at 256 dpi are 6 by 8 inches, so 10.
        vars["screen-size"] = std::hypot(device->resolutionX / dpi, device->resolutionY / dpi);
        vars["screen-dpi"] = dpi;
    } else {
        vars["screen-size"] = nullptr;
        vars["screen-dpi"] = nullptr;
    }
    vars["system-language"] = device ? device->systemLanguage : std::string();
    return envelope;
}

bool LoginTask::_parseResponse(const platform::Value& response)
{
    const auto& device = platform::member(response, "device-key");
    const auto& key = platform::member(response, "encryption-key");
    const auto& user = platform::member(response, "user-id");
    // All three are checked before the data is touched, so a refused reply leaves no partial token
    // behind.
    if (!isNonEmptyText(device) || !isNonEmptyText(key) || !isNonEmptyText(user)) return false;
    _data["token"] = platform::Value{{"deviceNumber", device}, {"personalKey", key}, {"userId", user}};
    return true;
}

} // namespace task::tolvo
