/*
 * Asks the server whether the stored token still holds. The answer lies in success or failure
 * alone: nothing is read from the reply, and the token is neither changed nor deleted here.
 */
#include "task/tolvo/TokenVerifyTask.h"

#include "app/tolvo/Tolvo.h"
#include "platform/crypto/Digest.h"

namespace task::tolvo {

TokenVerifyTask::TokenVerifyTask()
{
    // StartupTask copies this button text when the request fails.
    _errorButtonText = _tolvo->resources()->getTranslation("button-label-proceed");
}

bool TokenVerifyTask::isAvailable() const
{
    return _tolvo->token() && _tolvo->token()->valid();
}

cipher::CryptedRequestData TokenVerifyTask::_createRequestData()
{
    const auto& token = _tolvo->token();
    platform::Value parameters = platform::Value::object();
    // Checked again although isAvailable() asks the same, because the request may be built without
    // that call; the parameters then stay empty and the key is cleared below.
    if (token && token->valid()) {
        parameters["device-key"] = token->deviceNumber.value_or(std::string());
        parameters["encryption-key"] = platform::crypto::sha1Hex(token->personalKey.value_or(std::string()));
        parameters["user-id"] = token->userId.value_or(std::string());
    }
    auto envelope = _envelope("/login/verification/", parameters);
    // Without a valid token there is nothing to verify: nothing is sent.
    if (!token || !token->valid()) envelope.key.clear();
    return envelope;
}

bool TokenVerifyTask::_parseResponse(const platform::Value&)
{
    return true;
}

} // namespace task::tolvo
