/*
 * Builds content pages from stub blocks on the manual clock and checks when they turn ready, how
 * often they measure, how they scroll, where a magnitude block pulls a finished scroll, and what
 * still happens after disposal. The page reports through two events, which the fixture counts in
 * changes and readies, while layout is read from the page and its containers. These counters and
 * the list of stubs last for a whole test, so a test that builds several pages resets what it
 * reads before the next one. Expected heights are the stub heights plus 15 for each container.
 */
#include "screen/template/content/ContentFixture.h"

#include "model/base/ModelMeta.h"
#include "screen/component/DrawableBase.h"
#include "util/ScrollManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace contenttest;

namespace {

class ContentPageTest : public ContentFixture {
protected:
    int changes = 0;
    int readies = 0;

    // The listeners write to this fixture's counters through the captured this, so the page must
    // be disposed before the fixture goes, which TearDown does for the page it holds.
    std::shared_ptr<TemplateContent> watch(std::shared_ptr<TemplateContent> p)
    {
        p->addEventListener(TemplateContent::EVENT_CHANGE,
                            platform::makeListener([this](platform::Event&) { ++changes; }));
        p->addEventListener(TemplateContent::EVENT_READY,
                            platform::makeListener([this](platform::Event&) { ++readies; }));
        return p;
    }

    // Unlike show(), this attaches the counters, and it does so before the page joins the stage,
    // so an event sent while it is being added would be counted too.
    std::shared_ptr<TemplateContent> build(std::shared_ptr<ContentModel> m, double height = 698)
    {
        page = std::make_shared<TemplateContent>(std::move(m), 1024, height, 1);
        watch(page);
        root->addChild(page);
        return page;
    }

    // The meta object is created only when missing, so repeated calls on one model add settings
    // instead of replacing earlier ones. Call it before the page is built from the model.
    static void setMeta(ContentModel& m, const char* group, const char* key, bool value)
    {
        if (!m.meta) m.meta = std::make_shared<model::base::ModelMeta>();
        m.meta->setParameters({group, key}, platform::Value(value));
    }

    // The time from building until "ready", in ms, stepping a frame at a time.
    double msUntilReady(double limit = 6000)
    {
        // The result is a whole number of frames, so it can lie up to one frame after the real
        // moment. If readies is already above 0 it returns 0 at once, hence the resets between
        // pages. A page that is not watched leaves readies at 0, and the loop then runs to the
        // limit.
        double t = 0;
        while (readies == 0 && t < limit) {
            frame();
            t += platform::Scheduler::FRAME_MS;
        }
        return t;
    }
};

} // namespace

// ---------------------------------------------------------------- readiness

