/*
 * Adds the market query to the common request and leaves the reply to ApiReplyReader, whose shape
 * check has to pass before the markets are read.
 */
#include "task/kol/ApiMarketTask.h"

#include "task/kol/ApiReplyReader.h"

namespace task::kol {

void ApiMarketTask::_initialize()
{
    ApiCommonTask::_initialize();
    addQuery("method", "delta-update");
}

bool ApiMarketTask::_validateResponse(const platform::Value& data)
{
    return ApiCommonTask::_validateResponse(data) && ApiReplyReader::isMarketReply(data);
}

std::any ApiMarketTask::_parseResponseData(const platform::Value& data)
{
    return ApiReplyReader::readMarkets(data);
}

} // namespace task::kol
