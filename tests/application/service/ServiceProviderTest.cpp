/*
 * Drives the service provider's polling on a manual clock: a check asks the services in the order
 * they were added, runs the first one due and holds further checks back until it completes.
 * "checked" is sent only by a check that finds nothing to run. Probe services let a test decide
 * when they are due and when they finish, and the fixture records the clock time of each
 * "checked", so many expectations are lists of milliseconds. The closing tests take services
 * without a provider: the base class's errors and the ten-second limit of garbage collection.
 */
#include "application/service/Service.h"
#include "application/service/ServiceProvider.h"
#include "platform/core/ManualClock.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using application::service::Service;
using application::service::ServiceGC;
using application::service::ServiceProvider;
using platform::Event;
using platform::makeListener;

namespace {

// A service whose due-ness and completion the test decides.
class Probe : public Service {
public:
    bool validate() override
    {
        ++validations;
        // dueOnce answers true a single time and clears itself, so the check after completion
        // finds the probe idle. While it is false, the lasting due flag decides.
        return dueOnce ? std::exchange(dueOnce, false) : due;
    }
    void run() override
    {
        ++runs;
        // Completes while the provider is still inside its call to run(), the earliest moment the
        // event can arrive.
        if (completeInRun) finish();
    }
    // Only counts and sends no complete event, so whatever the provider does after a kill is its
    // own doing.
    void kill() override { ++kills; }
    void finish() { dispatchEventWith(EVENT_COMPLETE); }

    bool due = false;
    bool dueOnce = false;
    bool completeInRun = false;
    int validations = 0;
    int runs = 0;
    int kills = 0;
};

class ServiceProviderTest : public testing::Test {
protected:
    ServiceProviderTest()
    {
        provider->addEventListener(ServiceProvider::EVENT_CHECKED,
                                   makeListener([this](Event&) { checkedAt.push_back(clock.now()); }));
    }
    // Members are destroyed in reverse order, checkedAt first. Disposing here ends polling while
    // the vector and the clock used by the listener still exist.
    ~ServiceProviderTest() override { provider->dispose(); }

    platform::ManualClock clock;
    std::shared_ptr<ServiceProvider> provider = std::make_shared<ServiceProvider>();
    std::vector<double> checkedAt;
};

using Times = std::vector<double>;

} // namespace

TEST_F(ServiceProviderTest, WithoutServicesChecksAtOnceAndThenEverySecond)
{
    provider->run();
    EXPECT_EQ(checkedAt, Times{0}); // within the call
    provider->run();                // running: nothing
    EXPECT_EQ(checkedAt, Times{0});
    clock.advance(3500);
    // The clock stands at 3500, so the check due at 4000 has not come yet.
    EXPECT_EQ(checkedAt, (Times{0, 1000, 2000, 3000}));

    provider->stop();
    clock.advance(5000);
    EXPECT_EQ(checkedAt.size(), 4u);
    provider->run(); // checks at once again
    // 3500 + 5000: a new run() starts its own one-second rhythm here instead of resuming the old
    // one at full seconds.
    EXPECT_EQ(checkedAt.back(), 8500);
    clock.advance(1000);
    EXPECT_EQ(checkedAt.back(), 9500);
}

TEST_F(ServiceProviderTest, ADueServiceRunsAndTheNextCheckComesASecondAfterItsComplete)
{
    auto probe = std::make_shared<Probe>();
    probe->dueOnce = true;
    provider->add(probe);
    provider->add(probe); // kept once
    provider->run();
    EXPECT_EQ(probe->runs, 1);
    EXPECT_TRUE(provider->hasActiveService());
    EXPECT_EQ(checkedAt, Times{}); // no "checked" at the check that ran it

    clock.advance(5000); // no checks while it runs
    EXPECT_EQ(probe->validations, 1);
    probe->finish();
    EXPECT_FALSE(provider->hasActiveService());
    clock.advance(999);
    EXPECT_EQ(checkedAt, Times{});
    clock.advance(1);
    // Completed at 5000, so the wait ends at 6000; the 999 ms step shows that it does not end
    // sooner.
    EXPECT_EQ(checkedAt, Times{6000});
    // One check ran the probe and one came at 6000. Had the double add kept it twice, the second
    // check would have asked it twice and the count would be 3.
    EXPECT_EQ(probe->validations, 2);
}

