#pragma once

#include "task/tolvo/InterfaceTask.h"

#include <cstdint>

namespace task::tolvo {

// "/account/booking-history/" under the personal key, for the last `limit`
// entries. Available with a valid token and a user. Result: data "entries",
// the list as it came.
class HistoryTask final : public InterfaceTask {
public:
    static constexpr std::uint32_t DEFAULT_LIMIT = 40;

    // A limit of at least 1 after cutting the fraction replaces the default;
    // zero, a negative number or no number keeps 40.
    explicit HistoryTask(double limit = DEFAULT_LIMIT);

    std::uint32_t limit() const { return _limit; }

    bool isAvailable() const override;

protected:
    cipher::CryptedRequestData _createRequestData() override;
    bool _parseResponse(const platform::Value& response) override;

private:
    std::uint32_t _limit = DEFAULT_LIMIT;
};

} // namespace task::tolvo
