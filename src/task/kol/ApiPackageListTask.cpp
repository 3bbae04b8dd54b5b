/*
 * Requests the file operations for a selection of packages and reads them against the local build
 * directory. The constructor stores the arguments, _initialize puts them into the query and fixes
 * _isUpdate, and validation later applies the stricter or looser check according to that flag.
 */
#include "task/kol/ApiPackageListTask.h"

#include "app/KolApp.h"
#include "task/kol/ApiReplyReader.h"
#include "task/kol/InstalledPackages.h"

#include <stdexcept>

namespace task::kol {

ApiPackageListTask::ApiPackageListTask(model::base::Text market, model::base::Text language,
                                       std::optional<std::vector<std::string>> packagesSelected)
{
    // Has to throw for a missing argument, because the lines below dereference all three optionals
    // unchecked.
    checkInstallationArguments(market, language, packagesSelected);
    _market = std::move(*market);
    _language = std::move(*language);
    _packagesSelected = std::move(*packagesSelected);
}

void ApiPackageListTask::_initialize()
{
    ApiCommonTask::_initialize();
    addQuery("method", "delta-update");
    addQuery("market", _market);
    addQuery("language", _language);
    addQuery("packages-selected[]", _packagesSelected);
    // Whether this is an update is decided with the query, so the reply is
    // judged by what was sent.
    auto installed = installedPackages(_market, _language);
    _isUpdate = installed.has_value();
    if (installed) addQuery("packages-installed[]", *installed);
}

bool ApiPackageListTask::_validateResponse(const platform::Value& data)
{
    return ApiCommonTask::_validateResponse(data) && ApiReplyReader::isFileOperationReply(data, _isUpdate);
}

std::any ApiPackageListTask::_parseResponseData(const platform::Value& data)
{
    auto* kol = app::KolApp::instance();
    // Every path in the reply is resolved against this directory; without one the call ends as
    // "net-unexpected-data".
    if (!kol || kol->directoryBuild().empty()) throw ReplyError("No build directory");
    return ApiReplyReader::readFileOperations(data, kol->directoryBuild());
}

} // namespace task::kol
