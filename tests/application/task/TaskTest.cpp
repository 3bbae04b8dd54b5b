/*
 * Checks the task life cycle: which operations a state accepts, which events they send, and how a
 * run ends. A task goes from "idle" to "run", can alternate between "run" and "stop", and never
 * leaves "kill". Job ends a run by dispatching "complete" or "error", after which autokill decides
 * between killing and stopping. Recorder logs the events, in some tests with the state at that
 * moment, because listeners must hear the outcome before the task ends itself. Tests that need a
 * registry make a local one, so none stays current for the last test.
 */
#include "TaskProbes.h"

#include "application/task/TaskRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tasktest;
using application::task::TaskRegistry;

TEST(Task, InitializeRunsOnceWithTheSubclassArguments)
{
    // create() runs the set-up after construction. Called from the Task constructor, the virtual
    // _initialize() would not reach Job, and name would not be set yet.
    auto job = Task::create<Job>("market-de");
    EXPECT_EQ(job->initializations, 1);
    EXPECT_EQ(job->initializedWith, "market-de");
    job->run();
    EXPECT_EQ(job->initializations, 1);
    // Made without create(): the set-up runs at the first run.
    auto plain = std::make_shared<Job>("plain");
    EXPECT_EQ(plain->initializations, 0);
    plain->run();
    EXPECT_EQ(plain->initializations, 1);
}

TEST(Task, StateMachineIgnoresOperationsOutOfState)
{
    auto job = Task::create<Job>("a");
    Recorder rec;
    rec.attach(*job);

    EXPECT_EQ(job->state(), "idle");
    EXPECT_TRUE(job->isRunnable());
    EXPECT_FALSE(job->isStopable());
    job->stop(); // idle: nothing
    EXPECT_EQ(rec.log, Log{});

    job->run();
    job->run(); // running: no second "run"
    EXPECT_EQ(job->state(), "run");
    EXPECT_TRUE(job->isStopable());
    EXPECT_EQ(rec.log, (Log{"run"}));

    job->stop();
    EXPECT_EQ(job->state(), "stop");
    EXPECT_TRUE(job->isRunnable());
    job->stop();
    EXPECT_EQ(rec.log, (Log{"run", "stop"}));

    // Sending "complete" while not running neither stops nor kills it.
    job->complete();
    // Autokill is on for this job, but the task acts on an outcome only while it is running.
    EXPECT_EQ(job->state(), "stop");
    EXPECT_EQ(rec.log, (Log{"run", "stop", "complete"}));

    job->run(); // a stopped task runs again with the same listeners
    EXPECT_EQ(rec.log.back(), "run");
    EXPECT_EQ(job->state(), "run");
}

TEST(Task, KillIsFinalAndSilent)
{
    auto job = Task::create<Job>("a");
    Recorder rec;
    rec.attach(*job);
    EXPECT_TRUE(job->isKillable());
    job->kill();
    EXPECT_EQ(job->state(), "kill");
    EXPECT_FALSE(job->isKillable());
    EXPECT_FALSE(job->hasEventListener(Task::EVENT_RUN));
    job->run();
    job->stop();
    job->kill();
    EXPECT_EQ(job->state(), "kill");
    // kill() removed the recorder, so an empty log only shows that kill() sent nothing itself; the
    // state check above covers the later calls.
    EXPECT_EQ(rec.log, Log{});
    EXPECT_FALSE(job->willTrigger(Task::EVENT_RUN));
}

TEST(Task, AutokillAfterCompleteDropsEveryListener)
{
    auto job = Task::create<Job>("a");
    Recorder before(true, job.get());
    before.attach(*job);
    EXPECT_TRUE(job->hasEventListener(Task::EVENT_COMPLETE));
    // The two queries differ: with a listener attached, hasEventListener() is true while
    // willTrigger() is still false.
    EXPECT_FALSE(job->willTrigger(Task::EVENT_COMPLETE));

    job->run();
    job->complete(42);
    // The owner's listener attached before run heard "complete" while the task was still running.
    EXPECT_EQ(before.log, (Log{"run@run", "complete@run"}));
    EXPECT_EQ(job->state(), "kill");
    for (const char* type : {Task::EVENT_RUN, Task::EVENT_STOP, Task::EVENT_COMPLETE, Task::EVENT_ERROR}) {
        EXPECT_FALSE(job->hasEventListener(type)) << type;
    }
    Recorder later;
    later.attach(*job);
    job->complete();
    job->run();
    EXPECT_EQ(later.log, (Log{"complete"})); // still dispatched by hand, but nothing runs
    EXPECT_EQ(job->state(), "kill");
}

TEST(Task, WithoutAutokillAnErrorStopsAndTheTaskRunsAgain)
{
    auto job = Task::create<Job>("a", false);
    Recorder rec(true, job.get());
    rec.attach(*job);
    job->run();
    job->fail();
    // The outcome is heard in "run", while "stop" is sent after the state has changed.
    EXPECT_EQ(rec.log, (Log{"run@run", "error@run", "stop@stop"}));
    job->run();
    job->complete();
    EXPECT_EQ(rec.log, (Log{"run@run", "error@run", "stop@stop", "run@run", "complete@run", "stop@stop"}));
    EXPECT_EQ(job->state(), "stop");
}

TEST(Task, AListenerThatKillsTheTaskDuringCompleteDoesNotCutOthersOff)
{
    auto job = Task::create<Job>("a");
    Log log;
    // Killing drops all listeners in the middle of the dispatch. The second one must still be
    // called, with the 7 passed to complete() intact.
    job->addEventListener(Task::EVENT_COMPLETE, makeListener([&](Event&) {
        log.push_back("first kills");
        job->kill();
    }));
    job->addEventListener(Task::EVENT_COMPLETE, makeListener([&](Event& e) {
        log.push_back("second sees " + std::to_string(*e.dataAs<int>()));
    }));
    job->run();
    job->complete(7);
    EXPECT_EQ(log, (Log{"first kills", "second sees 7"}));
    EXPECT_EQ(job->state(), "kill");
}

TEST(Task, TheOwnerMayDropTheTaskInItsOwnComplete)
{
    TaskRegistry registry;
    auto job = Task::create<Job>("a");
    // Watches the job without owning it, so it can tell when the last owner has let go.
    std::weak_ptr<Job> watch = job;
    Log log;
    job->addEventListener(Task::EVENT_COMPLETE, makeListener([&](Event&) {
        log.push_back("owner lets go");
        job.reset(); // the registry and the dispatch still hold it
    }));
    // The listener empties job during complete(), so the calls go through a plain pointer. It must
    // not be used after complete() returns, as the task is gone by then.
    Job* raw = job.get();
    raw->run();
    raw->complete();
    EXPECT_EQ(log, (Log{"owner lets go"}));
    // The registry dropped the task on its outcome and the dispatch is over, so nothing holds it
    // now.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(registry.hasTasks());
}

TEST(Task, DisposeKills)
{
    TaskRegistry registry;
    auto job = Task::create<Job>("a");
    job->run();
    // Disposing a running task must also take it out of the registry, as kill() does.
    job->dispose();
    EXPECT_EQ(job->state(), "kill");
    EXPECT_FALSE(registry.hasTasks());
}

TEST(Task, RunsWithoutARegistry)
{
    // A registry left current by another test would make this one pass without testing anything.
    ASSERT_EQ(TaskRegistry::current(), nullptr);
    auto job = Task::create<Job>("a");
    job->run();
    job->complete();
    EXPECT_EQ(job->state(), "kill");
}
