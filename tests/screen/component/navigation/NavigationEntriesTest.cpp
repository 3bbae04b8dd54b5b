/*
 * Builds navigation bars from short XML items and checks the entries that come out: their places,
 * their kinds, the start entry, the notepad's count bubble, the update badge and the picker's
 * list. Bringing up a bar makes the template of its start entry, and firing an intent makes
 * another; the tests count these in the fixture's record of made templates. A new template has to
 * report ready, and frames have to run, before it takes its place on the navigator's stack.
 * Notepad and update flag live in the shared application object, and entries react when these
 * change.
 */
#include "screen/navigator/NavigatorFixture.h"

#include "app/Notepad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Callout.h"
#include "platform/ui/Label.h"
#include "platform/ui/List.h"
#include "platform/ui/ListItemRenderer.h"
#include "screen/component/navigation/NavigationEntryButton.h"
#include "screen/component/navigation/NavigationEntryFactory.h"
#include "screen/component/navigation/NavigationEntryNotepad.h"
#include "screen/component/navigation/NavigationEntryPicker.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace shelltest;
using screen::component::navigation::NavigationEntryButton;
using screen::component::navigation::NavigationEntryFlat;
using screen::component::navigation::NavigationEntryNotepad;
using screen::component::navigation::NavigationEntryPicker;

namespace {

using testsupport::catalogue::navigationItem;

// Two child items whose sources differ from each other and from those of the parent items in the
// picker test, so the source of a made template tells which intent was fired. The attributes go to
// the first child alone, which leaves the second as the unmarked counterpart.
std::string children(const std::string& childAttributes = "")
{
    return "<children>"
           "<child type=\"faq\" " + childAttributes + "><text>Fragen</text><intent linkage=\"default\" type=\"template\">"
           "<source>application/templates/plain.xml</source></intent></child>"
           "<child type=\"spareparts\"><text>Teile</text><intent linkage=\"default\" type=\"template\">"
           "<source>application/templates/forced-plain.xml</source></intent></child>"
           "</children>";
}

class NavigationEntriesTest : public NavigatorFixture {
protected:
    // Finds an entry by its type and casts it to the expected class. The reference belongs to the
    // current bar, so it has to be fetched again after each useNavigationOf().
    template <class T>
    T& entryAs(const std::string& type)
    {
        auto e = nav->entry(type);
        EXPECT_NE(e, nullptr) << type;
        auto* typed = dynamic_cast<T*>(e.get());
        EXPECT_NE(typed, nullptr) << type;
        return *typed;
    }
    double s() const { return screen::theme::VelmoTheme::current()->scale(); }
};

} // namespace

TEST_F(NavigationEntriesTest, EntriesRunLeftToRightAndTheNotepadSitsFlushRight)
{
    // The notepad is placed between two ordinary entries, so that any room it took in the sequence
    // would show as a gap before the last one.
    useNavigationOf(navigationItem("home", "home.xml") + navigationItem("collection", "plain.xml") + navigationItem("notepad", "plain.xml") +
                    navigationItem("inspiration", "buttons.xml"));
    auto home = nav->entry("home");
    auto a = nav->entry("collection");
    auto notepad = nav->entry("notepad");
    auto b = nav->entry("inspiration");
    ASSERT_TRUE(home && a && notepad && b);
    // With widths of zero the position checks below would hold even for entries piled up at the
    // left edge.
    ASSERT_GT(home->width(), 0);
    ASSERT_GT(a->width(), 0);
    ASSERT_GT(notepad->width(), 0);
    EXPECT_EQ(home->x(), 0);
    EXPECT_EQ(a->x(), std::round(home->width()));
    // The notepad takes no room in the sequence.
    EXPECT_EQ(b->x(), a->x() + std::round(a->width()));
    // The notepad's place comes from the right edge of the row, whatever its position in the XML.
    EXPECT_EQ(notepad->x(), std::round(nav->navigationRow()->width() - notepad->width()));
    EXPECT_EQ(nav->navigationRow()->width(), 1024);
}

