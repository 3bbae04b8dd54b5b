/*
 * Tests the dialog that switches the preview restriction on by a code and off again by a button.
 * Without a restriction it shows the code view, with one it shows the leave view, so each test
 * sets the restriction before opening the dialog. Confirming changes the app's restriction, which
 * sends a change event and updates the preferences file. The platform family given to begin()
 * decides the return key's label and whether the dialog closes at once or after a wait.
 */
#include "screen/ShellFixture.h"

#include "platform/display/Renderer.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopUpManager.h"
#include "platform/ui/TextInput.h"
#include "screen/popup/ModeTogglePreviewPopup.h"

#include <gtest/gtest.h>


using namespace shelltest;
using screen::popup::ModeTogglePreviewPopup;

namespace {

// Kept in lower case, so that the entry in capitals differs from it in nothing but case.
constexpr const char* CODE = "qx7m2k9p";

class PreviewDialogTest : public ShellFixture {
protected:
    // Counts the restriction events. Tests that set the restriction themselves put this back to 0
    // afterwards, since their own call may count too.
    int changes = 0;

    void begin(const char* family = "desktop", bool withCode = true)
    {
        // The code has to be in the configuration before start(), which brings up the app with it.
        // The listener follows after start(), so events during the start are not counted.
        if (withCode) customConfig["preview-key"] = CODE;
        start(1024, 768, family);
        kol->addEventListener(app::KolApp::EVENT_CONTENT_RESTRICTION_CHANGE,
                              platform::makeListener([this](platform::Event&) { ++changes; }));
    }
    std::shared_ptr<ModeTogglePreviewPopup> open()
    {
        auto d = std::make_shared<ModeTogglePreviewPopup>();
        root().pushPopup(d);
        return d;
    }
    std::string preferencesFile() const
    {
        // Read from disk each time, so the tests see what was really saved and not what the app
        // holds in memory. A file that cannot be read gives an empty text.
        auto text = platform::file::readText(runtime.storageDirectory() + "/preferences.xml");
        return text ? *text : std::string();
    }
    // Counts at the stage's popup manager, where a dialog whose box is already hidden still counts
    // through its overlay.
    int popUps() { return platform::ui::PopUpManager::forStage(stage()).popUpCount(); }
};

} // namespace

