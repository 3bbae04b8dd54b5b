/*
 * Exercises a Dispatcher's life cycle on and off a stage: when it initializes, which start, stop
 * and resume calls change its state, how a stage resize reaches it and how disposal re-enters
 * itself. A probe subclass writes its draw calls and the events it sends into one log, so the
 * tests compare order as well as presence. The last tests boot an application through the boot
 * fixture and look at the startup picture and the statistics display.
 */
#include "application/core/BootFixture.h"

#include "application/core/DisplayEngine.h"
#include "application/screen/Dispatcher.h"
#include "platform/core/ManualClock.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using application::screen::Dispatcher;
using platform::Event;
using platform::makeListener;

namespace {

using Log = std::vector<std::string>;

// Records its hooks and the events it sends.
class Probe : public Dispatcher {
public:
    Probe()
    {
        // The listeners go on in the constructor, before a test can put the probe on the stage, so
        // the first "initialized" is not missed.
        for (const char* type : {EVENT_INITIALIZED, EVENT_RUN, EVENT_PAUSED, EVENT_RESIZE}) {
            addEventListener(type, makeListener([this](Event& e) { log.push_back(e.type()); }));
        }
    }
    void draw() override
    {
        // Logged before the base runs, so "draw" stands ahead of whatever the base sends.
        log.push_back("draw");
        Dispatcher::draw();
    }
    void dispose() override
    {
        // What an override does must be safe twice; it sees the second entry.
        ++disposeEntries;
        // The flag is read before the base call, so the outermost entry does not count itself. It
        // stays set once disposal is done, so a later dispose() counts as well.
        if (_isInDisposalChain()) ++reentriesSeen;
        Dispatcher::dispose();
    }

    Log log;
    int disposeEntries = 0;
    int reentriesSeen = 0;
};

class DispatcherTest : public testing::Test {
protected:
    platform::ManualClock clock;
    std::shared_ptr<platform::display::Stage> stage = std::make_shared<platform::display::Stage>(1024, 768);
    // Already on the stage, so a probe added here reaches the stage through a parent, not as its
    // direct child.
    std::shared_ptr<platform::display::Sprite> parent = stage->addChild(std::make_shared<platform::display::Sprite>());
    std::shared_ptr<Probe> root = std::make_shared<Probe>();

    ~DispatcherTest() override
    {
        // In several tests the root is not on the stage, so disposing the stage would not reach
        // it. Where a test has disposed it already, this is one more repeated call.
        root->dispose();
        stage->dispose();
    }
};

} // namespace

TEST_F(DispatcherTest, InitializedOnceAtTheFirstAdditionToTheStage)
{
    root->start(); // not on the stage: nothing
    EXPECT_EQ(root->state(), Dispatcher::STATE_IDLE);
    EXPECT_TRUE(root->log.empty());
    parent->addChild(root);
    EXPECT_EQ(root->log, Log{"initialized"});
    parent->removeChild(root.get());
    parent->addChild(root);
    // The log was not cleared after the first addition, so a second "initialized" would show up
    // here.
    EXPECT_EQ(root->log, Log{"initialized"});
}

