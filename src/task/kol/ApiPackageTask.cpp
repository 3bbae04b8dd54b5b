/*
 * Requests the packages of one market and language and has ApiReplyReader check and read the
 * reply. The constructor stores both codes, since _initialize needs them for the query and for
 * looking up installed packages.
 */
#include "task/kol/ApiPackageTask.h"

#include "task/kol/ApiReplyReader.h"
#include "task/kol/InstalledPackages.h"

#include <stdexcept>

namespace task::kol {

ApiPackageTask::ApiPackageTask(model::base::Text market, model::base::Text language)
{
    // Checked before the moves below dereference both values.
    if (!market || !language)
        throw std::invalid_argument("ApiPackageTask cannot be performed without given market/language or installed build");
    _market = std::move(*market);
    _language = std::move(*language);
}

void ApiPackageTask::_initialize()
{
    ApiCommonTask::_initialize();
    addQuery("method", "delta-update");
    addQuery("market", _market);
    addQuery("language", _language);
    // Without a matching installation the variable is left out altogether.
    if (auto installed = installedPackages(_market, _language)) addQuery("packages-installed[]", *installed);
}

bool ApiPackageTask::_validateResponse(const platform::Value& data)
{
    return ApiCommonTask::_validateResponse(data) && ApiReplyReader::isPackageReply(data);
}

std::any ApiPackageTask::_parseResponseData(const platform::Value& data)
{
    return ApiReplyReader::readPackages(data);
}

} // namespace task::kol
