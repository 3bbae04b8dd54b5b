#pragma once

#include "application/update/UpdateImplementation.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"

#include <any>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace application::update {

// Asks its checkers one after another whether an update is on offer. A
// checker's offer pauses the chain: the chain sends "has-update" with the
// checker and its offer, and goes on to the next checker at resume(). After
// the last checker the chain is idle again and sends "complete"; a new check
// starts again from the first checker.
class Updater final : public platform::EventDispatcher {
public:
    static constexpr const char* HAS_UPDATE = UpdateImplementation::HAS_UPDATE;
    static constexpr const char* NO_UPDATE = UpdateImplementation::NO_UPDATE;
    static constexpr const char* EVENT_COMPLETE = "complete";

    static constexpr const char* STATE_IDLE = "idle";
    static constexpr const char* STATE_BUSY = "busy";
    // Waiting for resume() after an offer; the same text as busy.
    static constexpr const char* STATE_WAITING = "busy";

    // The data of the chain's "has-update".
    struct Found {
        std::shared_ptr<UpdateImplementation> updater;
        // The data of the checker's own "has-update".
        std::any data;
    };

    const std::string& state() const { return _state; }
    // Whether the chain waits for resume() after an offer.
    bool isWaiting() const { return _waiting; }

    void add(const std::shared_ptr<UpdateImplementation>& checker);
    bool hasCommunicationErrors() const;

    // Only when idle: "complete" at once without checkers, else asks the first.
    void check();
    // Only while waiting after an offer: asks the checker after the one that
    // offered, or completes. A resume while a checker is still at work does
    // nothing, though the state's text is "busy" then too.
    void resume();

    // Disposes every checker and drops every listener; the chain is not used again.
    void dispose() override;

private:
    void ask(std::size_t index);
    void answered(std::size_t index, bool offer, const platform::Event& event);

    std::string _state = STATE_IDLE;
    bool _waiting = false;
    std::vector<std::shared_ptr<UpdateImplementation>> _updates;
    std::size_t _active = 0;
    platform::Subscriptions _subscriptions;
};

} // namespace application::update