TEST_F(ServiceProviderTest, AServiceThatCompletesWithinRunStillWaitsASecond)
{
    auto probe = std::make_shared<Probe>();
    probe->dueOnce = true;
    probe->completeInRun = true;
    provider->add(probe);
    provider->run();
    EXPECT_EQ(probe->runs, 1);
    EXPECT_FALSE(provider->hasActiveService());
    clock.advance(1000);
    // Completion inside run() does not lead to another check in the same call, so the first time
    // is 1000 and not 0.
    EXPECT_EQ(checkedAt, Times{1000});
}

TEST_F(ServiceProviderTest, TheFirstCheckedWaitsUntilNothingIsDueOrRunning)
{
    auto probe = std::make_shared<Probe>();
    probe->dueOnce = true;
    provider->add(probe);
    // What the application object does: start the screens on the first "checked" only.
    double firstChecked = -1;
    // The listener has to name itself to be removed, so it reaches itself through this shared
    // pointer. That makes it own itself, and the reset at the end of the test breaks the cycle.
    auto once = std::make_shared<platform::Listener>();
    *once = makeListener([&, once](Event&) {
        firstChecked = clock.now();
        provider->removeEventListener(ServiceProvider::EVENT_CHECKED, *once);
    });
    provider->addEventListener(ServiceProvider::EVENT_CHECKED, *once);
    provider->run();
    clock.setTimeout(300, [&] { probe->finish(); });
    clock.advance(2000);
    // Completed at 300, plus the one-second wait.
    EXPECT_EQ(firstChecked, 1300);
    *once = nullptr;
}

TEST_F(ServiceProviderTest, OfTwoDueServicesTheSecondIsAskedOnlyAfterTheFirstCompleted)
{
    auto a = std::make_shared<Probe>();
    auto b = std::make_shared<Probe>();
    a->dueOnce = true;
    // Due throughout, so it would run as soon as it was asked. Zero validations therefore means
    // that the check stopped at the first due service.
    b->due = true;
    provider->add(a);
    provider->add(b);
    provider->run();
    EXPECT_EQ(a->runs, 1);
    EXPECT_EQ(b->validations, 0);
    clock.advance(2000);
    EXPECT_EQ(b->validations, 0);
    a->finish();
    clock.advance(1000);
    // The check at 3000 asks a first, finds it no longer due and goes on to b.
    EXPECT_EQ(b->validations, 1);
    EXPECT_EQ(b->runs, 1);
}

TEST_F(ServiceProviderTest, AModalServiceStopsPollingUntilItCompletes)
{
    auto probe = std::make_shared<Probe>();
    probe->behavior = Service::BEHAVIOR_MODAL;
    probe->dueOnce = true;
    provider->add(probe);
    provider->run();
    // A modal service switches polling itself off, not just the next check, and its completion
    // switches it on again.
    EXPECT_FALSE(provider->isRunning());
    probe->finish();
    EXPECT_TRUE(provider->isRunning());
    clock.advance(1000);
    // The restart waits a second, unlike a call to run(), which checks at once.
    EXPECT_EQ(checkedAt, Times{1000});
}

TEST_F(ServiceProviderTest, AForegroundServicePausesTheApplicationUntilItCompletes)
{
    std::vector<std::string> log;
    std::function<void()> reportPaused;
    // The provider hands over a callback for the application to call once it has paused. The test
    // keeps it, to choose whether the pause is reported before or after the service finishes.
    provider->setForegroundControl({[&](std::function<void()> paused) {
                                        log.push_back("pause");
                                        reportPaused = std::move(paused);
                                    },
                                    [&] { log.push_back("resume"); }});
    auto probe = std::make_shared<Probe>();
    probe->type = Service::TYPE_FOREGROUND;
    // Stays due, so the check a second after the first completion runs the probe again and gives
    // the second half its pause.
    probe->due = true;
    provider->add(probe);
    provider->run();
    EXPECT_EQ(log, (std::vector<std::string>{"pause"}));
    reportPaused();
    probe->finish();
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "resume"}));

    // Finished before the application reported its pause: resumed once it has.
    clock.advance(1000);
    probe->finish();
    // The third entry is the second "pause"; the resume is held back because that pause has not
    // been reported yet.
    EXPECT_EQ(log.size(), 3u);
    reportPaused();
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "resume", "pause", "resume"}));
}

