#include "util/ScrollManager.h"

#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollContainer.h"
#include "support/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using platform::display::Quad;
using platform::ui::Button;
using platform::ui::ScrollContainer;
using platform::ui::ScrollPolicy;
using util::ScrollManager;

namespace {

enum class Scrolls { Vertical, Horizontal, Both };

// A content page (vertical) holding a gallery (horizontal, snapping to
// pages) 100 units below its top, and a button beside them.
class ScrollManagerTest : public uitest::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        page = makeContainer(Scrolls::Vertical, 400, 400, 400, 2000);
        root->addChild(page);
        gallery = makeContainer(Scrolls::Horizontal, 400, 200, 1600, 200);
        gallery->setSnapToPages(true);
        gallery->setY(100);
        page->addChild(gallery);
        button = std::make_shared<Button>();
        button->setLabel("Link");
        button->setPosition(600, 100);
        button->setSize(100, 40);
        root->addChild(button);
        page->validate();
        gallery->validate();
        button->validate();
    }

    void TearDown() override
    {
        touches.touchEnded(0, last);
        root->removeChildren(0, -1, true);
        EXPECT_EQ(ScrollManager::owner(), nullptr);
        EXPECT_FALSE(ScrollManager::isRegistered(*page));
        UiFixture::TearDown();
    }

    static std::shared_ptr<ScrollContainer> makeContainer(Scrolls scrolls, double w, double h, double cw, double ch)
    {
        auto c = std::make_shared<ScrollContainer>();
        c->setSize(w, h);
        c->setHorizontalScrollPolicy(scrolls == Scrolls::Vertical ? ScrollPolicy::Off : ScrollPolicy::Auto);
        c->setVerticalScrollPolicy(scrolls == Scrolls::Horizontal ? ScrollPolicy::Off : ScrollPolicy::Auto);
        c->addChild(std::make_shared<Quad>(cw, ch, 0x808080));
        return c;
    }

    // Puts the finger down and drags by `by` in ten one-frame steps.
    void drag(QPointF from, QPointF by)
    {
        touches.touchBegan(0, from);
        dragBy(0, from, by, 10);
        last = from + by;
    }
    void lift()
    {
        touches.touchEnded(0, last);
        frame();
    }

    std::shared_ptr<ScrollContainer> page;
    std::shared_ptr<ScrollContainer> gallery;
    std::shared_ptr<Button> button;
    QPointF last;
};

} // namespace

