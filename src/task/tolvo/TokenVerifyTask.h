#pragma once

#include "task/tolvo/InterfaceTask.h"

namespace task::tolvo {

// "/login/verification/" under the configured key: the stored token's device
// number, the SHA-1 digest of its personal key (never the key) and its user
// id, in the enciphered part only. Available with a valid token; any reply
// with "response" is accepted.
class TokenVerifyTask final : public InterfaceTask {
public:
    TokenVerifyTask();

    bool isAvailable() const override;

protected:
    cipher::CryptedRequestData _createRequestData() override;
    bool _parseResponse(const platform::Value& response) override;
};

} // namespace task::tolvo
