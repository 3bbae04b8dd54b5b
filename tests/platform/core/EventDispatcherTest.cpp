/*
 * Pins down what a dispatch does when listeners change things under way. It goes through the
 * listeners attached when it began, in attach order, then climbs the bubbleParent() chain if the
 * event bubbles. Listeners added meanwhile wait, removed ones still run, and an exception ends the
 * dispatch. Subscriptions are stricter: clearing them also silences listeners that the running
 * dispatch has yet to reach. The ownership tests drop objects from inside an event, so those
 * objects are held by shared_ptr.
 */
#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct Node : EventDispatcher {
    // Does not own the parent; whoever destroys the parent first has to clear this.
    Node* parent = nullptr;
    EventDispatcher* bubbleParent() const override { return parent; }
};

} // namespace

TEST(EventDispatcher, CallsListenersInAttachOrderWithPayloadAndTarget)
{
    auto d = std::make_shared<EventDispatcher>();
    std::vector<std::string> calls;
    auto a = makeListener([&](Event& e) {
        calls.push_back("a:" + *e.dataAs<std::string>());
        EXPECT_EQ(e.target(), d.get());
        EXPECT_EQ(e.currentTarget(), d.get());
    });
    auto b = makeListener([&](Event&) { calls.push_back("b"); });
    d->addEventListener("complete", a);
    d->addEventListener("complete", b);
    // A repeated handle keeps its first place, hence a before b.
    d->addEventListener("complete", a); // kept once
    d->dispatchEventWith("complete", false, std::string("x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:x", "b"}));
}

TEST(EventDispatcher, ListenerRemovedDuringDispatchStillReceivesIt)
{
    auto d = std::make_shared<EventDispatcher>();
    std::vector<std::string> calls;
    Listener second = makeListener([&](Event&) { calls.push_back("second"); });
    Listener first = makeListener([&](Event&) {
        calls.push_back("first");
        // Empties the list while second is still waiting; the running dispatch must go on with the
        // listeners it began with.
        d->removeEventListeners(); // as a task killing itself on completion
    });
    d->addEventListener("complete", first);
    d->addEventListener("complete", second);
    d->dispatchEventWith("complete");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(d->hasEventListener("complete"));
    calls.clear();
    d->dispatchEventWith("complete");
    EXPECT_TRUE(calls.empty());
}

TEST(EventDispatcher, ListenerAddedDuringDispatchWaitsForTheNextOne)
{
    auto d = std::make_shared<EventDispatcher>();
    int late = 0;
    Listener lateL = makeListener([&](Event&) { ++late; });
    // Runs in both dispatches. The first attaches lateL too late for it to be called; the second
    // finds it attached, so late ends at 1.
    Listener adder = makeListener([&](Event&) { d->addEventListener("tick", lateL); });
    d->addEventListener("tick", adder);
    d->dispatchEventWith("tick");
    EXPECT_EQ(late, 0);
    d->dispatchEventWith("tick");
    EXPECT_EQ(late, 1);
}

TEST(EventDispatcher, RemoveOneTypeOrAllAndHasListener)
{
    EventDispatcher d;
    auto l = makeListener([](Event&) {});
    d.addEventListener("a", l);
    d.addEventListener("b", l);
    EXPECT_TRUE(d.hasEventListener("a"));
    d.removeEventListener("a", l);
    EXPECT_FALSE(d.hasEventListener("a"));
    EXPECT_TRUE(d.hasEventListener("b"));
    // Listeners are matched by handle, not by what they do, so the caller has to keep the handle
    // to remove one.
    d.removeEventListener("b", makeListener([](Event&) {})); // another handle: no effect
    EXPECT_TRUE(d.hasEventListener("b"));
    d.removeEventListeners("b");
    EXPECT_FALSE(d.hasEventListener("b"));
}

TEST(EventDispatcher, ExceptionInListenerReachesTheDispatcher)
{
    auto d = std::make_shared<EventDispatcher>();
    int after = 0;
    d->addEventListener("x", makeListener([](Event&) { throw std::runtime_error("boom"); }));
    d->addEventListener("x", makeListener([&](Event&) { ++after; }));
    EXPECT_THROW(d->dispatchEventWith("x"), std::runtime_error);
    // The counting listener comes after the throwing one and is not reached.
    EXPECT_EQ(after, 0);
    // The dispatcher is still usable afterwards.
    d->removeEventListeners();
    // The throwing listener had to go first; left in place, it would end this dispatch before the
    // new one's turn.
    d->addEventListener("x", makeListener([&](Event&) { ++after; }));
    d->dispatchEventWith("x");
    EXPECT_EQ(after, 1);
}