TEST_F(ScrollManagerTest, AVerticalDragOnTheGalleryGoesToThePage)
{
    ScrollManager::add(*page, 10);
    ScrollManager::add(*gallery);
    ScrollManager::addControl(*button);

    // Both begin at the first move, the gallery (under the finger) first.
    touches.touchBegan(0, {200, 200});
    frame();
    touches.touchMoved(0, {194, 195});
    EXPECT_EQ(ScrollManager::candidateCount(), 2u);
    frame();
    touches.touchMoved(0, {188, 160}); // measured at the decision: 12 across, 40 down
    dragBy(0, {188, 160}, {-12, -60}, 8);
    last = {176, 100};
    ASSERT_EQ(ScrollManager::owner(), page.get());
    EXPECT_EQ(ScrollManager::candidateCount(), 0u);
    EXPECT_FALSE(ScrollManager::isGathering());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(gallery->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_GT(page->verticalScrollPosition(), 50);

    // The gallery had begun to move; it slides back onto its page.
    EXPECT_TRUE(gallery->isAnimating());
    EXPECT_GT(gallery->horizontalScrollPosition(), 0);
    clock.advance(600);
    EXPECT_EQ(gallery->horizontalScrollPosition(), 0);
    EXPECT_EQ(gallery->horizontalPageIndex(), 0);

    lift();
    EXPECT_EQ(ScrollManager::owner(), nullptr);
    EXPECT_TRUE(gallery->isEnabled());
    EXPECT_TRUE(button->isEnabled());
}

namespace {

// Two vertical containers under the finger, the page (20) and an inner one
// (10), and a third beside them. The inner one loses a vertical drag and,
// not snapping to pages, ends its interaction when it is disabled; the
// test decides what its screen does then.
class LoserTest : public ScrollManagerTest {
protected:
    void SetUp() override
    {
        ScrollManagerTest::SetUp();
        inner = makeContainer(Scrolls::Vertical, 300, 300, 300, 900);
        inner->setY(50);
        page->addChild(inner);
        inner->validate();
        sidebar = makeContainer(Scrolls::Vertical, 100, 300, 100, 900);
        sidebar->setX(800);
        root->addChild(sidebar);
        ScrollManager::add(*page, 20);
        ScrollManager::add(*inner, 10);
        ScrollManager::add(*sidebar);
        ScrollManager::addControl(*button);
    }
    void whenTheLoserEnds(std::function<void()> fn)
    {
        inner->addEventListener(ScrollContainer::EVENT_END_INTERACTION,
                                platform::makeListener([fn = std::move(fn), done = false](platform::Event&) mutable {
                                    if (!std::exchange(done, true)) fn();
                                }));
    }

    std::shared_ptr<ScrollContainer> inner;
    std::shared_ptr<ScrollContainer> sidebar;
};

} // namespace

TEST_F(LoserTest, WhoeverHearsALoserEndItsInteractionMayRegisterAndLeave)
{
    // Its screen adds containers of its own and takes the button away.
    std::vector<std::shared_ptr<ScrollContainer>> added;
    whenTheLoserEnds([&] {
        for (int i = 0; i < 20; ++i) {
            auto c = makeContainer(Scrolls::Vertical, 50, 50, 50, 200);
            c->setX(600);
            root->addChild(c);
            ScrollManager::add(*c);
            added.push_back(c);
        }
        button->removeFromParent();
    });

    drag({100, 300}, {0, -90});
    ASSERT_EQ(ScrollManager::owner(), page.get());
    ASSERT_EQ(added.size(), 20u);
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_FALSE(sidebar->isEnabled());
    for (const auto& c : added) EXPECT_FALSE(c->isEnabled());
    EXPECT_FALSE(ScrollManager::isRegisteredControl(*button));
    EXPECT_TRUE(button->isEnabled());

    lift();
    EXPECT_TRUE(inner->isEnabled());
    EXPECT_TRUE(sidebar->isEnabled());
    for (const auto& c : added) EXPECT_TRUE(c->isEnabled());
    root->addChild(button);
}

TEST_F(LoserTest, AScreenChangeThenLeavesNothingDisabled)
{
    whenTheLoserEnds([] { ScrollManager::free(); });
    drag({100, 300}, {0, -90});
    EXPECT_NE(ScrollManager::owner(), page.get());
    EXPECT_TRUE(sidebar->isEnabled());
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(LoserTest, TheOwnerLeavingThenLeavesNothingDisabled)
{
    whenTheLoserEnds([this] { page->removeFromParent(); });
    drag({100, 300}, {0, -90});
    EXPECT_EQ(page->parent(), nullptr);
    EXPECT_EQ(ScrollManager::owner(), nullptr);
    EXPECT_TRUE(sidebar->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    root->addChild(page);
}

TEST_F(ScrollManagerTest, AHorizontalDragGoesToTheGalleryDespiteItsLowerPriority)
{
    ScrollManager::add(*page, 10);
    ScrollManager::add(*gallery);

    drag({200, 200}, {-100, 30});
    ASSERT_EQ(ScrollManager::owner(), gallery.get());
    EXPECT_FALSE(page->isEnabled());
    EXPECT_GT(gallery->horizontalScrollPosition(), 50);
    const double pagePosition = page->verticalScrollPosition();

    // Further moves scroll only the owner.
    dragBy(0, last, {-50, 60}, 5);
    EXPECT_EQ(page->verticalScrollPosition(), pagePosition);

    ScrollManager::free(); // a screen change ends the ownership as well
    EXPECT_EQ(ScrollManager::owner(), nullptr);
    EXPECT_TRUE(page->isEnabled());
    ScrollManager::free(); // nothing owned: nothing happens
    EXPECT_TRUE(page->isEnabled());
}

TEST_F(ScrollManagerTest, BetweenContainersOfOneDirectionTheHigherPriorityWins)
{
    auto inner = makeContainer(Scrolls::Vertical, 300, 300, 300, 900);
    inner->setY(50);
    page->addChild(inner);
    inner->validate();

    struct Case {
        double pagePriority;
        double innerPriority;
        bool pageWins;
    };
    const Case cases[] = {{20, 10, true}, {10, 20, false}, {0, NAN, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pagePriority);
        ScrollManager::add(*page, c.pagePriority);
        ScrollManager::add(*inner, c.innerPriority);
        ScrollManager::add(*inner, 99); // already registered: keeps its priority
        touches.touchBegan(0, {100, 300});
        touches.touchMoved(0, {100, 290});
        EXPECT_EQ(ScrollManager::candidateCount(), 2u);
        dragBy(0, {100, 290}, {0, -90}, 9);
        last = {100, 200};
        ASSERT_NE(ScrollManager::owner(), nullptr);
        // Equal priorities (NaN counts as 0): the container under the finger
        // asks first and wins.
        EXPECT_EQ(ScrollManager::owner(), c.pageWins ? page.get() : inner.get());
        lift();
        EXPECT_EQ(ScrollManager::owner(), nullptr);
        clock.advance(2000);
        // Registrations end when the containers leave the stage.
        page->removeFromParent();
        EXPECT_FALSE(ScrollManager::isRegistered(*page));
        EXPECT_FALSE(ScrollManager::isRegistered(*inner));
        root->addChild(page);
        page->setVerticalScrollPosition(0);
        inner->setVerticalScrollPosition(0);
    }
}

TEST_F(ScrollManagerTest, OwnershipDisablesOnlyWhatIsVisibleAndReleasesOnlyWhatItDisabled)
{
    auto hidden = makeContainer(Scrolls::Vertical, 200, 200, 200, 800);
    hidden->setX(600);
    hidden->setY(300);
    hidden->setVisible(false);
    root->addChild(hidden);
    auto disabledButton = std::make_shared<Button>();
    disabledButton->setEnabled(false);
    root->addChild(disabledButton);

    auto offButton = std::make_shared<Button>();
    root->addChild(offButton);

    ScrollManager::add(*page, 10);
    ScrollManager::add(*hidden);
    ScrollManager::addControl(*button);
    ScrollManager::addControl(*offButton);
    ScrollManager::addControl(*disabledButton); // disabled: never taken
    // Its screen turns this one off before the drag.
    offButton->setEnabled(false);
    EXPECT_FALSE(ScrollManager::isRegisteredControl(*disabledButton));

    drag({100, 300}, {0, -80});
    ASSERT_EQ(ScrollManager::owner(), page.get());
    EXPECT_TRUE(hidden->isEnabled());
    EXPECT_FALSE(button->isEnabled());

    // Newcomers during the drag are disabled at once.
    auto late = makeContainer(Scrolls::Horizontal, 200, 100, 800, 100);
    late->setX(600);
    late->setY(600);
    root->addChild(late);
    ScrollManager::add(*late);
    EXPECT_FALSE(late->isEnabled());
    auto lateButton = std::make_shared<Button>();
    root->addChild(lateButton);
    ScrollManager::addControl(*lateButton);
    EXPECT_FALSE(lateButton->isEnabled());

    lift();
    EXPECT_EQ(ScrollManager::owner(), nullptr);
    EXPECT_TRUE(late->isEnabled());
    EXPECT_TRUE(lateButton->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(offButton->isEnabled()) << "enabled by nobody but its own screen";
    EXPECT_FALSE(disabledButton->isEnabled());

    // A control that leaves the stage while disabled by the arbiter is enabled.
    drag({100, 300}, {0, -80});
    ASSERT_EQ(ScrollManager::owner(), page.get());
    EXPECT_FALSE(lateButton->isEnabled());
    lateButton->removeFromParent();
    EXPECT_TRUE(lateButton->isEnabled());
    EXPECT_FALSE(ScrollManager::isRegisteredControl(*lateButton));
}

TEST_F(ScrollManagerTest, TheOwnerLeavingTheStageReleasesEverything)
{
    ScrollManager::add(*page, 10);
    ScrollManager::add(*gallery);
    ScrollManager::addControl(*button);
    drag({200, 200}, {-100, 20});
    ASSERT_EQ(ScrollManager::owner(), gallery.get());
    EXPECT_FALSE(button->isEnabled());

    gallery->removeFromParent();
    EXPECT_EQ(ScrollManager::owner(), nullptr);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(ScrollManager::isRegistered(*gallery));

    // The next drag starts a new gathering.
    lift();
    drag({100, 300}, {0, -80});
    EXPECT_EQ(ScrollManager::owner(), page.get());
}

TEST_F(ScrollManagerTest, ACandidateThatLeavesDuringTheWindowIsNeitherMeasuredNorChosen)
{
    ScrollManager::add(*page, 10);
    ScrollManager::add(*gallery, 50);

    // The gallery asks first (a mostly horizontal drag), then the page.
    touches.touchBegan(0, {200, 200});
    touches.touchMoved(0, {190, 200});
    EXPECT_EQ(ScrollManager::candidateCount(), 1u);
    EXPECT_TRUE(ScrollManager::isGathering());
    touches.touchMoved(0, {185, 160});
    EXPECT_EQ(ScrollManager::candidateCount(), 2u);
    last = {185, 160};

    gallery->removeFromParent();
    EXPECT_EQ(ScrollManager::candidateCount(), 1u);
    frames(2);
    // Measured on the page: 15 across, 40 down, so the page takes it.
    EXPECT_EQ(ScrollManager::owner(), page.get());
    EXPECT_EQ(ScrollManager::candidateCount(), 0u);
    EXPECT_TRUE(gallery->isEnabled());
}

TEST_F(ScrollManagerTest, AWindowWhoseCandidatesAllLeftChoosesNobodyAndEmptiesItself)
{
    ScrollManager::add(*page, 10);
    ScrollManager::addControl(*button);
    touches.touchBegan(0, {100, 300});
    touches.touchMoved(0, {100, 250});
    last = {100, 250};
    EXPECT_EQ(ScrollManager::candidateCount(), 1u);
    ScrollManager::free(); // nothing owned: the window still decides

    page->removeFromParent();
    frames(2);
    EXPECT_EQ(ScrollManager::owner(), nullptr);
    EXPECT_EQ(ScrollManager::candidateCount(), 0u);
    EXPECT_FALSE(ScrollManager::isGathering());
    EXPECT_TRUE(button->isEnabled());
    lift();

    // Back on the stage and registered again, it gathers anew.
    root->addChild(page);
    ScrollManager::add(*page, 10);
    drag({100, 300}, {0, -80});
    EXPECT_EQ(ScrollManager::owner(), page.get());
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(ScrollManagerTest, ADragThatFitsNoCandidateIsDecidedAmongAll)
{
    // Two horizontal-only containers on a vertical drag: neither passes the
    // direction filter, so both are considered and the priority decides.
    auto other = makeContainer(Scrolls::Horizontal, 400, 200, 1600, 200);
    other->setY(100);
    page->removeChild(gallery.get());
    root->removeChild(page.get());
    root->addChild(other);
    other->addChild(gallery);
    gallery->setY(0);
    other->validate();

    ScrollManager::add(*other, 5);
    ScrollManager::add(*gallery, 1);
    drag({200, 150}, {12, -100});
    EXPECT_EQ(ScrollManager::owner(), other.get());
    lift();
    root->addChild(page);
}

TEST_F(ScrollManagerTest, NotRegisteredContainersScrollOnTheirOwn)
{
    drag({100, 300}, {0, -80});
    EXPECT_EQ(ScrollManager::owner(), nullptr);
    EXPECT_EQ(ScrollManager::candidateCount(), 0u);
    EXPECT_GT(page->verticalScrollPosition(), 40);
}
