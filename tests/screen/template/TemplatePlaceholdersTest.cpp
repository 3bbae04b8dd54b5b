/*
 * Shows that templates which are not implemented throw on construction and that the navigator
 * survives a request for one. Requests come from a navigation entry, a context button, a directly
 * dispatched intent and the start entry. The navigator tests take a Seen snapshot once the home
 * template is settled, make the refused request and compare again. Templates the navigator does
 * open are probes listed in made, and the test itself calls sendReady to let a probe finish
 * opening.
 */
#include "screen/navigator/NavigatorFixture.h"

#include "screen/component/navigation/ContextMenuButton.h"
#include "screen/component/navigation/NavigationEntry.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/template/TemplatePlaceholders.h"

#include <gtest/gtest.h>

#include <functional>

using namespace shelltest;

namespace {

using testsupport::catalogue::navigationItem;

TEST(TemplatePlaceholders, ConstructionFailsWithItsText)
{
    using Make = std::function<void()>;
    struct Case {
        const char* text;
        Make make;
    };
    // The three texts differ only slightly, and the comparison is exact, so "Not implemented" does
    // not pass for "Not implemented!". The model is null, so the expected text also shows that
    // construction failed for this reason and not over the model.
    const Case cases[] = {
        {"Not implemented yet", [] { screen::tmpl::TemplateProductAvailability(nullptr, 100, 100, 1); }},
        {"Not implemented!", [] { screen::tmpl::TemplateOrderTracking(nullptr, 100, 100, 1); }},
        {"Not implemented", [] { screen::tmpl::TemplateNotepad(nullptr, 100, 100, 1); }},
    };
    for (const auto& c : cases) {
        try {
            c.make();
            // Records a failure without throwing, so the catch block is not entered and the
            // remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

class TemplatePlaceholdersTest : public NavigatorFixture {
protected:
    // A content template whose context button opens the availability check.
    void writeLinkingTemplate()
    {
        // The picture is written for both definitions, so the button finds its image whichever one
        // is in use.
        for (const char* def : {"sd", "hd"})
            writePicture(buildPath(std::string("application/images/") + def + "/context/link.png"), 30, 30, 0xFF336699);
        writeText(buildPath("application/templates/links.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><application file=\"template\"><template type=\"content\">"
                  "<content type=\"block-container\"/></template><context><button align=\"left\"><text>Prüfen</text>" +
                      testsupport::catalogue::image("normal", "context/link.png") +
                      testsupport::catalogue::image("hover", "context/link.png") +
                      "<intent linkage=\"default\" type=\"template\"><source>application/templates/availability-check.xml"
                      "</source></intent></button></context></application>");
    }

    // The state a refused request must leave unchanged.
    struct Seen {
        std::size_t stack;
        std::shared_ptr<screen::tmpl::TemplateBase> top;
        bool homeActive;
        std::vector<std::shared_ptr<platform::display::DisplayObject>> controls;
        // Pointers are compared by address and the controls in order, so a template or button
        // rebuilt in the same form would count as a change.
        bool operator==(const Seen&) const = default;
    };
    Seen seen() const
    {
        // An empty stack gives a null top, and a missing home entry counts as not active, so a
        // snapshot can be taken in either state.
        return {nav->stack().size(), nav->stack().empty() ? nullptr : nav->stack().back(),
                nav->entry("home") && nav->entry("home")->isActivated(), nav->contextMenu()->getControls()};
    }
};

} // namespace

TEST_F(TemplatePlaceholdersTest, ANavigationEntryToAPlaceholderChangesNothing)
{
    useNavigationOf(navigationItem("home", "plain.xml", "start=\"true\"") +
                    navigationItem("tracking", "order-tracking.xml") + navigationItem("collection", "buttons.xml"));
    ASSERT_NE(lastMade(), nullptr);
    lastMade()->sendReady();
    frames(600);
    const Seen before = seen();
    // Makes sure home is really open; otherwise two empty snapshots would match and prove nothing.
    ASSERT_EQ(before.stack, 1u);
    // The second round shows that a refusal leaves nothing behind that would block or alter the
    // next tap on the same entry.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tapOn(*nav->entry("tracking"));
        frames(1200);
        EXPECT_EQ(seen(), before);
        EXPECT_FALSE(nav->entry("tracking")->isActivated());
        EXPECT_FALSE(nav->inTransition());
    }
    // The next entry opens its template as usual.
    const std::size_t madeBefore = made.size();
    // After two refusals exactly one more probe must be made, which shows that the navigator still
    // accepts requests.
    tapOn(*nav->entry("collection"));
    frames(600);
    ASSERT_EQ(made.size(), madeBefore + 1);
    lastMade()->sendReady();
    frames(600);
    EXPECT_EQ(nav->stack().back(), lastMade());
}

TEST_F(TemplatePlaceholdersTest, AContextButtonOrAContentBlockIntentIsRefused)
{
    writeLinkingTemplate();
    useNavigationOf(navigationItem("home", "links.xml", "start=\"true\""));
    lastMade()->sendReady();
    frames(600);
    // Keeps the last ContextMenuButton among the bar's controls; the linking template defines just
    // one.
    std::shared_ptr<screen::component::navigation::ContextMenuButton> button;
    for (const auto& c : nav->contextMenu()->getControls())
        if (auto b = std::dynamic_pointer_cast<screen::component::navigation::ContextMenuButton>(c)) button = b;
    ASSERT_TRUE(button);
    // Counting taps proves that the button was hit. Without it, a tap that missed would also leave
    // the state unchanged and the test would pass.
    int taps = 0;
    button->addEventListener(screen::component::navigation::ContextMenuButton::EVENT_TRIGGERED,
                             platform::makeListener([&](platform::Event&) { ++taps; }));
    const Seen before = seen();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tapOn(*button);
        EXPECT_EQ(taps, round + 1);
        frames(1200);
        EXPECT_EQ(seen(), before);
        // A content block wraps its model intent and dispatches it the same way.
        for (const char* file : {"application/templates/notepad.xml", "application/templates/availability-check.xml"}) {
            // Each file gets a new intent and a new Outcome, so the one expected "error" event
            // can't come from an earlier request. The refusal also shows at once as false from
            // dispatch.
            auto intent = request(file);
            Outcome outcome;
            outcome.watch(*intent);
            EXPECT_FALSE(intent->dispatch());
            frames(1200);
            EXPECT_EQ(outcome.events, std::vector<std::string>{"error"});
            EXPECT_EQ(seen(), before);
        }
    }
}

TEST_F(TemplatePlaceholdersTest, AStartEntryToAPlaceholderOpensNoTemplate)
{
    // The placeholder is the start entry here, so the navigator has no earlier template to stay on
    // and its stack remains empty.
    useNavigationOf(navigationItem("home", "notepad.xml", "start=\"true\""));
    frames(1200);
    EXPECT_TRUE(nav->stack().empty());
    EXPECT_TRUE(made.empty());
    auto link = request("application/templates/plain.xml");
    Outcome outcome;
    outcome.watch(*link);
    // The return value is taken before the frames run, as success is reported through events as
    // well and both are checked below.
    const bool taken = link->dispatch();
    frames(600);
    // The navigator takes the next intent as usual.
    EXPECT_TRUE(taken);
    EXPECT_EQ(outcome.events, std::vector<std::string>{"success"});
    EXPECT_EQ(made.size(), 1u);
}