TEST(EventDispatcher, BubblesThroughParentsUntilStopped)
{
    auto root = std::make_shared<Node>();
    auto mid = std::make_shared<Node>();
    auto leaf = std::make_shared<Node>();
    mid->parent = root.get();
    leaf->parent = mid.get();
    std::vector<std::string> seen;
    auto rec = [&](const char* name) {
        // name is copied because it is a parameter of rec and gone when the listener runs; what is
        // captured by reference outlives the dispatches.
        return makeListener([&, name](Event& e) {
            seen.push_back(name);
            EXPECT_EQ(e.target(), leaf.get());
        });
    };
    leaf->addEventListener("triggered", rec("leaf"));
    mid->addEventListener("triggered", rec("mid"));
    root->addEventListener("triggered", rec("root"));
    EXPECT_TRUE(leaf->willTrigger("triggered"));
    leaf->dispatchEventWith("triggered", true);
    EXPECT_EQ(seen, (std::vector<std::string>{"leaf", "mid", "root"}));

    seen.clear();
    // Attached after mid's recorder, so "mid" is still logged and the climb ends before root.
    mid->addEventListener("triggered", makeListener([](Event& e) { e.stopPropagation(); }));
    leaf->dispatchEventWith("triggered", true);
    EXPECT_EQ(seen, (std::vector<std::string>{"leaf", "mid"}));

    seen.clear();
    leaf->dispatchEventWith("triggered", false);
    EXPECT_EQ(seen, (std::vector<std::string>{"leaf"}));
}

TEST(EventDispatcher, StopImmediatePropagationSkipsLaterListenersOfTheSameObject)
{
    EventDispatcher d;
    int later = 0;
    // Has to be attached first, since the stop acts on the listeners that come after it.
    d.addEventListener("x", makeListener([](Event& e) { e.stopImmediatePropagation(); }));
    d.addEventListener("x", makeListener([&](Event&) { ++later; }));
    d.dispatchEventWith("x");
    EXPECT_EQ(later, 0);
}

TEST(Ownership, DispatcherDroppedByItsOwnListenerStaysValidUntilTheDispatchReturns)
{
    // The owner drops its only reference from inside the object's own event;
    // the remaining listeners still run on a live object (ASan checks it).
    struct Worker : EventDispatcher {
        std::string name = "worker";
    };
    auto owner = std::make_shared<Worker>();
    std::weak_ptr<Worker> weak = owner;
    std::string seen;
    // owner is captured by reference, so the reset clears the test's own pointer and the listener
    // holds no second one.
    owner->addEventListener("complete", makeListener([&](Event&) {
        owner->dispose();
        owner.reset();
    }));
    // owner is null by now, so the object is reached through the event's target.
    owner->addEventListener("complete", makeListener([&](Event& e) {
        seen = static_cast<Worker*>(e.target())->name;
    }));
    // owner is reset during the call, so the dispatch goes through a second pointer. That
    // temporary ends with this statement, after which nothing may hold the worker.
    weak.lock()->dispatchEventWith("complete");
    EXPECT_EQ(seen, "worker");
    EXPECT_TRUE(weak.expired());
}

TEST(Ownership, ParentDestroyedDuringBubblingIsSkipped)
{
    auto root = std::make_shared<Node>();
    auto leaf = std::make_shared<Node>();
    leaf->parent = root.get();
    int rootCalls = 0;
    root->addEventListener("x", makeListener([&](Event&) { ++rootCalls; }));
    leaf->addEventListener("x", makeListener([&](Event&) {
        root->dispose();
        root.reset();
        // parent is a plain pointer and would dangle once root is gone.
        leaf->parent = nullptr;
    }));
    leaf->dispatchEventWith("x", true);
    // The root was disposed before its turn came, so its listeners were dropped.
    EXPECT_EQ(rootCalls, 0);
}

TEST(Subscriptions, ClearDetachesAndSilencesListenersOfADisposedOwner)
{
    auto source = std::make_shared<EventDispatcher>();
    int calls = 0;
    Subscriptions subs;
    Subscriptions other;
    // The first listener's owner goes away during the dispatch; its other
    // listener must not be called into afterwards.
    other.listen(*source, "x", [&](Event&) { subs.clear(); });
    // Attached after other's listener, so it is still due when subs is cleared. A plain removal
    // would let it run once more; here its owner may be gone, so it must not.
    subs.listen(*source, "x", [&](Event&) { ++calls; });
    source->dispatchEventWith("x");
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(source->hasEventListener("x")); // other's listener stays
    other.clear();
    EXPECT_FALSE(source->hasEventListener("x"));
}

TEST(Subscriptions, SurviveASourceThatWentFirst)
{
    Subscriptions subs;
    {
        auto source = std::make_shared<EventDispatcher>();
        // The source dies at the end of this block while subs still has an entry for it.
        subs.listen(*source, "x", [](Event&) {});
    }
    subs.clear(); // must not touch the destroyed source
    EXPECT_TRUE(subs.empty());
}
