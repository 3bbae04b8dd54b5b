#include "application/core/TaskRegistry.h"
#include "application/task/Task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using application::core::TaskRegistry;
using application::task::Task;
using platform::Event;
using platform::makeListener;

namespace {

// A job that completes or fails when told, and logs its set-up.
class Job : public Task {
public:
    explicit Job(std::string name, bool autokill = true) : name(std::move(name)) { _autokill = autokill; }

    void complete(int result = 0) { dispatchEventWith(EVENT_COMPLETE, false, result); }
    void fail() { dispatchEventWith(EVENT_ERROR); }
    void prepareRetry() { _state = STATE_IDLE; }

    std::string name;
    int initializations = 0;
    std::string initializedWith;

protected:
    void _initialize() override
    {
        ++initializations;
        initializedWith = name;
    }
};

// Records every event of a task as "type" or "type@state".
struct Recorder {
    std::vector<std::string> log;
    platform::Listener listener;

    explicit Recorder(bool withState = false, Task* task = nullptr)
    {
        listener = makeListener([this, withState, task](Event& e) {
            log.push_back(withState && task ? e.type() + "@" + task->state() : e.type());
        });
    }
    void attach(Task& task)
    {
        for (const char* type : {Task::EVENT_RUN, Task::EVENT_STOP, Task::EVENT_COMPLETE, Task::EVENT_ERROR}) {
            task.addEventListener(type, listener);
        }
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST(Task, InitializeRunsOnceWithTheSubclassArguments)
{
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
    EXPECT_EQ(rec.log, Log{});
    EXPECT_FALSE(job->willTrigger(Task::EVENT_RUN));
}

TEST(Task, AutokillAfterCompleteDropsEveryListener)
{
    auto job = Task::create<Job>("a");
    Recorder before(true, job.get());
    before.attach(*job);
    EXPECT_TRUE(job->hasEventListener(Task::EVENT_COMPLETE));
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
    std::weak_ptr<Job> watch = job;
    Log log;
    job->addEventListener(Task::EVENT_COMPLETE, makeListener([&](Event&) {
        log.push_back("owner lets go");
        job.reset(); // the registry and the dispatch still hold it
    }));
    Job* raw = job.get();
    raw->run();
    raw->complete();
    EXPECT_EQ(log, (Log{"owner lets go"}));
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(registry.hasTasks());
}

TEST(Task, DisposeKills)
{
    TaskRegistry registry;
    auto job = Task::create<Job>("a");
    job->run();
    job->dispose();
    EXPECT_EQ(job->state(), "kill");
    EXPECT_FALSE(registry.hasTasks());
}

TEST(Task, RunsWithoutARegistry)
{
    ASSERT_EQ(TaskRegistry::current(), nullptr);
    auto job = Task::create<Job>("a");
    job->run();
    job->complete();
    EXPECT_EQ(job->state(), "kill");
}

// The registry: what the application object keeps of running tasks.

class TaskRegistryTest : public testing::Test {
protected:
    TaskRegistryTest()
    {
        registry.addEventListener(TaskRegistry::EVENT_TASKS_EMPTY, makeListener([this](Event&) { ++empties; }));
    }
    TaskRegistry registry;
    int empties = 0;
};

TEST_F(TaskRegistryTest, ACompletedTaskLeavesAndTheLastOneSendsTasksEmptyOnce)
{
    EXPECT_EQ(TaskRegistry::current(), &registry);
    auto a = Task::create<Job>("a");
    auto b = Task::create<Job>("b", false);
    a->run();
    b->run();
    EXPECT_EQ(registry.size(), 2u);
    a->complete();
    EXPECT_FALSE(registry.contains(*a));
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
        TaskRegistry other;
        job->run();
        EXPECT_TRUE(other.contains(*job));
    }
    job->complete();
    EXPECT_EQ(job->state(), "kill");
    EXPECT_EQ(empties, 0);
}
