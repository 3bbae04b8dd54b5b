#pragma once

#include "task/tolvo/InterfaceTask.h"

namespace task::tolvo {

// "/release/device/" under the personal key. Available with a user; any reply
// with "response" is accepted.
class LogoutTask final : public InterfaceTask {
public:
    LogoutTask();

    bool isAvailable() const override;

protected:
    cipher::CryptedRequestData _createRequestData() override;
    bool _parseResponse(const platform::Value& response) override;
};

} // namespace task::tolvo
