#pragma once

#include "model/base/ModelTypes.h"
#include "task/kol/ApiCommonTask.h"

namespace task::kol {

// Asks for the file operations that install the chosen package hashes
// ("packages-selected[]") over what is installed ("packages-installed[]",
// only for an update of the installed catalogue's market and language).
// "complete" carries FileOperations, whose every path stays inside its
// folder and whose every download comes from an https URL.
class ApiPackageListTask final : public ApiCommonTask {
public:
    // std::invalid_argument "Parameter market and language cannot be null"
    // or "Parameter packagesSelected cannot be empty".
    ApiPackageListTask(model::base::Text market, model::base::Text language,
                       std::optional<std::vector<std::string>> packagesSelected);

    // The request is an update of the installed catalogue.
    bool isUpdate() const { return _isUpdate; }

protected:
    void _initialize() override;
    bool _validateResponse(const platform::Value& data) override;
    std::any _parseResponseData(const platform::Value& data) override;

private:
    std::string _market;
    std::string _language;
    std::vector<std::string> _packagesSelected;
    bool _isUpdate = false;
};

} // namespace task::kol
