#pragma once

#include "model/base/ModelTypes.h"
#include "task/kol/ApiCommonTask.h"

namespace task::kol {

// Asks for the package offer of one market and language. When the installed
// catalogue is valid and of the same market and language, its package
// hashes go along as "packages-installed[]". "complete" carries a
// PackageOffer.
class ApiPackageTask final : public ApiCommonTask {
public:
    // std::invalid_argument "ApiPackageTask cannot be performed without
    // given market/language or installed build" when either is missing.
    ApiPackageTask(model::base::Text market, model::base::Text language);

    const std::string& market() const { return _market; }
    const std::string& language() const { return _language; }

protected:
    void _initialize() override;
    bool _validateResponse(const platform::Value& data) override;
    std::any _parseResponseData(const platform::Value& data) override;

private:
    std::string _market;
    std::string _language;
};

} // namespace task::kol
