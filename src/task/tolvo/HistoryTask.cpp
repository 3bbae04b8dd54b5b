#include "task/tolvo/HistoryTask.h"

#include "app/tolvo/Tolvo.h"

#include <cmath>
#include <limits>

namespace task::tolvo {

HistoryTask::HistoryTask(double limit)
{
    _account = true;
    // False for NaN, zero, negative numbers and fractions below 1.
    if (limit >= 1) {
        constexpr double most = std::numeric_limits<std::uint32_t>::max();
        _limit = limit >= most ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(std::trunc(limit));
    }
}

bool HistoryTask::isAvailable() const
{
    return _tolvo->token() && _tolvo->token()->valid() && _tolvo->user();
}

cipher::CryptedRequestData HistoryTask::_createRequestData()
{
    return _envelope("/account/booking-history/", platform::Value{{"limit", _limit}});
}

bool HistoryTask::_parseResponse(const platform::Value& response)
{
    const auto& entries = platform::member(response, "entries");
    if (!entries.is_array()) return false;
    _data["entries"] = entries;
    return true;
}

} // namespace task::tolvo
