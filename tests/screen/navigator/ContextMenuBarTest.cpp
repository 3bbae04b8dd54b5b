/*
 * Drives the navigator's context menu bar through template changes and checks when it hides, shows
 * or slides in, which controls it holds and where they stand. A test shows the start template
 * through showFirst, dispatches a request for one of the fixture's templates, then steps time with
 * frames and reads the bar in between. Pictures load asynchronously, so the layout tests pump
 * until loadsPending turns false. The bar belongs to the navigator, so showFirst has to run before
 * the bar is fetched.
 */
#include "screen/navigator/NavigatorFixture.h"

#include "application/utils/BitmapLoader.h"
#include "platform/ui/Button.h"
#include "screen/component/navigation/ContextMenuButton.h"
#include "screen/component/navigation/NavigationEntry.h"
#include "screen/navigator/ContextMenu.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace shelltest;
using screen::component::navigation::ContextMenuButton;
using screen::navigator::ScreenNavigator;

namespace {

class ContextMenuBarTest : public NavigatorFixture {
protected:
    // True while a template button still waits for its normal or hover picture. The back button is
    // among the controls too, but it fails the cast and is passed over.
    bool loadsPending() const
    {
        for (const auto& c : nav->contextMenu()->getControls())
            if (auto* b = dynamic_cast<ContextMenuButton*>(c.get()))
                if (b->isLoading("normal") || b->isLoading("hover")) return true;
        return false;
    }
    // Counts by type, so the back button does not add to the number: a bar with only that button
    // gives 0.
    int templateButtons() const
    {
        int n = 0;
        for (const auto& c : nav->contextMenu()->getControls())
            if (dynamic_cast<ContextMenuButton*>(c.get())) ++n;
        return n;
    }
};

} // namespace

// The bar through the four phases, for each kind of incoming template: what
// it shows once the new template starts to fade in, and once it is in.
TEST_F(ContextMenuBarTest, ThePhasesByKindOfTemplate)
{
    // SlidesIn means visible with a negative y, so still on its way down from above the stage;
    // Shown means visible and already at y 0.
    enum class After { Hidden, Shown, SlidesIn };
    struct Case {
        const char* name;
        const char* file;
        bool push; // a stack of two; else a swap to another entry, a stack of one
        bool immediate;
        After atFadeIn; // once the fade-in has begun
        // Also decides the last check of a case: anything but Hidden must end visible at y 0.
        After arrived;  // once the template is in
        int buttons;
        bool back;
    };
    // A conditional bar needs something to show: template buttons, or a stack of two for the back
    // button. So plain.xml pushed gives 0 buttons but a bar that slides in, while plain.xml
    // swapped in leaves it hidden. A forced bar shows in every case, even empty.
    const Case cases[] = {
        {"conditional, buttons, one", "buttons.xml", false, false, After::Hidden, After::SlidesIn, 4, false},
        {"conditional, buttons, two", "buttons.xml", true, false, After::Hidden, After::SlidesIn, 4, true},
        {"conditional, none, two", "plain.xml", true, false, After::Hidden, After::SlidesIn, 0, true},
        {"conditional, none, one", "plain.xml", false, false, After::Hidden, After::Hidden, 0, false},
        {"forced, buttons, one", "forced-buttons.xml", false, false, After::Shown, After::Shown, 4, false},
        {"forced, none, one", "forced-plain.xml", false, false, After::Shown, After::Shown, 0, false},
        {"forced, none, two", "forced-plain.xml", true, false, After::Shown, After::Shown, 0, true},
        // Immediate: no fades of templates, but the bar still slides in.
        {"immediate conditional, buttons, one", "buttons.xml", false, true, After::SlidesIn, After::SlidesIn, 4, false},
        {"immediate conditional, none, two", "plain.xml", true, true, After::SlidesIn, After::SlidesIn, 0, true},
        {"immediate conditional, none, one", "plain.xml", false, true, After::Hidden, After::Hidden, 0, false},
        {"immediate forced, buttons, two", "forced-buttons.xml", true, true, After::Shown, After::Shown, 4, true},
    };
    // The navigator exists only after showFirst, so the lambda runs that before the reference is
    // bound. All cases share this one navigator, and the reference holds for the whole loop.
    auto& bar = [&]() -> screen::navigator::ContextMenu& {
        showFirst();
        return *nav->contextMenu();
    }();
    auto expectBar = [&](After want, const char* when) {
        SCOPED_TRACE(when);
        switch (want) {
        case After::Hidden: EXPECT_FALSE(bar.visible()); break;
        case After::Shown:
            EXPECT_TRUE(bar.visible());
            EXPECT_EQ(bar.y(), 0);
            break;
        case After::SlidesIn:
            EXPECT_TRUE(bar.visible());
            EXPECT_LT(bar.y(), 0);
            break;
        }
    };
    // Back to the start entry: a swap, a stack of one, the bar hidden.
    const std::string homeUrl = buildUrl("application/templates/home.xml");
    auto reset = [&] {
        // The first case finds the start template already shown, so there is nothing to request.
        if (nav->stack().size() == 1 && nav->stack().back()->getModelBase()->source == homeUrl) return;
        auto home = request("application/templates/home.xml", true);
        (*home->data)[screen::Intent::DATA_NAVIGATION] = item("home");
        nav->entry("home")->deactivate();
        // The new template is made by the dispatch, so lastMade gives the right one only after it.
        ASSERT_TRUE(home->dispatch());
        lastMade()->sendReady();
        frames(600);
        ASSERT_EQ(nav->stack().size(), 1u);
        ASSERT_FALSE(bar.visible());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        auto link = request(std::string("application/templates/") + c.file, c.immediate);
        // Naming another navigation entry makes the request a swap; without it the template is
        // pushed on the current stack.
        if (!c.push) (*link->data)[screen::Intent::DATA_NAVIGATION] = item("collection");
        ASSERT_TRUE(link->dispatch());
        // An immediate request has no fade-out to wait for. No frame runs before the next check,
        // so a bar that slides in is still above y 0 there.
        if (c.immediate) {
            lastMade()->sendReady();
        } else {
            // The old template's fade-out; the bar was hidden and stays so.
            frames(550);
            lastMade()->sendReady();
            // 100 ms into the fade-in the transition must still be running, otherwise the check
            // below would look at the wrong phase.
            frames(100);
            ASSERT_TRUE(nav->inTransition());
        }
        expectBar(c.atFadeIn, "fade-in begun");
        EXPECT_EQ(templateButtons(), c.buttons);
        frames(500);
        // A conditional bar starts its slide only when the template is in, so here it is still
        // above y 0. After an immediate change the slide began 500 ms earlier, so its state is not
        // checked at this point.
        if (!c.immediate) expectBar(c.arrived, "template in");
        ASSERT_FALSE(nav->inTransition());
        EXPECT_EQ(nav->stack().size(), c.push ? 2u : 1u);
        EXPECT_EQ(nav->backButton()->visible(), c.back);
        frames(600);
        EXPECT_EQ(bar.visible(), c.arrived != After::Hidden);
        if (bar.visible()) {
            EXPECT_EQ(bar.y(), 0);
        }
    }
}