TEST_F(ServiceProviderTest, DisposeKillsTheRunningServiceAndEndsPolling)
{
    auto running = std::make_shared<Probe>();
    auto idle = std::make_shared<Probe>();
    running->dueOnce = true;
    provider->add(running);
    provider->add(idle);
    provider->run();
    provider->dispose();
    EXPECT_EQ(running->kills, 1);
    EXPECT_EQ(idle->kills, 0);
    EXPECT_FALSE(provider->hasActiveService());
    running->finish(); // nobody listens any more
    clock.advance(5000);
    EXPECT_EQ(checkedAt, Times{});
    // The first service was due, so the only check ended before reaching this one, and disposal
    // allows no other.
    EXPECT_EQ(idle->validations, 0);
    provider->run(); // disposed: final
    EXPECT_EQ(checkedAt, Times{});
}

TEST_F(ServiceProviderTest, AListenerMayDisposeTheProviderOnChecked)
{
    provider->addEventListener(ServiceProvider::EVENT_CHECKED, makeListener([this](Event&) {
        provider->dispose();
        provider.reset();
    }));
    // The listener empties the fixture's pointer in the middle of the dispatch. This copy keeps
    // the provider alive until run() has returned.
    auto keep = provider;
    keep->run();
    EXPECT_EQ(provider, nullptr);
    clock.advance(3000);
    // The fixture's own listener was added first, so it still records time 0 before the provider
    // is disposed.
    EXPECT_EQ(checkedAt, Times{0});
    // The fixture's destructor calls dispose() through this pointer, so it must not stay null.
    provider = keep;
}

TEST_F(ServiceProviderTest, RemovingTheRunningServiceKillsItAndPollingGoesOn)
{
    auto probe = std::make_shared<Probe>();
    probe->dueOnce = true;
    provider->add(probe);
    provider->run();
    provider->remove(probe);
    EXPECT_EQ(probe->kills, 1);
    EXPECT_FALSE(provider->has(probe));
    EXPECT_FALSE(provider->hasActiveService());
    clock.advance(1000);
    // The probe sent no complete event, so the removal alone has to set up the next check, a
    // second later.
    EXPECT_EQ(checkedAt, Times{1000});
}

TEST(Service, TheBaseMustBeOverridden)
{
    Service base;
    EXPECT_EQ(base.type, "t-background");
    EXPECT_EQ(base.behavior, "b-task");
    // The other two kinds, as services of other subsystems name them.
    EXPECT_STREQ(Service::TYPE_FOREGROUND, "t-foreground");
    EXPECT_STREQ(Service::BEHAVIOR_MODAL, "b-modal");
    // Returns the text of a logic_error, or "no error" if the call goes through. An exception of
    // another kind escapes and fails the test.
    auto message = [](const std::function<void()>& fn) {
        try {
            fn();
        } catch (const std::logic_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { base.run(); }), "Override run method!");
    EXPECT_EQ(message([&] { base.validate(); }), "Override validate method!");
    EXPECT_EQ(message([&] { base.kill(); }), "Override kill method!");
}

TEST(Service, GarbageCollectionIsDueAfterMoreThanTenSeconds)
{
    platform::ManualClock clock;
    testsupport::FakeRuntime runtime;
    // The service is created at 1001 and not at 0, so the test can tell time since creation from
    // the plain clock reading.
    clock.advance(1001);
    auto gc = ServiceGC::factory()(nullptr);
    clock.advance(10000);
    // The clock reads 11001, already over ten seconds, but only 10000 ms have passed since
    // creation. One more millisecond makes it due.
    EXPECT_FALSE(gc->validate()); // exactly 10 s is not enough
    clock.advance(1);
    EXPECT_TRUE(gc->validate());

    int completes = 0;
    gc->addEventListener(Service::EVENT_COMPLETE, makeListener([&](Event&) { ++completes; }));
    gc->run();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(runtime.garbageCollectionRequests(), 1);
    // The clock has not moved since validate() said true, so run() itself must have started the
    // ten seconds again.
    EXPECT_FALSE(gc->validate());
    // Must not throw, unlike kill() of the base class.
    gc->kill();
}