TEST_F(NavigationEntriesTest, TheStartEntryIsTheFirstMarkedOrElseTheFirst)
{
    struct Case {
        const char* name;
        // One attribute string per entry, in bar order. An empty string leaves the entry unmarked,
        // and start="false" counts as unmarked too.
        const char* marks[3];
        const char* started;
    };
    const Case cases[] = {
        {"two marked: the earlier wins", {"", "start=\"true\"", "start=\"true\""}, "plain.xml"},
        {"the last marked", {"", "", "start=\"true\""}, "buttons.xml"},
        {"none marked: the first", {"", "", "start=\"false\""}, "home.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the templates of the previous case, so that the count of one below speaks for
        // this bar alone.
        made.clear();
        useNavigationOf(navigationItem("home", "home.xml", c.marks[0]) + navigationItem("collection", "plain.xml", c.marks[1]) +
                        navigationItem("inspiration", "buttons.xml", c.marks[2]));
        // Bringing up the bar makes the start entry's template and no other.
        ASSERT_EQ(made.size(), 1u);
        ASSERT_NE(lastMade(), nullptr);
        EXPECT_EQ(lastMade()->source(), buildUrl(std::string("application/templates/") + c.started));
    }
}

TEST_F(NavigationEntriesTest, TheFactoryPicksTheKindByTypeBeforeChildren)
{
    // Three entries have real children, but only the one whose type has no class of its own
    // becomes a picker. The empty children element of the fourth counts as no children and gives a
    // plain button.
    useNavigationOf(navigationItem("home", "home.xml", "", children()) + navigationItem("notepad", "plain.xml", "", children()) +
                    navigationItem("products", "plain.xml", "", children()) +
                    navigationItem("collection", "plain.xml", "", "<children/>"));
    EXPECT_NE(dynamic_cast<NavigationEntryFlat*>(nav->entry("home").get()), nullptr);
    EXPECT_EQ(dynamic_cast<NavigationEntryNotepad*>(nav->entry("home").get()), nullptr);
    EXPECT_NE(dynamic_cast<NavigationEntryNotepad*>(nav->entry("notepad").get()), nullptr);
    EXPECT_NE(dynamic_cast<NavigationEntryPicker*>(nav->entry("products").get()), nullptr);
    auto* plain = dynamic_cast<NavigationEntryButton*>(nav->entry("collection").get());
    ASSERT_NE(plain, nullptr);
    // A cast to the button class also succeeds for classes derived from it, so the other kinds
    // have to be ruled out separately.
    EXPECT_EQ(dynamic_cast<NavigationEntryPicker*>(plain), nullptr);
    EXPECT_EQ(dynamic_cast<NavigationEntryFlat*>(plain), nullptr);
    // "home" with children is still the flat picture entry: a tap on it
    // opens nothing and is ignored while it is the active start entry.
    lastMade()->sendReady();
    frames(600);
    // Counted after the start template has settled, so that any increase could come from the tap
    // alone.
    const std::size_t before = made.size();
    tapOn(*nav->entry("home"));
    frames(600);
    EXPECT_EQ(made.size(), before);
}

TEST_F(NavigationEntriesTest, TheNotepadEntryMakesANewNotepadAndShowsItsCount)
{
    // Installed before the bar is built. The notepad entry replaces it with an empty one and
    // disposes it; the local pointer keeps it alive for the check.
    auto old = std::make_shared<app::Notepad>();
    old->addProduct(7);
    kol->setNotepad(old);
    useNavigationOf(navigationItem("home", "home.xml") + navigationItem("notepad", "plain.xml"));
    auto& notepad = entryAs<NavigationEntryNotepad>("notepad");
    ASSERT_NE(kol->notepad(), nullptr);
    EXPECT_NE(kol->notepad(), old);
    EXPECT_TRUE(old->isDisposed());
    ASSERT_NE(notepad.bubbleText(), nullptr);
    EXPECT_FALSE(notepad.bubbleBackground()->visible()) << "a new notepad is empty";

    // The notepad's own "change" reaches the bubble.
    kol->notepad()->addProduct(42);
    EXPECT_EQ(notepad.bubbleText()->text(), "1");
    EXPECT_TRUE(notepad.bubbleBackground()->visible());

    struct Case {
        double count;
        const char* text;
    };
    // Zero hides the bubble but is still written as its text. The cap begins at 1000 itself, so
    // 999 is the last count shown as a number.
    const Case cases[] = {{0, "0"}, {1, "1"}, {999, "999"}, {1000, "> 1000"}, {5000, "> 1000"}};
    const double least = std::round(31 * s());
    const double buttonWidth = notepad.button()->width();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        notepad.setProductCount(c.count);
        EXPECT_EQ(notepad.bubbleText()->text(), c.text);
        const bool shown = c.count != 0;
        EXPECT_EQ(notepad.bubbleBackground()->visible(), shown);
        EXPECT_EQ(notepad.bubbleTail()->visible(), shown);
        EXPECT_EQ(notepad.bubbleText()->visible(), shown);
        // The sizes of a hidden bubble are not part of the rule, so zero ends here.
        if (!shown) continue;
        const double labelWidth = notepad.bubbleText()->width();
        const double body = notepad.bubbleBackground()->width();
        // The label plus 8, but never below the least width. At a scale of 1 the least is 31, so a
        // label of 12 gives 31 and one of 40 gives 48.
        EXPECT_EQ(body, std::max(std::round(labelWidth + 8), least));
        EXPECT_GE(body, least);
        EXPECT_EQ(notepad.bubbleBackground()->x(), std::round(buttonWidth - (body + 10 * s())));
        // With a button of 120, a label of 12 and a scale of 1, the bubble starts at 120 - 41 = 79
        // and the text at round(79 + 15.5 - 6 - 2) = 87. The tail depends on the button alone and
        // sits at round(57.6) = 58.
        EXPECT_EQ(notepad.bubbleText()->x(),
                  std::round(notepad.bubbleBackground()->x() + body / 2 - labelWidth / 2 - 2));
        EXPECT_EQ(notepad.bubbleTail()->x(), std::round(0.48 * buttonWidth));
    }
    // "1" is narrow enough to get the least width; "> 1000" is wider.
    notepad.setProductCount(1);
    EXPECT_EQ(notepad.bubbleBackground()->width(), least);
    notepad.setProductCount(1000);
    EXPECT_GT(notepad.bubbleBackground()->width(), least);
    // Not a number: ignored.
    notepad.setProductCount(std::nan(""));
    // The text of the last valid count stays in place.
    EXPECT_EQ(notepad.bubbleText()->text(), "> 1000");
}

