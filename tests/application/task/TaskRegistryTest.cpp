/*
 * Checks how running tasks join and leave the registry, and when the registry announces that it
 * has become empty. The fixture owns one registry and counts its "TASKS-EMPTY" events, and the
 * tests drive Job tasks by hand and read that count next to the task states. No test adds a task
 * to a registry: run() finds the one that TaskRegistry::current() names, so the registry has to
 * exist before the task runs. The table test at the end makes its own registries and needs to
 * begin with none current.
 */
#include "TaskProbes.h"

#include "application/task/TaskRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tasktest;
using application::task::TaskRegistry;

namespace {

// The registry: what the application object keeps of running tasks.
class TaskRegistryTest : public testing::Test {
protected:
    TaskRegistryTest()
    {
        registry.addEventListener(TaskRegistry::EVENT_TASKS_EMPTY, makeListener([this](Event&) { ++empties; }));
    }
    TaskRegistry registry;
    // A running total over the whole test, so a second emptying shows as 2.
    int empties = 0;
};

} // namespace

TEST_F(TaskRegistryTest, ACompletedTaskLeavesAndTheLastOneSendsTasksEmptyOnce)
{
    EXPECT_EQ(TaskRegistry::current(), &registry);
    auto a = Task::create<Job>("a");
    // Without autokill, b ends its run in "stop" instead of "kill".
    auto b = Task::create<Job>("b", false);
    a->run();
    b->run();
    EXPECT_EQ(registry.size(), 2u);
    a->complete();
    EXPECT_FALSE(registry.contains(*a));
    // The size went from 2 to 1, and only reaching 0 is announced.
    EXPECT_EQ(empties, 0);
    // b completes, then stops itself: one "TASKS-EMPTY", not two.
    b->complete();
    EXPECT_EQ(b->state(), "stop");
    EXPECT_FALSE(registry.hasTasks());
    EXPECT_EQ(empties, 1);
}

TEST_F(TaskRegistryTest, TheRegistryHearsTheOutcomeBeforeTheTaskEndsItself)
{
    auto job = Task::create<Job>("a");
    std::string stateAtEmpty;
    registry.addEventListener(TaskRegistry::EVENT_TASKS_EMPTY,
                              makeListener([&](Event&) { stateAtEmpty = job->state(); }));
    job->run();
    job->fail();
    // Still "run": the registry dropped the failed job and found itself empty before autokill
    // changed the job's state.
    EXPECT_EQ(stateAtEmpty, "run");
    EXPECT_EQ(job->state(), "kill");
    EXPECT_EQ(empties, 1);
}

TEST_F(TaskRegistryTest, ATaskKilledWhileRunningLeavesTheRegistry)
{
    auto a = Task::create<Job>("a");
    auto b = Task::create<Job>("b");
    a->run();
    b->run();
    // kill() sends none of the four task events, so leaving the registry can't depend on "stop",
    // "complete" or "error" here.
    a->kill();
    EXPECT_FALSE(registry.contains(*a));
    EXPECT_EQ(empties, 0);
    b->kill();
    EXPECT_FALSE(registry.hasTasks());
    EXPECT_EQ(empties, 1);
}

TEST_F(TaskRegistryTest, StoppedTasksLeaveAndARunAgainRegistersAgain)
{
    auto a = Task::create<Job>("a", false);
    auto b = Task::create<Job>("b", false);
    a->run();
    b->run();
    registry.stopTasks();
    EXPECT_EQ(a->state(), "stop");
    EXPECT_EQ(b->state(), "stop");
    EXPECT_FALSE(registry.hasTasks());
    // Two tasks stopped in one call give one event, sent for the last to leave.
    EXPECT_EQ(empties, 1);

    a->run();
    EXPECT_TRUE(registry.contains(*a));
    a->complete();
    EXPECT_FALSE(registry.hasTasks());
    EXPECT_EQ(empties, 2);
}

TEST_F(TaskRegistryTest, KillTasksEmptiesWithoutTasksEmpty)
{
    auto a = Task::create<Job>("a");
    auto b = Task::create<Job>("b", false);
    Recorder rec;
    rec.attach(*b);
    a->run();
    b->run();
    registry.killTasks();
    EXPECT_EQ(a->state(), "kill");
    EXPECT_EQ(b->state(), "kill");
    EXPECT_FALSE(registry.hasTasks());
    EXPECT_EQ(empties, 0);
    // No "stop" either: b goes straight from "run" to "kill", although its autokill is off.
    EXPECT_EQ(rec.log, (Log{"run"}));
    registry.killTasks(); // nothing left, nothing sent
    EXPECT_EQ(empties, 0);
}

TEST_F(TaskRegistryTest, RunTasksLeavesRunningTasksAlone)
{
    auto job = Task::create<Job>("a", false);
    Recorder rec;
    rec.attach(*job);
    job->run();
    registry.runTasks();
    EXPECT_EQ(rec.log, (Log{"run"}));
    // A task that readied itself for a retry while registered runs again, and is kept once.
    job->prepareRetry();
    // prepareRetry() only set the state back to idle, so the job is still registered when this
    // call finds it runnable.
    registry.runTasks();
    EXPECT_EQ(rec.log, (Log{"run", "run"}));
    EXPECT_EQ(registry.size(), 1u);
    job->complete();
    EXPECT_EQ(empties, 1);
}

TEST_F(TaskRegistryTest, TasksSurviveTheRegistryGoing)
{
    auto job = Task::create<Job>("a");
    {
        // Being newer than the fixture's registry, this one is current inside the block, and the
        // job joins it alone.
        TaskRegistry other;
        job->run();
        EXPECT_TRUE(other.contains(*job));
    }
    job->complete();
    EXPECT_EQ(job->state(), "kill");
    // The fixture's registry never held this job, so its end doesn't count as an emptying there.
    EXPECT_EQ(empties, 0);
}

// A plain TEST, because the fixture would bring a current registry of its own and break the null
// checks.
TEST(TaskRegistryCurrent, TasksJoinTheNewestRegistryStillInService)
{
    // Of two registries one leaves, disposed or destroyed; the other takes the
    // tasks that run afterwards; once it is gone too, there is none.
    struct Case {
        const char* name;
        bool newerLeaves;
        bool disposed;
    };
    const Case cases[] = {
        {"newer disposed", true, true},
        {"older disposed", false, true},
        {"newer destroyed", true, false},
        {"older destroyed", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(TaskRegistry::current(), nullptr);
        auto older = std::make_shared<TaskRegistry>();
        auto newer = std::make_shared<TaskRegistry>();
        EXPECT_EQ(TaskRegistry::current(), newer.get());
        // References to the two owners, not copies: a copied pointer would keep the registry alive
        // after leaving.reset().
        auto& leaving = c.newerLeaves ? newer : older;
        auto& staying = c.newerLeaves ? older : newer;
        if (c.disposed) {
            leaving->dispose(); // still there, no longer in service
        } else {
            leaving.reset();
        }
        EXPECT_EQ(TaskRegistry::current(), staying.get());
        auto job = Task::create<Job>("a");
        job->run();
        EXPECT_TRUE(staying->contains(*job));
        // Null in the "destroyed" cases; a disposed registry still exists and can be asked.
        if (leaving) {
            EXPECT_FALSE(leaving->contains(*job));
        }
        staying.reset();
        // In the "disposed" cases the other registry object is still alive here, yet it must not
        // become current again.
        EXPECT_EQ(TaskRegistry::current(), nullptr);
        auto later = Task::create<Job>("b");
        later->run();
        later->complete();
        EXPECT_EQ(later->state(), "kill");
    }
}
