#include "task/tolvo/AuthTask.h"

#include "app/tolvo/Tolvo.h"

namespace task::tolvo {

AuthTask::AuthTask()
{
    _account = true;
}

bool AuthTask::isAvailable() const
{
    return _tolvo->token() && _tolvo->token()->valid() && !_tolvo->user();
}

cipher::CryptedRequestData AuthTask::_createRequestData()
{
    return _envelope("/account/information/");
}

bool AuthTask::_parseResponse(const platform::Value& response)
{
    if (!response.is_object()) return false;
    const auto& last = platform::member(response, "last-name");
    if (!response.contains("first-name") || !response.contains("company") || !response.contains("account-balance") ||
        !last.is_string() || last.get_ref<const std::string&>().empty()) {
        return false;
    }
    platform::Value account = {
        {"title", platform::member(response, "title")},
        {"nameFirst", response["first-name"]},
        {"nameLast", last},
        {"company", response["company"]},
        {"tolvoBalance", app::tolvo::Tolvo::toPoints(response["account-balance"])},
    };
    if (response.contains("information")) account["tolvoInformation"] = response["information"];
    _data["account"] = std::move(account);
    return true;
}

} // namespace task::tolvo
