/*
 * Drives a screen navigator through whole template changes and checks its stack, the visible
 * template, the active navigation entry and the count of change events. A usual test shows the
 * first template, dispatches an intent request, runs frames while the old template fades out,
 * calls sendReady() on the new one and runs frames again while it fades in. With
 * templatesAnnounceReady set to false the navigator does not wait for that call. What dispatch()
 * returns and the events an Outcome collects tell whether a request was accepted, refused or
 * finished.
 */
#include "screen/navigator/NavigatorFixture.h"

#include "platform/ui/Button.h"
#include "screen/component/navigation/ContextMenuButton.h"
#include "screen/component/navigation/NavigationEntryButton.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/navigator/ScreenNavigator.h"

#include <gtest/gtest.h>

using namespace shelltest;
using screen::Intent;
using screen::navigator::ScreenNavigator;

namespace {

using ScreenNavigatorTest = NavigatorFixture;

} // namespace

TEST_F(ScreenNavigatorTest, TheFirstTemplateShowsWithoutAFadeAndChangeFollowsAtOnce)
{
    useNavigation();
    auto first = lastMade();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->source(), buildUrl("application/templates/home.xml"));
    EXPECT_FALSE(first->visible());
    // Until "ready" arrives the template is built but hidden and no change is counted. The
    // navigator already reports a transition in this phase.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(nav->inTransition());
    first->sendReady();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(first->visible());
    // No frames have run since sendReady(), so a full alpha here proves that the first template
    // skips the fade-in.
    EXPECT_EQ(first->alpha(), 1);
    EXPECT_EQ(first->state(), "start");
    EXPECT_FALSE(nav->inTransition());
    EXPECT_TRUE(nav->entry("home")->isActivated());
    // The splash fades at the first change.
    ASSERT_NE(root().splash(), nullptr);
    frames(600);
    EXPECT_EQ(root().splash(), nullptr);
    // Placement: the content width, the height down to the navigation row.
    EXPECT_EQ(first->screenWidth(), 1024);
    EXPECT_EQ(first->screenHeight(), nav->contentHeight());
    // Index 0 is the back of the root's child list, so the root's other children lie in front of
    // the navigator.
    EXPECT_EQ(root().getChildIndex(nav.get()), 0);
}

TEST_F(ScreenNavigatorTest, RequestsWhileBusyAreRefused)
{
    auto first = showFirst();
    // A swap to another entry: refused during its fade-out...
    auto swap = request("application/templates/plain.xml");
    (*swap->data)[Intent::DATA_NAVIGATION] = item("collection");
    // True only means that the request was accepted. The swap itself runs in the frames that
    // follow.
    EXPECT_TRUE(swap->dispatch());
    frames(200);
    Outcome during;
    auto second = request("application/templates/buttons.xml");
    // The watcher has to be attached before dispatch(), because a refusal reports its error within
    // that call.
    during.watch(*second);
    EXPECT_FALSE(second->dispatch());
    EXPECT_EQ(during.events, std::vector<std::string>{"error"});
    // ...and while the new template waits for its "ready".
    frames(400);
    // A swap disposes the old template once it has faded out, before the new one is ready, so at
    // this point nothing is visible yet.
    EXPECT_TRUE(first->isDisposed());
    auto waiting = lastMade();
    ASSERT_NE(waiting, first);
    Outcome whileWaiting;
    auto third = request("application/templates/buttons.xml");
    whileWaiting.watch(*third);
    EXPECT_FALSE(third->dispatch());
    EXPECT_EQ(whileWaiting.events, std::vector<std::string>{"error"});
    waiting->sendReady();
    frames(600);
    // One change for the first template and one for the swap. The two refused requests add none
    // and are not queued for later.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(nav->entry("collection")->isActivated());
    EXPECT_FALSE(nav->entry("home")->isActivated());
}

TEST_F(ScreenNavigatorTest, TheTopsOwnSourceChangesNothing)
{
    auto first = showFirst();
    const std::size_t before = made.size();
    Outcome outcome;
    auto same = request("application/templates/home.xml");
    outcome.watch(*same);
    EXPECT_TRUE(same->dispatch());
    // A request for the source already on top counts as accepted, yet it reports neither success
    // nor error.
    EXPECT_TRUE(outcome.events.empty());
    // The navigator builds a template even for this request, so the list grows by one. The
    // duplicate is gone before dispatch() returns, as no frame runs in between.
    ASSERT_EQ(made.size(), before + 1);
    auto built = lastMade();
    EXPECT_EQ(built, nullptr) << "the built template is disposed and let go";
    EXPECT_EQ(nav->stack().size(), 1u);
    EXPECT_EQ(nav->stack().front(), first);
}