TEST_F(PreviewDialogTest, TheCodeViewAndItsEntries)
{
    begin();
    struct Case {
        const char* name;
        const char* entry;
        bool accepted;
    };
    // Case is ignored, but nothing is trimmed and the whole code is needed: a blank on either side
    // or a missing last character is refused.
    const Case cases[] = {
        {"the code", CODE, true},
        {"in capitals", "QX7M2K9P", true},
        {"a leading blank", " qx7m2k9p", false},
        {"a trailing blank", "qx7m2k9p ", false},
        {"empty", "", false},
        {"a prefix", "qx7m2k9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The accepted cases leave the app restricted, and the next dialog would then open with
        // the leave view and no input.
        kol->setContentRestriction(std::nullopt);
        changes = 0;
        auto d = open();
        const double s = d->scale;
        EXPECT_EQ(d->popupWidth, std::round(1024 * 0.37));
        EXPECT_EQ(d->paddingLeft, std::round(20 * s));
        EXPECT_EQ(d->paddingBottom, std::round(10 * s));
        EXPECT_EQ(d->headline()->text(), "Confirmation ");
        EXPECT_EQ(d->copy()->text(), "Please enter password:");
        ASSERT_NE(d->codeInput(), nullptr);
        EXPECT_TRUE(d->codeInput()->displayAsPassword());
        EXPECT_EQ(d->codeInput()->returnKeyLabel(), "go");
        EXPECT_EQ(d->confirmButton()->label(), " Submit ");
        // Wrapped in a string to compare the text. Two char pointers would be compared by address.
        if (std::string(c.name) == "the code") {
            frame();
            ASSERT_TRUE(platform::display::writeStagePng(stage(), pngOut("preview-dialog-code.png")));
        }
        d->codeInput()->setText(c.entry);
        d->confirmButton()->trigger();
        if (c.accepted) {
            EXPECT_TRUE(d->isDisposed()) << "closed at once on desktop";
            EXPECT_EQ(kol->contentRestriction(), std::optional<std::string>("preview"));
            EXPECT_EQ(changes, 1);
            // The preferences file has the restriction as soon as the button's call returns, not
            // only when the app ends.
            EXPECT_NE(preferencesFile().find("restriction"), std::string::npos);
        } else {
            EXPECT_FALSE(d->isDisposed());
            // After a refusal the same dialog stays usable: the copy turns into a bold red
            // message, and the input is emptied and focused for the next try.
            EXPECT_EQ(d->copy()->text(), "Password incorrect! Please try again... ");
            EXPECT_EQ(d->copy()->textProperties().textFormat.color, 0xFF0000u);
            EXPECT_TRUE(d->copy()->textProperties().textFormat.bold);
            EXPECT_EQ(d->codeInput()->text(), "");
            EXPECT_TRUE(d->codeInput()->hasFocus());
            EXPECT_FALSE(kol->contentRestriction());
            EXPECT_EQ(changes, 0);
            // A refused entry leaves the dialog open, so it is closed by hand before the next case
            // opens its own.
            d->abortButton()->trigger();
            EXPECT_TRUE(d->isDisposed());
        }
    }
}

TEST_F(PreviewDialogTest, TwoWrongEntriesKeepOneFormatAndTheReturnKeySubmits)
{
    begin();
    auto d = open();
    d->codeInput()->setText("falsch");
    // The input's enter event must take the same path as the confirm button, for wrong and right
    // entries alike.
    d->codeInput()->dispatchEventWith(platform::ui::TextInput::EVENT_ENTER);
    const auto first = d->copy()->textProperties();
    frame();
    ASSERT_TRUE(platform::display::writeStagePng(stage(), pngOut("preview-dialog-wrong.png")));
    d->codeInput()->setText("auch falsch");
    d->codeInput()->dispatchEventWith(platform::ui::TextInput::EVENT_ENTER);
    // Each refusal sets the format again. Equal properties show that a second one does not pile up
    // on the first.
    EXPECT_EQ(d->copy()->textProperties(), first);
    EXPECT_EQ(d->copy()->text(), "Password incorrect! Please try again... ");
    d->codeInput()->setText(CODE);
    d->codeInput()->dispatchEventWith(platform::ui::TextInput::EVENT_ENTER);
    EXPECT_TRUE(d->isDisposed());
    // Three entries were submitted, and only the accepted one changed the mode.
    EXPECT_EQ(changes, 1);
}

TEST_F(PreviewDialogTest, WithoutAConfiguredCodeNothingMatches)
{
    begin("desktop", false);
    for (const std::string& entry : {std::string(CODE), std::string(), std::string("null")}) {
        // matchesCode() is static, so the rule can be checked without a dialog: as long as no code
        // is configured, no entry may match, whatever was typed.
        EXPECT_FALSE(ModeTogglePreviewPopup::matchesCode(entry, ""));
    }
    auto d = open();
    d->codeInput()->setText("");
    // The same rule through the dialog: it stays open and the mode does not change.
    d->confirmButton()->trigger();
    EXPECT_FALSE(d->isDisposed());
    EXPECT_FALSE(kol->contentRestriction());
    d->abortButton()->trigger();
}

TEST_F(PreviewDialogTest, AnyRestrictionOpensTheLeaveView)
{
    begin();
    // The leave view depends on a restriction being set, not on its value, so a value other than
    // "preview" has to lead there as well.
    for (const char* restriction : {"preview", "intern"}) {
        SCOPED_TRACE(restriction);
        kol->setContentRestriction(std::string(restriction));
        changes = 0;
        auto d = open();
        EXPECT_EQ(d->codeInput(), nullptr);
        EXPECT_EQ(d->headline()->text(), "Confirmation ");
        EXPECT_EQ(d->copy()->text(), "You are currently in preview-mode and can download non-public builds.\n"
                                     "Press \"Leave preview\" to return to public mode.");
        EXPECT_EQ(d->confirmButton()->label(), " Leave preview ");
        if (std::string(restriction) == "preview") {
            frame();
            ASSERT_TRUE(platform::display::writeStagePng(stage(), pngOut("preview-dialog-leave.png")));
        }
        d->confirmButton()->trigger();
        EXPECT_TRUE(d->isDisposed());
        EXPECT_FALSE(kol->contentRestriction());
        EXPECT_EQ(changes, 1);
        // Leaving takes the entry out of the saved file, so the next start does not bring the
        // restriction back.
        EXPECT_EQ(preferencesFile().find("restriction"), std::string::npos);
    }
}

TEST_F(PreviewDialogTest, AbortChangesNothing)
{
    begin();
    kol->setContentRestriction(std::string("preview"));
    // Read after the restriction was set, so the comparison at the end finds any write caused by
    // the abort.
    const std::string before = preferencesFile();
    changes = 0;
    auto leave = open();
    leave->abortButton()->trigger();
    EXPECT_TRUE(leave->isDisposed());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(kol->contentRestriction(), std::optional<std::string>("preview"));
    EXPECT_EQ(preferencesFile(), before);
    EXPECT_TRUE(root().popups().empty());
}

TEST_F(PreviewDialogTest, OnAndroidTheBoxGoesAtOnceAndTheDialogAfterOneSecond)
{
    begin("android");
    auto d = open();
    EXPECT_EQ(d->codeInput()->returnKeyLabel(), "go");
    d->codeInput()->setText(CODE);
    d->confirmButton()->trigger();
    EXPECT_EQ(changes, 1) << "the mode changes before the wait";
    EXPECT_FALSE(d->isDisposed());
    // Only the box around the content is hidden. The dialog itself stays on the stage until the
    // wait is over.
    EXPECT_FALSE(d->container()->parent()->visible());
    EXPECT_EQ(popUps(), 1) << "the overlay stays";
    EXPECT_TRUE(d->closePending());
    // 990 and then 20 more lie on either side of the 1000 ms limit, so the test notices a close
    // that comes too early as well as one that comes too late.
    frames(990);
    EXPECT_FALSE(d->isDisposed());
    frames(20);
    EXPECT_TRUE(d->isDisposed());
    EXPECT_EQ(popUps(), 0);

    // A disposal during the wait: no close follows.
    auto second = open();
    // Abort takes the same delayed way out as a confirmed code.
    second->abortButton()->trigger();
    ASSERT_TRUE(second->closePending());
    int closes = 0;
    second->addEventListener(ModeTogglePreviewPopup::EVENT_CLOSE, platform::makeListener([&](platform::Event&) {
                                 ++closes;
                             }));
    second->dispose();
    // Longer than the one second wait. Had the disposal left the timer running, the close event
    // would arrive in these frames.
    frames(1200);
    EXPECT_EQ(closes, 0);
}

TEST_F(PreviewDialogTest, OnIosTheReturnKeyIsDone)
{
    begin("ios");
    auto d = open();
    // iOS is the family with "done" here. The desktop and Android tests expect "go".
    EXPECT_EQ(d->codeInput()->returnKeyLabel(), "done");
    d->abortButton()->trigger();
    // The delayed close belongs to Android. No frame has run here since the button was pressed.
    EXPECT_TRUE(d->isDisposed()) << "closed at once";
}