TEST_F(NavigationEntriesTest, TheUpdateBadgeAtOnceOrAtTheFirstUpdate)
{
    for (const bool knownBefore : {true, false}) {
        SCOPED_TRACE(knownBefore ? "update known before the bar" : "update later");
        // Set before the bar is built, because this order is what the two rounds compare: a badge
        // made with the entry, or one added later by the change of the flag.
        kol->setHasUpdate(knownBefore);
        useNavigationOf(navigationItem("home", "home.xml") + navigationItem("settings", "plain.xml", "update-accessory=\"true\"") +
                        navigationItem("collection", "plain.xml") +
                        navigationItem("products", "plain.xml", "", children("update-accessory=\"true\"")));
        auto& settings = entryAs<NavigationEntryButton>("settings");
        auto& plain = entryAs<NavigationEntryButton>("collection");
        auto& picker = entryAs<NavigationEntryPicker>("products");
        ASSERT_NE(picker.list(), nullptr);
        // A badge is an "accessory" object in the row's data. A row that does not exist counts as
        // not badged.
        auto rowBadged = [&](int row) {
            const auto* it = picker.list()->itemAt(row);
            return it && it->objects.count("accessory") > 0;
        };
        EXPECT_EQ(settings.accessory() != nullptr, knownBefore);
        EXPECT_EQ(rowBadged(0), knownBefore);
        EXPECT_FALSE(rowBadged(1));
        // A badge known in advance goes into the first list, so building takes one list in either
        // round.
        EXPECT_EQ(picker.listsMade(), 1);

        kol->setHasUpdate(true);
        EXPECT_NE(settings.accessory(), nullptr);
        // This entry does not carry the attribute, so an update leaves it without a badge.
        EXPECT_EQ(plain.accessory(), nullptr);
        EXPECT_TRUE(rowBadged(0));
        EXPECT_FALSE(rowBadged(1));
        // The list is made anew once, and only when a row got a badge.
        EXPECT_EQ(picker.listsMade(), knownBefore ? 1 : 2);
        // Switching the flag off and on again gives no row a new badge, so the count of lists
        // stays as it was.
        kol->setHasUpdate(false);
        kol->setHasUpdate(true);
        EXPECT_EQ(picker.listsMade(), knownBefore ? 1 : 2);
        kol->setHasUpdate(false);
    }
}

