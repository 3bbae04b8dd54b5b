// The named context-menu bar: the registry of bars on the stage, keyed
// controls, and the default layout.
#include "application/screen/component/ContextMenu.h"
#include "application/screen/component/ContextMenuLayout.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using application::screen::component::ContextMenu;
using application::screen::component::ContextMenuLayout;
using platform::display::DisplayObject;
using platform::display::Quad;
using platform::display::Stage;

namespace {

// Height and colour are the same for each control; the tests tell controls apart by width, which
// is also what the layout adds up.
std::shared_ptr<Quad> control(double width)
{
    return std::make_shared<Quad>(width, 20, 0x336699);
}

// Counts how often a bar asks to be laid out.
struct CountingLayout : ContextMenuLayout {
    // Read as a difference around a step, since setting up a bar may already have laid it out.
    int calls = 0;
    void layout(ContextMenu& menu) override
    {
        ++calls;
        ContextMenuLayout::layout(menu);
    }
};

class ContextMenuTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The registry is static and outlives a test. A bar left in it would make the next test's
        // bar of the same name be refused, so it is emptied before the stage goes.
        ContextMenu::disposeAll();
        stage->dispose();
    }

    // Builds a bar without staging it, so it is not registered yet and several bars of one name
    // can exist side by side.
    std::shared_ptr<ContextMenu> bar(const std::string& name = "screen-navigator")
    {
        return std::make_shared<ContextMenu>(name, QRectF(0, 0, 1024, 60));
    }

    std::shared_ptr<Stage> stage = std::make_shared<Stage>(1024, 768);
};

} // namespace