TEST_F(ScreenNavigatorTest, AnUnknownFilePushesAndBackReturnsWithoutChange)
{
    auto first = showFirst();
    Outcome outcome;
    // Unlike the swaps, this request carries no navigation item. The template therefore goes on
    // top of the stack and "home" stays the active entry.
    auto link = request("application/templates/plain.xml");
    outcome.watch(*link);
    EXPECT_TRUE(link->dispatch());
    frames(600);
    auto pushed = lastMade();
    pushed->sendReady();
    frames(600);
    EXPECT_EQ(outcome.events, std::vector<std::string>{"success"});
    EXPECT_EQ(outcome.made, pushed);
    ASSERT_EQ(nav->stack().size(), 2u);
    // The covered template is kept for the way back: it is hidden, stopped and unloaded once, but
    // not disposed.
    EXPECT_FALSE(first->isDisposed());
    EXPECT_FALSE(first->visible());
    EXPECT_EQ(first->state(), "stop");
    EXPECT_EQ(first->unloads, 1);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(nav->entry("home")->isActivated());
    // The bar shows the back button alone.
    EXPECT_TRUE(nav->contextMenu()->visible());
    EXPECT_TRUE(nav->backButton()->visible());

    // Taken after the push, so that the later comparison counts only the draw caused by going
    // back.
    const int draws = first->draws;
    frames(600); // the bar has slid in
    tapOn(*nav->backButton());
    // Going back needs no sendReady(), so one run of frames covers the fade-out of the pushed
    // template and the fade-in of the kept one.
    frames(1100);
    EXPECT_EQ(nav->stack().size(), 1u);
    EXPECT_TRUE(pushed->isDisposed());
    EXPECT_TRUE(first->visible());
    EXPECT_EQ(first->state(), "start");
    EXPECT_EQ(first->draws, draws + 1);
    // Still the two changes from the first template and the push. Going back restores the old
    // template without counting a change.
    EXPECT_EQ(changes, 2);
    // Going back to a stack of one without buttons: the bar stays hidden.
    EXPECT_FALSE(nav->contextMenu()->visible());
    EXPECT_TRUE(nav->entry("home")->isActivated());
}

TEST_F(ScreenNavigatorTest, AChildOfTheActiveEntrySwapsAndKeepsItActive)
{
    showFirst();
    auto products = item("products");
    ASSERT_TRUE(products && products->children);
    auto child = products->children->front();
    auto toProducts = request("application/templates/plain.xml");
    (*toProducts->data)[Intent::DATA_NAVIGATION] = products;
    EXPECT_TRUE(toProducts->dispatch());
    frames(600);
    lastMade()->sendReady();
    frames(600);
    ASSERT_TRUE(nav->entry("products")->isActivated());
    // The child is not the entry that was activated, but it sits below it. The navigator has to
    // map it to "products", and it swaps the template instead of pushing it, so the stack stays at
    // one.
    auto toChild = request("application/templates/buttons.xml");
    (*toChild->data)[Intent::DATA_NAVIGATION] = child;
    EXPECT_TRUE(toChild->dispatch());
    frames(600);
    lastMade()->sendReady();
    frames(600);
    EXPECT_EQ(nav->stack().size(), 1u);
    EXPECT_TRUE(nav->entry("products")->isActivated());
}

TEST_F(ScreenNavigatorTest, ImmediateSwitchesTheFadesOff)
{
    // Without the wait for "ready", an immediate request can finish inside dispatch(). With the
    // wait, the new template would stay hidden until sendReady().
    templatesAnnounceReady = false;
    showFirst();
    auto first = nav->stack().front();
    auto link = request("application/templates/plain.xml", true);
    EXPECT_TRUE(link->dispatch());
    // Everything happened within the call.
    EXPECT_EQ(nav->stack().size(), 2u);
    EXPECT_FALSE(first->visible());
    EXPECT_EQ(nav->stack().back()->alpha(), 1);
    EXPECT_EQ(nav->stack().back()->state(), "start");
    EXPECT_FALSE(nav->inTransition());
    // The bar still slides in over 0.5 s.
    EXPECT_TRUE(nav->contextMenu()->visible());
    // The bar starts above the top edge and moves down to 0, so a negative y means that it is
    // still sliding.
    EXPECT_LT(nav->contextMenu()->y(), 0);
    frames(600);
    EXPECT_EQ(nav->contextMenu()->y(), 0);
}

