#pragma once

#include "platform/core/Value.h"
#include "support/http/HttpServer.h"
#include "support/loyalty/LoyaltyService.h"

#include <deque>
#include <string>

namespace testsupport::loyalty {

// Replies the loyalty client's tests need beyond the service's faults: a
// reply of any shape for the next requests, as the envelope allows, with the
// protected part in the clear (a "c" object). Every other request goes to
// the service, which carries it out as usual. Kept apart from the service so
// that the service stays as it was built.
class ScriptedReplies {
public:
    // Answers POST requests to `path` on the server: a scripted reply when
    // one is due, else the service's own answer. Both must outlive the route.
    void mount(http::HttpServer& server, LoyaltyService& service, const std::string& path = LoyaltyService::PATH);

    // After `passThrough` more requests have gone to the service, the next
    // request is answered with {"rs": {}, "c": protectedReply}; replies
    // queue in order.
    void reply(platform::Value protectedReply, int passThrough = 0);
    std::size_t pending() const { return _replies.size(); }

private:
    struct Scripted {
        platform::Value protectedReply;
        int passThrough = 0;
    };
    std::deque<Scripted> _replies;
};

} // namespace testsupport::loyalty
