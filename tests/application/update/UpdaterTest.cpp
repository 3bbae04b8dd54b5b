/*
 * Checks how an Updater asks its checkers in turn, waits at an offer until resume() is called, and
 * sends "complete" after the last one. The Checker defined here logs that it was asked and answers
 * with NO_UPDATE or HAS_UPDATE, inside check() or later on the manual clock. Checkers and the
 * fixture's listeners write to one log, so the order of its entries shows the path through the
 * chain. No test waits in real time: a delayed answer arrives when the test advances the clock.
 */
#include "application/update/UpdateImplementation.h"
#include "application/update/Updater.h"
#include "platform/core/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using application::update::UpdateImplementation;
using application::update::Updater;
using platform::Event;
using platform::makeListener;

namespace {

using Log = std::vector<std::string>;

// A checker that answers as told, at once or after a delay on the clock.
class Checker : public UpdateImplementation {
public:
    // Keeps a reference to the log, which therefore has to outlive the checker.
    Checker(std::string name, Log& log) : name(std::move(name)), log(log) {}

    void check() override
    {
        log.push_back(name + " asked");
        if (delayMs < 0) {
            // Answers before check() returns, so the chain has to cope with an answer while it is
            // still asking.
            answer();
            return;
        }
        // guarded() ties the callback to this checker: if the checker is disposed before the time
        // is up, the answer is skipped.
        platform::Scheduler::current().setTimeout(delayMs, platform::guarded(*this, [this] { answer(); }));
    }
    // Public so that a test can send an answer the chain isn't waiting for.
    void answer()
    {
        if (offer.empty()) {
            dispatchEventWith(NO_UPDATE);
        } else {
            // The offer travels as a std::string, and the fixture's any_cast has to name exactly
            // that type or it throws.
            dispatchEventWith(HAS_UPDATE, false, offer);
        }
    }
    void dispose() override
    {
        log.push_back(name + " disposed");
        UpdateImplementation::dispose();
    }

    std::string name;
    Log& log;
    std::string offer; // empty: no update
    // Milliseconds on the manual clock. A negative value answers inside check(), while 0 still
    // goes through the scheduler.
    double delayMs = -1;
};

class UpdaterTest : public testing::Test {
protected:
    UpdaterTest()
    {
        chain->addEventListener(Updater::EVENT_COMPLETE, makeListener([this](Event&) { log.push_back("complete"); }));
        chain->addEventListener(Updater::HAS_UPDATE, makeListener([this](Event& e) {
            const auto* found = e.dataAs<Updater::Found>();
            // A failed ASSERT in here leaves only the listener; the test itself goes on.
            ASSERT_NE(found, nullptr);
            auto* checker = dynamic_cast<Checker*>(found->updater.get());
            ASSERT_NE(checker, nullptr);
            log.push_back("offer " + std::any_cast<std::string>(found->data) + " from " + checker->name);
        }));
    }
    // Disposal makes the checkers write to log, which is still alive while the destructor body
    // runs.
    ~UpdaterTest() override { chain->dispose(); }

    // Adds the checker to the end of the chain, so the order of these calls is the order of
    // asking. The result is needed only by tests that change the checker afterwards.
    std::shared_ptr<Checker> checker(const std::string& name, const std::string& offer = {}, double delayMs = -1)
    {
        auto c = std::make_shared<Checker>(name, log);
        c->offer = offer;
        c->delayMs = delayMs;
        chain->add(c);
        return c;
    }

    platform::ManualClock clock;
    Log log;
    // Declared last and so destroyed first, before the log its checkers refer to and the clock.
    std::shared_ptr<Updater> chain = std::make_shared<Updater>();
};

} // namespace

TEST_F(UpdaterTest, WithoutCheckersItCompletesAtOnce)
{
    chain->check();
    EXPECT_EQ(log, Log{"complete"});
    EXPECT_EQ(chain->state(), "idle");
}

TEST_F(UpdaterTest, SynchronousNoUpdatesRunThroughWithinTheCall)
{
    checker("app");
    checker("build");
    chain->check();
    EXPECT_EQ(log, (Log{"app asked", "build asked", "complete"}));
    EXPECT_EQ(chain->state(), "idle");
    chain->check(); // a new run starts from the first checker
    EXPECT_EQ(log, (Log{"app asked", "build asked", "complete", "app asked", "build asked", "complete"}));
}

