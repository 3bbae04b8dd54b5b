#pragma once

#include "task/kol/ApiCommonTask.h"

namespace task::kol {

// Asks for the markets with their languages ("method" "delta-update"
// without a market). "complete" carries a MarketList.
class ApiMarketTask final : public ApiCommonTask {
public:
    ApiMarketTask() = default;

protected:
    void _initialize() override;
    bool _validateResponse(const platform::Value& data) override;
    std::any _parseResponseData(const platform::Value& data) override;
};

} // namespace task::kol