TEST_F(DispatcherTest, StateTable)
{
    // A case names the state to reach first, where the probe is when the operation is called, and
    // the state and log expected after it.
    struct Case {
        const char* name;
        const char* from;
        bool onStage;
        void (Dispatcher::*op)();
        const char* to;
        Log sent;
    };
    const Case cases[] = {
        {"start on stage", "idle", true, &Dispatcher::start, "run", {"draw", "run"}},
        {"resume on stage", "idle", true, &Dispatcher::resume, "run", {"draw", "run"}},
        {"start off stage", "idle", false, &Dispatcher::start, "idle", {}},
        {"stop idle", "idle", true, &Dispatcher::stop, "idle", {}},
        {"stop running", "run", true, &Dispatcher::stop, "paused", {"paused"}},
        {"stop paused", "paused", true, &Dispatcher::stop, "paused", {}},
        {"start running", "run", true, &Dispatcher::start, "run", {}},
        {"start paused off stage", "paused", false, &Dispatcher::start, "run", {"draw", "run"}},
        {"resume paused on stage", "paused", true, &Dispatcher::resume, "run", {"draw", "run"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto probe = std::make_shared<Probe>();
        // The starting state is reached through the life cycle itself.
        const std::string from = c.from;
        // An off-stage case that begins paused still has to visit the stage, because start() does
        // nothing to an idle probe off it.
        if (c.onStage || from != Dispatcher::STATE_IDLE) parent->addChild(probe);
        if (from != Dispatcher::STATE_IDLE) probe->start();
        if (from == Dispatcher::STATE_PAUSED) probe->stop();
        // Comes after start and stop: "start paused off stage" is added, started, stopped and only
        // then removed, and must still be paused.
        if (!c.onStage && probe->parent()) parent->removeChild(probe.get());
        ASSERT_EQ(probe->state(), from);
        // Drops what the setup logged, such as "initialized", "draw" and "run", so only the
        // operation's own entries are compared.
        probe->log.clear();
        (probe.get()->*c.op)();
        EXPECT_EQ(probe->state(), c.to);
        EXPECT_EQ(probe->log, c.sent);
        probe->dispose();
    }
}

TEST_F(DispatcherTest, AStageResizeDrawsThenTellsListeners)
{
    parent->addChild(root);
    root->log.clear();
    stage->setSize(1280, 800);
    EXPECT_EQ(root->log, (Log{"draw", "resize"}));
}

TEST_F(DispatcherTest, DisposeOnTheStageReentersOnceAndLeavesItsParent)
{
    parent->addChild(root);
    root->dispose();
    // The single call enters the override twice: the outer entry finds no disposal under way, the
    // nested one does.
    EXPECT_EQ(root->disposeEntries, 2);
    EXPECT_EQ(root->reentriesSeen, 1);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_TRUE(root->isDisposed());
    root->dispose();
    EXPECT_EQ(root->disposeEntries, 3); // the override runs, the base does nothing
    EXPECT_EQ(root->reentriesSeen, 2);
    // No longer listening to the stage.
    root->log.clear();
    stage->setSize(800, 600);
    EXPECT_TRUE(root->log.empty());
}

TEST_F(DispatcherTest, DisposeOffTheStageReleasesInPlace)
{
    root->dispose();
    // With no stage to leave there is no nested call, unlike the on-stage case with its two
    // entries.
    EXPECT_EQ(root->disposeEntries, 1);
    EXPECT_EQ(root->reentriesSeen, 0);
    EXPECT_TRUE(root->isDisposed());
}

namespace {

class DispatcherBootTest : public boottest::BootFixture {
protected:
    void bootWith(bool debug, bool keepPicture)
    {
        makeBoot([&](boottest::TestBoot& b) {
            platform::Value application = platform::Value::object();
            if (keepPicture) application["background-autoremove-disable"] = true;
            b.runConfig = boottest::profile("android", application);
            // Must follow the assignment of runConfig, which would otherwise overwrite the debug
            // setting.
            b.runConfig["configuration"]["debug"] = debug;
            b.setPicture(picture.factory());
        });
        // Gives work scheduled by the boot a second of clock time before the test looks at the
        // result.
        clock.advance(1000);
    }
};

} // namespace

TEST_F(DispatcherBootTest, InitializedRemovesThePictureUnlessItIsKept)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        bootWith(false, keep);
        EXPECT_EQ(boot->startupBackground != nullptr, keep);
        // The first application is disposed and released before the next pass boots another.
        boot->dispose();
        boot.reset();
    }
}

TEST_F(DispatcherBootTest, StatisticsShowOnlyWithDebugAndFollowResizes)
{
    using application::core::DisplayEngine;
    bootWith(false, false);
    EXPECT_FALSE(DisplayEngine::current()->isShowingStats());
    boot->dispose();
    boot.reset();

    bootWith(true, false);
    auto* engine = DisplayEngine::current();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->isShowingStats());
    const auto& stats = engine->statistics();
    // The display sits in the bottom right corner: if it were 100 wide, its x would be 924.
    EXPECT_EQ(stats->x() + stats->width(), 1024);
    EXPECT_EQ(stats->y() + stats->height(), 768);
    clock.advance(1000); // refreshed on frames
    native->resize(1280, 800);
    ASSERT_TRUE(engine->isShowingStats());
    // The corner is worked out anew, so the edges meet 1280 and 800 instead of the old 1024 and
    // 768.
    EXPECT_EQ(engine->statistics()->x() + engine->statistics()->width(), 1280);
    EXPECT_EQ(engine->statistics()->y() + engine->statistics()->height(), 800);
}