TEST_F(NavigationEntriesTest, ThePickerOpensItsListAndFiresOnlyAChosenChildOrThroughDispatch)
{
    useNavigationOf(navigationItem("home", "home.xml") + navigationItem("products", "buttons.xml", "", children()));
    lastMade()->sendReady();
    frames(600); // the splash has gone
    auto& picker = entryAs<NavigationEntryPicker>("products");
    // Taken once the start template is in place. Later counts are relative to it, one more for
    // each intent fired.
    const std::size_t before = made.size();

    // A tap on its button opens the callout upwards; it fires no intent.
    tapOn(*picker.button());
    frames(300);
    ASSERT_NE(picker.callout(), nullptr);
    EXPECT_TRUE(picker.callout()->isOpen());
    EXPECT_EQ(made.size(), before);
    // Opening upwards shows in the callout's lower edge lying above that of the entry.
    EXPECT_LT(picker.callout()->getBounds(nullptr).bottom(), picker.getBounds(nullptr).bottom());

    // Choosing the first row closes the callout, swaps to the child's
    // template and clears the selection.
    auto* row = picker.list()->rendererFor(0);
    ASSERT_NE(row, nullptr);
    tapOn(*row);
    frames(600);
    // The callout is gone once it has closed, not merely hidden, so it is null until the next tap.
    EXPECT_EQ(picker.callout(), nullptr);
    // A row that stayed selected would send no change when chosen again, so the index goes back to
    // -1.
    EXPECT_EQ(picker.list()->selectedIndex(), -1);
    ASSERT_EQ(made.size(), before + 1);
    // The child's template reaches the top of the stack only after it reports ready and the change
    // has run.
    lastMade()->sendReady();
    frames(600);
    EXPECT_EQ(nav->stack().back()->getModelBase()->source, buildUrl("application/templates/plain.xml"));
    // Choosing a child marks the picker it belongs to as the active entry.
    EXPECT_TRUE(picker.isActivated());

    // Active, it still opens its list; the same row can be chosen again.
    tapOn(*picker.button());
    frames(300);
    ASSERT_NE(picker.callout(), nullptr);
    // Opening the list fires nothing, even while the picker is the active entry.
    EXPECT_EQ(made.size(), before + 1);
    ASSERT_NE(picker.list()->rendererFor(1), nullptr);
    tapOn(*picker.list()->rendererFor(1));
    frames(600);
    EXPECT_EQ(picker.callout(), nullptr);
    ASSERT_EQ(made.size(), before + 2);
    lastMade()->sendReady();
    frames(600);
    EXPECT_EQ(nav->stack().back()->getModelBase()->source, buildUrl("application/templates/forced-plain.xml"));

    // The item's own intent fires through dispatch() alone.
    picker.dispatch();
    // Checked without running frames: dispatch() makes the template during the call itself.
    ASSERT_EQ(made.size(), before + 3);
    EXPECT_EQ(lastMade()->source(), buildUrl("application/templates/buttons.xml"));
}
