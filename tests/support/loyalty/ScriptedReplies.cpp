/*
 * Puts a queue of scripted answers in front of the service on one POST route, with the front entry
 * alone deciding who answers.
 */
#include "support/loyalty/ScriptedReplies.h"

#include <utility>

namespace testsupport::loyalty {

void ScriptedReplies::mount(http::HttpServer& server, LoyaltyService& service, const std::string& path)
{
    server.route("POST", path, [this, &service](const http::RecordedRequest& request) {
        if (!_replies.empty()) {
            auto& next = _replies.front();
            // Passes count from when an entry reaches the front: two entries with passThrough 1
            // give service, first, service, second.
            if (next.passThrough == 0) {
                // The body takes the reply out before pop_front() destroys the entry that next
                // refers to.
                platform::Value body = {{"rs", platform::Value::object()}, {"c", std::move(next.protectedReply)}};
                _replies.pop_front();
                return http::Reply::json(platform::toJson(body));
            }
            --next.passThrough;
        }
        return service.answer(request);
    });
}

void ScriptedReplies::reply(platform::Value protectedReply, int passThrough)
{
    _replies.push_back({std::move(protectedReply), passThrough});
}

} // namespace testsupport::loyalty