// A push must fade the bar out together with the old template, drop that template's buttons and
// keep the back button for the next one.
TEST_F(ContextMenuBarTest, LeavingFadesTheBarAndDropsTheTemplatesButtons)
{
    // With this off, the templates requested below come in without a sendReady from the test.
    templatesAnnounceReady = false;
    showFirst();
    auto& bar = *nav->contextMenu();
    ASSERT_TRUE(request("application/templates/buttons.xml", true)->dispatch());
    frames(600);
    ASSERT_TRUE(bar.visible());
    ASSERT_EQ(templateButtons(), 4);
    // Weak pointers, so the test itself does not keep the buttons alive. Gone or disposed are both
    // accepted below.
    std::vector<std::weak_ptr<platform::display::DisplayObject>> buttons;
    for (const auto& c : bar.getControls())
        if (dynamic_cast<ContextMenuButton*>(c.get())) buttons.push_back(c);
    // A push: the bar fades with the leaving template, untouchable.
    ASSERT_TRUE(request("application/templates/plain.xml")->dispatch());
    // Half-way through the fade-out, so alpha must lie strictly between 0 and 1.
    frames(250);
    EXPECT_FALSE(bar.touchable());
    EXPECT_GT(bar.alpha(), 0);
    EXPECT_LT(bar.alpha(), 1);
    frames(300);
    EXPECT_EQ(templateButtons(), 0);
    for (const auto& b : buttons) {
        auto held = b.lock();
        EXPECT_TRUE(!held || held->isDisposed());
    }
    EXPECT_EQ(bar.getControl(ScreenNavigator::CONTROL_BACK), nav->backButton());
    frames(1200);
    // In again with the back button alone.
    EXPECT_TRUE(bar.visible());
    EXPECT_TRUE(bar.touchable());
    EXPECT_EQ(bar.alpha(), 1);
    EXPECT_TRUE(nav->backButton()->visible());
    // The left margin is 7 units times the theme's scale, rounded to a whole pixel: a scale of 1.5
    // gives 10.5, so 11.
    EXPECT_EQ(nav->backButton()->x(), std::round(7 * screen::theme::VelmoTheme::current()->scale()));
}

