#pragma once

#include "task/tolvo/InterfaceTask.h"

namespace task::tolvo {

// "/account/information/" under the personal key. Available with a valid
// token and no user. Result: data "account", the account object of
// "title" (or null), "nameFirst", "nameLast", "company", "tolvoBalance"
// (points) and, when the reply has one, "tolvoInformation".
class AuthTask final : public InterfaceTask {
public:
    AuthTask();

    bool isAvailable() const override;

protected:
    cipher::CryptedRequestData _createRequestData() override;
    bool _parseResponse(const platform::Value& response) override;
};

} // namespace task::tolvo