TEST_F(ContentPageTest, ReadinessWaitsForTheBarrierAndOneFrame)
{
    // The bounds count from the building of the page. The lower one is the barrier's beat itself
    // and is excluded, because the measurement comes a frame after it.
    struct Case {
        const char* name;
        Ready ready;
        double reportAt; // ms, for Ready::OnDemand
        double earliest;
        double latest;
    };
    const Case cases[] = {
        // Stepped a frame at a time from the building: a frame's worth of
        // slack on top of the one frame the measurement waits.
        {"text blocks only: the first 250 ms check plus a frame", Ready::Silent, 0, 250, 250 + 34},
        {"a block ready inside its build counts at once", Ready::AtOnce, 0, 250, 250 + 34},
        // The container's barrier sees it at 1250, the page's at 1500.
        {"a block reporting after 1 s", Ready::OnDemand, 1000, 1500, 1500 + 34},
        {"a block that never reports: the 5000 ms limit", Ready::Never, 0, 5000, 5000 + 34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        changes = readies = 0;
        // Emptied so that stubAt(1) is the second block of this case and not one left from the
        // page before.
        stubs.clear();
        auto p = build(content({container({stub({40, {}, false, Ready::Silent}), stub({60, {}, false, c.ready})})}));
        EXPECT_EQ(readies, 0) << "never inside the building";
        EXPECT_FALSE(p->isReady());
        ASSERT_NE(p->scrollContainer(), nullptr);
        EXPECT_FALSE(p->scrollContainer()->visible());
        double t = 0;
        // The wait before the report is one jump of the clock, so t starts at 1000 and
        // msUntilReady() adds only the frames after it. The report has to come after the jump, or
        // the block would count as ready from the start.
        if (c.ready == Ready::OnDemand) {
            advance(c.reportAt);
            t = c.reportAt;
            stubAt(1)->sendReady();
        }
        t += msUntilReady();
        EXPECT_GT(t, c.earliest);
        EXPECT_LE(t, c.latest);
        EXPECT_EQ(readies, 1);
        EXPECT_TRUE(p->isReady());
        EXPECT_TRUE(p->scrollContainer()->visible());
        EXPECT_GE(changes, 1);
        // The blocks give 40 + 60 = 100 and the container's auto padding adds 15, so 115 is
        // expected even where the second block does not report.
        EXPECT_DOUBLE_EQ(p->contentHeight(), 40 + 60 + 15);
        p->dispose();
        root->removeChildren();
    }
}

// With no container to wait for, the 250 ms barrier is skipped and a single frame is enough.
TEST_F(ContentPageTest, PagesWithoutContainersAreReadyOneFrameAfterBuilding)
{
    for (bool absent : {true, false}) {
        SCOPED_TRACE(absent ? "no content element" : "an empty list");
        readies = 0;
        auto m = content({});
        if (absent) m->contents.reset();
        auto p = build(m);
        EXPECT_EQ(readies, 0);
        frame();
        EXPECT_EQ(readies, 1);
        EXPECT_EQ(p->contentHeight(), 0);
        EXPECT_TRUE(p->contents().empty());
        // An empty list still registers the scroll container with the manager, while a missing
        // list does not, although both pages are equally empty to look at.
        EXPECT_EQ(util::ScrollManager::isRegistered(*p->scrollContainer()), !absent);
        p->dispose();
    }
}

TEST_F(ContentPageTest, NullElementsOfTheContentsAreSkipped)
{
    // Nulls stand before and after the real container, so a skip must neither stop the loop nor
    // leave an empty entry. The height is 30 + 15 = 45.
    auto p = build(content({nullptr, container({stub({30})}), nullptr}));
    EXPECT_EQ(p->contents().size(), 1u);
    msUntilReady();
    EXPECT_DOUBLE_EQ(p->contentHeight(), 45);
}

TEST_F(ContentPageTest, MeasurementsCollapseAndTheShownPageNeverHidesAgain)
{
    auto p = build(content({container({stub({40})})}));
    msUntilReady();
    ASSERT_EQ(readies, 1);
    changes = readies = 0;

    p->invalidate();
    p->invalidate();
    frame();
    EXPECT_EQ(changes, 1) << "two plain requests in a frame: one measurement";
    EXPECT_EQ(readies, 0);

    changes = 0;
    // The flagged request sits between two plain ones, so the result shows that a later plain
    // request does not take the flag away again.
    p->invalidate();
    p->invalidate(true);
    p->invalidate();
    frame();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(readies, 1) << "the ready flag replaces the plain request";
    // One more frame shows that none of the three requests left a second measurement waiting.
    frame();
    EXPECT_EQ(changes, 1);

    // A block that grows: the container's draw lays out again, the page
    // measures again and stays visible.
    stubAt(0)->growTo(100);
    p->draw();
    frames(2);
    EXPECT_DOUBLE_EQ(p->contentHeight(), 115);
    EXPECT_TRUE(p->scrollContainer()->visible());
}

// ---------------------------------------------------------------- the two settings

TEST_F(ContentPageTest, APageWithAHeightScrollsByItself)
{
    struct Case {
        const char* name;
        // An empty optional leaves the model without any meta, which has to act like elasticity
        // switched on.
        std::optional<bool> elasticity;
        bool elastic;
    };
    for (const Case& c : {Case{"no meta", std::nullopt, true}, Case{"elasticity off", false, false},
                          Case{"elasticity on", true, true}}) {
        SCOPED_TRACE(c.name);
        auto m = content({container({stub({40})})});
        if (c.elasticity) setMeta(*m, "settings", "elasticity", *c.elasticity);
        auto p = build(m);
        auto* scroll = p->scrollContainer();
        ASSERT_NE(scroll, nullptr);
        // The two containers exclude each other: a page with a height has the scroll container,
        // one without has only the content container.
        EXPECT_EQ(p->contentContainer(), nullptr);
        EXPECT_EQ(scroll->hasElasticEdges(), c.elastic);
        EXPECT_EQ(scroll->verticalScrollPolicy(), platform::ui::ScrollPolicy::On);
        EXPECT_EQ(scroll->horizontalScrollPolicy(), platform::ui::ScrollPolicy::Off);
        EXPECT_DOUBLE_EQ(scroll->minimumDragDistance(), 0.04);
        EXPECT_DOUBLE_EQ(scroll->explicitWidth(), 1024);
        EXPECT_DOUBLE_EQ(scroll->explicitHeight(), 698);
        EXPECT_TRUE(util::ScrollManager::isRegistered(*scroll));
        p->dispose();
        root->removeChildren();
    }
}

TEST_F(ContentPageTest, APageWithoutAHeightStacksItsContainers)
{
    auto p = build(content({container({stub({40})}), container({stub({60, {}, true}), stub({20})})}),
                   TemplateContent::NONE);
    // NaN compares unequal to everything, itself included, so only isnan can check it.
    EXPECT_TRUE(std::isnan(p->screenHeight()));
    EXPECT_EQ(p->scrollContainer(), nullptr);
    ASSERT_NE(p->contentContainer(), nullptr);
    EXPECT_FALSE(p->contentContainer()->visible());
    msUntilReady();
    EXPECT_TRUE(p->contentContainer()->visible());
    // Each container: its blocks plus the auto padding of 15.
    EXPECT_DOUBLE_EQ(p->contentHeight(), 55 + 95);
    // The second container starts where the first ends, at 40 + 15 = 55, and its own height is 60
    // + 20 + 15 = 95, which makes 150 in all.
    EXPECT_DOUBLE_EQ(p->contents()[1]->y(), 55);
}

TEST_F(ContentPageTest, StartAndStopReachEveryContainerAndBlock)
{
    auto p = build(content({container({stub({40})}), container({stub({60})})}));
    msUntilReady();
    p->start();
    for (const auto& c : p->contents()) EXPECT_EQ(c->state(), "start");
    EXPECT_EQ(stubAt(0)->state(), "start");
    EXPECT_EQ(stubAt(1)->state(), "start");
    p->stop();
    EXPECT_EQ(p->state(), "stop");
    for (const auto& c : p->contents()) EXPECT_EQ(c->state(), "stop");
    EXPECT_EQ(stubAt(1)->state(), "stop");
}

// ---------------------------------------------------------------- magnitude snap

namespace {

class MagnitudeSnapTest : public ContentPageTest {
protected:
    // Scrolls to p the way a drag ends, and lets the snap's throw finish.
    void endScrollAt(double p)
    {
        // The scroll is over within the first 200 ms, and by then the snap's throw has begun; the
        // next 1200 ms let that throw end. A position read between the two steps would be
        // somewhere on the way.
        page->scrollContainer()->scrollToPosition(TemplateContent::NONE, p, 0.1);
        advance(200);
        advance(1200);
    }
    double position() const { return page->scrollContainer()->verticalScrollPosition(); }
};

} // namespace

TEST_F(MagnitudeSnapTest, TheWindowIsAFifthOfThePageHeightWithBothBoundsExcluded)
{
    // T is the top of the magnitude block, below a block of 1000. The window reaches t = 139.6 to
    // each side: 861.4 and 1138.6 are pulled to 1000, while 860.4 and 1139.6 stay. The block of
    // 3000 at the end keeps these positions within the scroll range.
    const double T = 1000;
    const double t = 0.2 * 698;
    struct Case {
        const char* name;
        double p;
        double bar;
        double expected;
    };
    const Case cases[] = {
        {"just inside the upper bound", T - t + 1, 0, T},
        {"just inside the lower bound", T + t - 1, 0, T},
        {"on the upper bound", T - t, 0, T - t},
        {"on the lower bound", T + t, 0, T + t},
        {"far away", 200, 0, 200},
        {"with a bar of 40", T + 20, 40, T - 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stubs.clear();
        show(content({container({stub({1000}), stub({698, {}, true}), stub({3000})})}), 698, c.bar);
        msUntilReady();
        endScrollAt(c.p);
        EXPECT_NEAR(position(), c.expected, 1e-6);
        page->dispose();
        root->removeChildren();
        readies = 0;
    }
}

TEST_F(MagnitudeSnapTest, TheFirstRegisteredEntryWinsAndTopsCountTheWholeContent)
{
    show(content({container({stub({1000}), stub({100, {}, true}), stub({100, {}, true}), stub({3000})})}));
    msUntilReady();
    // The tops are 1000 and 1100, so 1050 is equally far from both and nearness cannot decide. The
    // windows follow the page height and not the block height of 100, which is why they overlap
    // here.
    endScrollAt(1050);
    EXPECT_NEAR(position(), 1000, 1e-6) << "both windows hold 1050: the first entry wins";
    page->dispose();
    root->removeChildren();
    readies = 0;

    // In the second container: the first container's height (1000 and the
    // auto padding of 15) comes first.
    show(content({container({stub({1000})}), container({stub({698, {}, true}), stub({3000})})}));
    msUntilReady();
    endScrollAt(1050);
    EXPECT_NEAR(position(), 1015, 1e-6);
}

TEST_F(MagnitudeSnapTest, TheDragDistanceIsLongUntilTheSecondScrollEventAfterTheSnap)
{
    show(content({container({stub({1000}), stub({698, {}, true}), stub({3000})})}));
    msUntilReady();
    auto* scroll = page->scrollContainer();
    scroll->scrollToPosition(TemplateContent::NONE, 1050, 0.1);
    advance(200);
    EXPECT_DOUBLE_EQ(scroll->minimumDragDistance(), 0.3) << "during the snap's throw";
    advance(1200);
    EXPECT_NEAR(position(), 1000, 1e-6);
    EXPECT_DOUBLE_EQ(scroll->minimumDragDistance(), 0.3);
    // Each set position differs from the one before, so each call causes a scroll event. The first
    // leaves 0.3 in place and the second brings back the usual 0.04.
    scroll->setVerticalScrollPosition(1001);
    EXPECT_DOUBLE_EQ(scroll->minimumDragDistance(), 0.3) << "the first scroll event is ignored";
    scroll->setVerticalScrollPosition(1002);
    EXPECT_DOUBLE_EQ(scroll->minimumDragDistance(), 0.04);
}

TEST_F(MagnitudeSnapTest, ASnapToWhereThePageAlreadyIsEndsAndLaterSnapsStillWork)
{
    show(content({container({stub({1000}), stub({698, {}, true}), stub({3000})})}));
    msUntilReady();
    endScrollAt(1000);
    EXPECT_NEAR(position(), 1000, 1e-6);
    // 1900 is far outside the window, so the page really leaves the block. The scroll to 1060 then
    // lies 60 from the top and must snap anew.
    endScrollAt(1900);
    endScrollAt(1060);
    EXPECT_NEAR(position(), 1000, 1e-6) << "the mark of the first snap was cleared";
}

TEST_F(MagnitudeSnapTest, APageWithoutAHeightIgnoresMagnitudeBlocks)
{
    auto p = build(content({container({stub({100, {}, true})})}), TemplateContent::NONE);
    msUntilReady();
    EXPECT_EQ(p->scrollContainer(), nullptr);
    EXPECT_EQ(readies, 1);
}

// ---------------------------------------------------------------- dispose

TEST_F(ContentPageTest, DisposingWithCallbacksPendingIsClean)
{
    struct Case {
        const char* name;
        double after;   // ms after building
        bool container; // dispose a container rather than the page
    };
    const Case cases[] = {
        {"the page with its containers' layouts waiting", 0, false},
        {"the page with its barrier waiting", 100, false},
        {"the page with its ready measurement waiting", 251, false},
        {"a container with its layout waiting", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        readies = changes = 0;
        auto p = build(content({container({stub({40}), stub({20, {}, false, Ready::Never})})}));
        advance(c.after);
        // Events from before the disposal do not count, only those that come after it.
        changes = 0;
        if (c.container) {
            auto first = p->contents()[0];
            first->removeFromParent(true);
        } else {
            p->removeFromParent(true);
        }
        // Longer than the 5000 ms limit, so a barrier that had survived the disposal would have
        // fired by now.
        advance(6000);
        if (!c.container) {
            EXPECT_EQ(readies, 0);
            EXPECT_EQ(changes, 0);
        } else {
            // The page keeps the disposed container in its list, so its later steps must cope with
            // such an entry.
            EXPECT_EQ(p->contents().size(), 1u);
        }
        p->dispose();
        // TearDown disposes the page it still holds, so the pointer is dropped here.
        page.reset();
    }
}
