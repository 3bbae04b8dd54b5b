/*
 * Checks one-shot listeners registered through Subscriptions.listenOnce against an
 * EventDispatcher. A table of cases ends the subscription by firing, by unlisten, or by disposing
 * or destroying its owner, then looks at both sides: the source must hold no listener and the
 * subscriptions must be empty. Two further tests re-enter the dispatcher from a listener and tear
 * down source and owner from within the callback.
 */
#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// An object that listens to others through its Subscriptions, cleared in dispose().
class Owner : public Disposable {
public:
    void dispose() override
    {
        subscriptions.clear();
        Disposable::dispose();
    }
    Subscriptions subscriptions;
};

} // namespace

TEST(SubscriptionsOnce, RunsAtTheFirstEventOnlyUnlessRemovedOrItsOwnerWentFirst)
{
    enum class Before { Nothing, Unlisten, OwnerDisposed, OwnerDestroyed };
    struct Case {
        const char* name;
        Before before;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"fires once", Before::Nothing, {"first"}},
        {"removed before it fires", Before::Unlisten, {}},
        {"owner disposed before the event", Before::OwnerDisposed, {}},
        {"owner destroyed before the event", Before::OwnerDestroyed, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventDispatcher source;
        // Held in an optional so that reset() can destroy the owner while the source lives on and
        // still dispatches.
        std::optional<Owner> owner;
        owner.emplace();
        std::vector<std::string> heard;
        Listener handle = owner->subscriptions.listenOnce(source, "done", [&](Event& e) {
            // A payload of another type gives a null pointer; recording "?" makes that a readable
            // mismatch.
            const auto* text = e.dataAs<std::string>();
            heard.push_back(text ? *text : "?");
        });
        EXPECT_TRUE(source.hasEventListener("done"));
        switch (c.before) {
        case Before::Nothing: break;
        case Before::Unlisten: owner->subscriptions.unlisten(source, "done", handle); break;
        case Before::OwnerDisposed: owner->dispose(); break;
        case Before::OwnerDestroyed: owner.reset(); break;
        }
        source.dispatchEventWith("done", false, std::string("first"));
        source.dispatchEventWith("done", false, std::string("second"));
        EXPECT_EQ(heard, c.heard);
        // Whatever happened, the source holds nothing of it any more.
        EXPECT_FALSE(source.hasEventListener("done"));
        if (owner) {
            EXPECT_TRUE(owner->subscriptions.empty());
        }
    }
}

TEST(SubscriptionsOnce, ADispatchFromInsideAnotherDoesNotRunItTwice)
{
    // The outer dispatch began with the one-shot listener in its list; a
    // nested one reaches it first, and the outer one must not run it again.
    EventDispatcher source;
    Subscriptions subscriptions;
    int nesting = 0, heard = 0;
    // Added before the one-shot listener so that it runs first. The counter lets just the first
    // call dispatch again; without it the recursion would not end. The outer dispatch enters here,
    // the nested one runs the one-shot listener, and the outer one then comes to it a second time.
    source.addEventListener("done", makeListener([&](Event&) {
        if (nesting++ == 0) source.dispatchEventWith("done");
    }));
    subscriptions.listenOnce(source, "done", [&](Event&) {
        ++heard;
        // From inside its own run: not reached again either.
        source.dispatchEventWith("done");
    });
    source.dispatchEventWith("done");
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(subscriptions.empty());
}

TEST(SubscriptionsOnce, TheListenerMayDisposeTheSourceAndItsOwner)
{
    auto source = std::make_shared<EventDispatcher>();
    auto owner = std::make_shared<Owner>();
    int heard = 0;
    owner->subscriptions.listenOnce(*source, "done", [&](Event&) {
        ++heard;
        // Clearing the subscriptions drops this very listener while it runs, yet the next lines
        // still read its captures, so the callable must stay alive until it returns.
        owner->dispose();
        owner.reset();
        source->dispose();
        source.reset();
    });
    // Taken before the dispatch, because the listener empties the shared pointer. Expiry shows
    // that nothing kept the source alive afterwards.
    std::weak_ptr<EventDispatcher> watch = source;
    source->dispatchEventWith("done");
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(watch.expired());
}
