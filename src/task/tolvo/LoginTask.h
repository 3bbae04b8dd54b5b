#pragma once

#include "task/tolvo/InterfaceTask.h"

#include <string>

namespace task::tolvo {

// "/login/" under the configured key: the user name and password, with the
// device facts in the clear. Available without a valid token and without a
// user. Result: data "token", an object of "deviceNumber", "personalKey" and
// "userId" (the reply's "device-key", "encryption-key" and "user-id", each a
// non-empty text). The password is only ever in the enciphered part.
class LoginTask final : public InterfaceTask {
public:
    LoginTask(std::string user, std::string password);

    bool isAvailable() const override;

protected:
    cipher::CryptedRequestData _createRequestData() override;
    bool _parseResponse(const platform::Value& response) override;

private:
    std::string _user;
    std::string _password;
};

} // namespace task::tolvo