TEST_F(UpdaterTest, AnOfferWaitsForResume)
{
    auto app = checker("app", "2.0.0");
    checker("build", {}, 500);
    chain->check();
    EXPECT_EQ(log, (Log{"app asked", "offer 2.0.0 from app"}));
    EXPECT_EQ(chain->state(), "busy");
    EXPECT_TRUE(chain->isWaiting());

    chain->check(); // busy: nothing
    // Far beyond build's 500 ms, but that delay hasn't begun: build isn't asked while the offer
    // waits.
    clock.advance(10000);
    EXPECT_EQ(log.size(), 2u);

    chain->resume();
    EXPECT_EQ(log.back(), "build asked");
    EXPECT_FALSE(chain->isWaiting());
    // The delay counts from resume(): asked at 10000, build answers at 10500.
    clock.advance(500);
    EXPECT_EQ(log, (Log{"app asked", "offer 2.0.0 from app", "build asked", "complete"}));
    EXPECT_EQ(chain->state(), "idle");
}

TEST_F(UpdaterTest, AStrayResumeDoesNotSkipACheckerAtWork)
{
    checker("app", {}, 500);
    checker("build", {}, 500);
    chain->resume(); // idle: nothing
    chain->check();
    EXPECT_EQ(chain->state(), "busy");
    // resume() counts only while an offer waits. If it moved the chain on here, build would be
    // asked at time 0 instead of 500.
    chain->resume(); // the app checker has not answered yet
    chain->resume();
    EXPECT_EQ(log, Log{"app asked"});
    clock.advance(500);
    EXPECT_EQ(log, (Log{"app asked", "build asked"}));
    clock.advance(500);
    EXPECT_EQ(log, (Log{"app asked", "build asked", "complete"}));
    chain->resume(); // idle again: nothing
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(UpdaterTest, ResumeWithinTheOfferHandlerGoesOnAtOnce)
{
    checker("app", "2.0.0");
    checker("build", "cat-7");
    // Added after the fixture's listener, so each offer is logged before resume() asks the next
    // checker. The whole chain then runs nested inside the one check() call.
    chain->addEventListener(Updater::HAS_UPDATE, makeListener([this](Event&) { chain->resume(); }));
    chain->check();
    EXPECT_EQ(log, (Log{"app asked", "offer 2.0.0 from app", "build asked", "offer cat-7 from build", "complete"}));
    EXPECT_EQ(chain->state(), "idle");
}

TEST_F(UpdaterTest, ASecondAnswerOfOneCheckerIsIgnored)
{
    auto app = checker("app", {}, 100);
    checker("build", {}, 100);
    chain->check();
    clock.advance(100);
    // The chain now waits for build. Taking this answer for build's would complete it 100 ms too
    // soon.
    app->answer(); // answered already
    app->offer = "late";
    app->answer();
    EXPECT_EQ(log, (Log{"app asked", "build asked"}));
    clock.advance(100);
    EXPECT_EQ(log.back(), "complete");
}

TEST_F(UpdaterTest, CommunicationErrors)
{
    auto app = checker("app");
    auto build = checker("build");
    EXPECT_FALSE(chain->hasCommunicationErrors());
    // One checker with the flag set is enough; app's stays as it was.
    build->communicationError = true;
    EXPECT_TRUE(chain->hasCommunicationErrors());
}

TEST_F(UpdaterTest, DisposeEndsTheChainAndItsCheckers)
{
    auto app = checker("app", {}, 100);
    checker("build");
    chain->check();
    chain->dispose();
    // build was never asked, but the chain disposes it all the same.
    EXPECT_EQ(log, (Log{"app asked", "app disposed", "build disposed"}));
    clock.advance(1000); // the disposed checker's timer is skipped
    chain->check();
    chain->resume();
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(UpdaterTest, TheCompleteHandlerMayDisposeAndDropTheChain)
{
    checker("app");
    checker("build", {}, 100);
    // What the start-up sequence does on "complete".
    chain->addEventListener(Updater::EVENT_COMPLETE, makeListener([this](Event&) {
        // Disposes the chain from inside its own "complete" dispatch, after the fixture's listener
        // has logged the event.
        chain->dispose();
        chain.reset();
    }));
    auto keep = chain;
    keep->check();
    // Leaves the fixture's pointer as the test's only reference, so the handler's reset() lets go
    // of the chain while it is still dispatching.
    keep.reset();
    clock.advance(100);
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(log, (Log{"app asked", "build asked", "complete", "app disposed", "build disposed"}));
    // The fixture's destructor calls chain->dispose() and needs a chain that isn't null.
    chain = std::make_shared<Updater>();
}