TEST_F(ScreenNavigatorTest, AboveAndOverlayPlacement)
{
    templatesAnnounceReady = false;
    showFirst();
    // content.xml forces the menu: unconditional and "above".
    auto forced = request("application/templates/content.xml", true);
    ASSERT_TRUE(forced->dispatch());
    auto t = nav->stack().back();
    const double bar = nav->contextMenu()->menuHeight();
    EXPECT_EQ(t->contextMenuBehaviour, "above");
    EXPECT_EQ(t->y(), bar);
    // With "above" the bar takes its height away from the template, which starts below the bar and
    // is shorter by the same amount.
    EXPECT_EQ(t->screenHeight(), nav->contentHeight() - bar);
    EXPECT_TRUE(nav->contextMenu()->visible());
    auto overlay = request("application/templates/plain.xml", true);
    ASSERT_TRUE(overlay->dispatch());
    // Here the bar lies over the template, which keeps y 0 and the full content height although
    // the bar is part of the same stack.
    EXPECT_EQ(nav->stack().back()->y(), 0);
    EXPECT_EQ(nav->stack().back()->screenHeight(), nav->contentHeight());
}

TEST_F(ScreenNavigatorTest, PopTemplateOnAStackOfOneEmptiesIt)
{
    templatesAnnounceReady = false;
    auto first = showFirst();
    // Popping does not protect the last template. The call returns true and the stack runs empty,
    // and a further call on the empty stack returns false.
    EXPECT_TRUE(nav->popTemplate());
    frames(600);
    EXPECT_TRUE(nav->stack().empty());
    EXPECT_TRUE(first->isDisposed());
    EXPECT_FALSE(nav->popTemplate());
}

TEST_F(ScreenNavigatorTest, AnEmptyNavigationListShowsNothing)
{
    // The list has to be emptied before useNavigation(), which builds the entries and the first
    // template from it.
    items.clear();
    useNavigation(false);
    EXPECT_TRUE(nav->entries().empty());
    EXPECT_TRUE(made.empty());
    frames(1000);
    EXPECT_EQ(changes, 0);
    // The splash goes only with the first change. Without a template there is no change, so it
    // stays however long the frames run.
    EXPECT_NE(root().splash(), nullptr);
}

TEST_F(ScreenNavigatorTest, ContextButtonsLaidOutFromBothSides)
{
    templatesAnnounceReady = false;
    showFirst();
    auto link = request("application/templates/buttons.xml", true);
    ASSERT_TRUE(link->dispatch());
    auto& bar = *nav->contextMenu();
    // The icons arrive later; each arrival lays the bar out again.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        // The positions depend on the icon widths, so they can be checked only when no button is
        // still loading its normal or hover icon.
        for (const auto& c : bar.getControls())
            if (auto* b = dynamic_cast<screen::component::navigation::ContextMenuButton*>(c.get()))
                if (b->isLoading("normal") || b->isLoading("hover")) return false;
        return true;
    }));
    const double s = screen::theme::VelmoTheme::current()->scale();
    const auto controls = bar.getControls();
    ASSERT_EQ(controls.size(), 5u);
    EXPECT_EQ(bar.getControl("__screen-navigator-back"), controls[0]);
    EXPECT_TRUE(controls[0]->visible());
    using screen::component::navigation::ContextMenuButton;
    // Neighbours are placed by the maximum width, which allows for the wider hover icon, so a
    // button can grow without running into the next one.
    auto maxWidth = [&](int n) { return static_cast<ContextMenuButton*>(controls[n].get())->getMaximumWidth(); };
    EXPECT_EQ(controls[0]->x(), std::round(7 * s));
    EXPECT_EQ(controls[1]->x(), std::round(controls[0]->x() + std::round(controls[0]->width() + 22 * s)));
    EXPECT_EQ(controls[2]->x(), std::round(controls[1]->x() + std::round(maxWidth(1) + 22 * s)));
    // Controls 1 and 2 follow the back button from the left, 3 and 4 are set from the right. At a
    // scale of 1, control 3 ends at 1024 - 40 = 984, and control 4 ends 22 to the left of where
    // control 3 begins.
    EXPECT_EQ(controls[3]->x() + maxWidth(3), std::round(1024 - 40 * s));
    EXPECT_EQ(controls[4]->x() + maxWidth(4), controls[3]->x() - std::round(22 * s));
    // The hover icon is 10 pixels wider than the normal one.
    auto* first = static_cast<ContextMenuButton*>(controls[1].get());
    EXPECT_EQ(first->getMaximumWidth(), std::round(first->width()) + 10);
}