// The layout is first made without icons and must be corrected when they arrive. The control order
// is the back button, then the four template buttons, the last of them on the right side.
TEST_F(ContextMenuBarTest, AnIconArrivingAfterTheLayoutMovesTheButtonsAfterIt)
{
    templatesAnnounceReady = false;
    showFirst();
    auto& bar = *nav->contextMenu();
    ASSERT_TRUE(request("application/templates/buttons.xml", true)->dispatch());
    ASSERT_TRUE(loadsPending()) << "laid out before any icon arrived";
    const auto controls = bar.getControls();
    ASSERT_EQ(controls.size(), 5u);
    const double s = screen::theme::VelmoTheme::current()->scale();
    auto* first = static_cast<ContextMenuButton*>(controls[1].get());
    const double firstWidthBefore = first->getMaximumWidth();
    const double secondBefore = controls[2]->x();
    const double lastRightBefore = controls[4]->x();
    // Width and gap are rounded together, then the sum with x is rounded again. With x 60, width
    // 80.3 and scale 1.5 the gap is 33, so 113.3 becomes 113 and the next button stands at 173.
    EXPECT_EQ(secondBefore, std::round(controls[1]->x() + std::round(firstWidthBefore + 22 * s)));
    const double firstX = controls[1]->x();
    EXPECT_EQ(firstX, std::round(controls[0]->x() + std::round(controls[0]->width() + 22 * s)));

    ASSERT_TRUE(testsupport::pumpUntil([&] { return !loadsPending(); }));
    EXPECT_GT(first->getMaximumWidth(), firstWidthBefore);
    EXPECT_GT(controls[2]->x(), secondBefore);
    // The place is reckoned from the maximum width, not the current one, so a button that widens
    // on hover does not run into its neighbour.
    EXPECT_EQ(controls[2]->x(), std::round(controls[1]->x() + std::round(first->getMaximumWidth() + 22 * s)));
    // On the right side the buttons after the first move leftwards.
    EXPECT_LT(controls[4]->x(), lastRightBefore);
    // The first button hangs on the back button alone, so its own icon must not move it.
    EXPECT_EQ(controls[1]->x(), firstX);
}

TEST_F(ContextMenuBarTest, AButtonDisposedWithLoadsPendingHearsNothingMore)
{
    templatesAnnounceReady = false;
    showFirst();
    auto& bar = *nav->contextMenu();
    // The button model of the template file with four buttons.
    auto file = model::ModelParser::parseSource("application/templates/buttons.xml");
    auto templ = std::dynamic_pointer_cast<model::tmpl::ModelTemplateBase>(file);
    ASSERT_TRUE(templ && templ->contextMenu && !templ->contextMenu->empty());
    using application::utils::BitmapLoader;
    // The count is shared by all loads, and the bar may have some of its own, so the test compares
    // with the value before.
    const std::size_t pendingBefore = BitmapLoader::pendingCount();
    auto button = std::make_shared<ContextMenuButton>(bar.menuName(), templ->contextMenu->front(),
                                                      ContextMenuButton::NONE, bar.menuHeight());
    ASSERT_TRUE(button->isLoading("normal"));
    ASSERT_TRUE(button->isLoading("hover"));
    // One load for the normal picture and one for the hover picture.
    EXPECT_EQ(BitmapLoader::pendingCount(), pendingBefore + 2);
    std::weak_ptr<ContextMenuButton> weak = button;
    button->dispose();
    EXPECT_EQ(BitmapLoader::pendingCount(), pendingBefore) << "both loads aborted";
    EXPECT_FALSE(button->isLoading("normal"));
    button.reset();
    // The test held the only owner left, so an aborted load may not keep the button alive.
    EXPECT_TRUE(weak.expired());
    // The loads were aborted: nothing calls back into the button, and a
    // later button over the same pictures still gets its icons.
    auto next = std::make_shared<ContextMenuButton>(bar.menuName(), templ->contextMenu->front(),
                                                    ContextMenuButton::NONE, bar.menuHeight());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !next->isLoading("normal") && !next->isLoading("hover"); }));
    // The hover icon is 40 pixels wide and the normal one 30, so the maximum is 10 above the width
    // at rest.
    EXPECT_EQ(next->getMaximumWidth(), std::round(next->width()) + 10);
    frames(100);
    next->dispose();
}