TEST_F(ContextMenuTest, ConstructionRoundsAndDrawsTheBackground)
{
    // Position and size are rounded separately, halves up: 10.5 becomes 11 and 300.5 becomes 301,
    // so the right edge lands on 312 although the given values add up to 311.
    auto m = std::make_shared<ContextMenu>("m", QRectF(10.5, 20.4, 300.5, 49.5), 0x112233, 0.5);
    EXPECT_EQ(m->menuName(), "m");
    EXPECT_DOUBLE_EQ(m->x(), 11);
    EXPECT_DOUBLE_EQ(m->y(), 20);
    EXPECT_DOUBLE_EQ(m->menuWidth(), 301);
    EXPECT_DOUBLE_EQ(m->menuHeight(), 50);
    EXPECT_DOUBLE_EQ(m->height(), 50);

    // The background is a child like the controls are, but getControls() leaves it out. Child
    // counts in these tests are therefore one higher than control counts.
    ASSERT_EQ(m->numChildren(), 1);
    auto background = std::dynamic_pointer_cast<Quad>(m->getChildAt(0));
    ASSERT_TRUE(background);
    EXPECT_EQ(background->color(), 0x112233u);
    EXPECT_DOUBLE_EQ(background->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(background->width(), 301);
    EXPECT_TRUE(m->getControls().empty()) << "the background is no control";
}

TEST_F(ContextMenuTest, BarsRegisterByNameWhileOnTheStage)
{
    auto first = bar();
    EXPECT_EQ(ContextMenu::get("screen-navigator"), nullptr) << "constructed, never staged";

    stage->addChild(first);
    EXPECT_EQ(ContextMenu::get("screen-navigator"), first);

    // A second bar of the name is refused, stays unregistered and tries again later.
    auto second = bar();
    // The exception comes out of addChild itself. It is caught by hand so that its message can be
    // compared too.
    try {
        stage->addChild(second);
        FAIL() << "a second bar of one name was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "A context menu with given name already exists!");
    }
    EXPECT_EQ(ContextMenu::get("screen-navigator"), first);
    // Registration is tried when a bar comes onto the stage, so the refused bar is taken off first
    // to make the later addChild a fresh addition.
    second->removeFromParent();

    // Leaving the stage frees the name; the other bar takes it on its next addition.
    first->removeFromParent();
    EXPECT_EQ(ContextMenu::get("screen-navigator"), nullptr);
    stage->addChild(second);
    EXPECT_EQ(ContextMenu::get("screen-navigator"), second);

    // Another name is independent; the first bar comes back under its own when free.
    auto other = bar("other");
    stage->addChild(other);
    EXPECT_EQ(ContextMenu::get("other"), other);
    second->removeFromParent();
    stage->addChild(first);
    EXPECT_EQ(ContextMenu::get("screen-navigator"), first);
}

TEST_F(ContextMenuTest, DisposeAllEmptiesTheRegistry)
{
    // One bar sits inside a holder and the other directly on the stage, so both depths are covered
    // by the registry.
    auto holder = std::make_shared<platform::display::Sprite>();
    stage->addChild(holder);
    auto a = bar("a");
    auto b = bar("b");
    holder->addChild(a);
    stage->addChild(b);
    a->addControl("x", control(10));
    // Held here so that the control can still be asked about its disposal after the bar has let go
    // of it.
    auto x = a->getControl("x");

    ContextMenu::disposeAll();
    EXPECT_EQ(ContextMenu::get("a"), nullptr);
    EXPECT_EQ(ContextMenu::get("b"), nullptr);
    EXPECT_EQ(a->parent(), nullptr) << "taken off the stage";
    EXPECT_TRUE(a->isDisposed());
    EXPECT_TRUE(b->isDisposed());
    EXPECT_TRUE(x->isDisposed()) << "its controls go with it";

    // A restart builds a bar of the same name anew.
    auto again = bar("a");
    stage->addChild(again);
    EXPECT_EQ(ContextMenu::get("a"), again);
}

TEST_F(ContextMenuTest, ABarThatIsGoneIsNotFound)
{
    {
        // Disposed while still on the stage, so the lookup has to give null even before the bar is
        // removed. The scope then drops this handle, and the name must be free for the next bar.
        auto m = bar("gone");
        stage->addChild(m);
        m->dispose();
        EXPECT_EQ(ContextMenu::get("gone"), nullptr) << "a disposed bar is not handed out";
        m->removeFromParent();
    }
    auto m = bar("gone");
    stage->addChild(m);
    EXPECT_EQ(ContextMenu::get("gone"), m);
}

TEST_F(ContextMenuTest, KeyedControls)
{
    auto m = bar();
    auto a = control(10), b = control(20), c = control(30);
    m->addControl("a", a);
    m->addControl("b", b);
    EXPECT_TRUE(m->hasControl("a"));
    EXPECT_EQ(m->getControl("b"), b);
    EXPECT_EQ(m->getControl("none"), nullptr);

    // A name in use: the old control is disposed and the new one goes to the end.
    m->addControl("a", c);
    EXPECT_TRUE(a->isDisposed());
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(m->getControls(), (std::vector<ContextMenu::Control>{b, c}));
    // The width identifies the child: the background is 1024 wide, the controls at most 30.
    EXPECT_EQ(m->getChildAt(0)->width(), 1024) << "the background stays first";
    // Replacing "a" does not reuse its place: the children are now the background at 0, b at 1 and
    // c at 2.
    EXPECT_EQ(m->getChildIndex(c.get()), 2);

    // Removing without disposal leaves the control usable elsewhere.
    m->removeControl("b", false);
    EXPECT_FALSE(b->isDisposed());
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_FALSE(m->hasControl("b"));
    auto elsewhere = std::make_shared<platform::display::Sprite>();
    elsewhere->addChild(b);

    m->removeControl("none"); // nothing held: nothing happens
    // The name "a" now stands for c, so it is c that goes. Without the second argument the removed
    // control is disposed.
    m->removeControl("a");
    EXPECT_TRUE(c->isDisposed());
    EXPECT_EQ(m->numChildren(), 1);
}

TEST_F(ContextMenuTest, PurgeKeepsWhatItIsToldAndNeverLaysOut)
{
    auto layout = std::make_shared<CountingLayout>();
    auto m = bar();
    m->setLayout(layout);
    auto a = control(10), b = control(20), c = control(30), d = control(40);
    m->addControl("a", a);
    m->addControl("b", b);
    m->addControl("c", c);
    m->addControl("d", d);
    // Taken after the setup, so that only layouts caused by the purges would show in the final
    // comparison.
    const int calls = layout->calls;

    // The list names d before b on purpose: the result follows the order in the bar, not the order
    // of the argument.
    m->purge({d, b});
    EXPECT_EQ(m->getControls(), (std::vector<ContextMenu::Control>{b, d})) << "kept in their order";
    EXPECT_TRUE(a->isDisposed());
    EXPECT_TRUE(c->isDisposed());
    EXPECT_EQ(m->getControl("d"), d);

    // This form empties the bar of controls; false leaves them undisposed, so b and d stay usable.
    m->purge(false);
    EXPECT_TRUE(m->getControls().empty());
    EXPECT_EQ(m->numChildren(), 1) << "only the background";
    EXPECT_FALSE(b->isDisposed());
    EXPECT_EQ(layout->calls, calls);
}

TEST_F(ContextMenuTest, AutoLayout)
{
    struct Step {
        const char* what;
        void (*act)(ContextMenu&, const std::shared_ptr<ContextMenuLayout>&);
    };
    // The steps build on each other and must run in this order: the layout has to be set before
    // additions can be counted, and "x" has to be there before it can be removed.
    const Step steps[] = {
        {"setLayout", [](ContextMenu& m, const std::shared_ptr<ContextMenuLayout>& l) { m.setLayout(l); }},
        {"addControl",
         [](ContextMenu& m, const std::shared_ptr<ContextMenuLayout>&) { m.addControl("x", control(5)); }},
        {"removeControl", [](ContextMenu& m, const std::shared_ptr<ContextMenuLayout>&) { m.removeControl("x"); }},
    };
    for (bool autoLayout : {true, false}) {
        auto layout = std::make_shared<CountingLayout>();
        auto m = bar();
        // Set before the first step, because setLayout() itself lays out when the flag is on.
        m->autoLayout = autoLayout;
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(step.what) + (autoLayout ? " with" : " without") + " autoLayout");
            // The counter runs on through the steps, so each is measured from its own starting
            // value.
            const int before = layout->calls;
            step.act(*m, layout);
            EXPECT_EQ(layout->calls - before, autoLayout ? 1 : 0);
        }
        const int before = layout->calls;
        m->layout(); // always
        EXPECT_EQ(layout->calls - before, 1);
    }
    // Without a layout, laying out does nothing.
    auto m = bar();
    m->addControl("x", control(5));
    m->layout();
    EXPECT_EQ(m->getLayout(), nullptr);
}

TEST_F(ContextMenuTest, DefaultLayoutPlacesVisibleControlsFromTheLeft)
{
    auto layout = std::make_shared<ContextMenuLayout>();
    // Padding is multiplied by scale, control widths are not: 10 * 1.5 gives 15, so the first
    // control is at 15. The last one is at 15 + 100 + 15 = 130. Had the hidden control taken room,
    // it would be at 215.
    layout->padding = 10;
    layout->scale = 1.5;
    auto m = bar();
    auto first = control(100), hidden = control(70), last = control(50);
    hidden->setVisible(false);
    // The x of 3 and the y of 7 below are values the layout would not produce, so an unwanted
    // write to either would be noticed.
    hidden->setX(3);
    first->setY(7);
    m->addControl("first", first);
    m->addControl("hidden", hidden);
    m->addControl("last", last);
    // Set last, so this one call places all three controls; no explicit layout() is needed.
    m->setLayout(layout);

    EXPECT_DOUBLE_EQ(first->x(), 15);
    EXPECT_DOUBLE_EQ(last->x(), 130);
    EXPECT_DOUBLE_EQ(hidden->x(), 3) << "skipped, takes no room";
    EXPECT_DOUBLE_EQ(first->y(), 7) << "vertical placement is the owner's";
}
