/*
 * Drives the single on-screen keyboard of a booted screen root through its static calls and its
 * keys, and compares the events, text and cursor that result. A raise hands a text to the input
 * line and starts a slide-in; "open" marks its end, and from then on Back, the close key and a
 * further raise take the keyboard down. Key presses become events that edit the line, and closing
 * sends out the line's text. The trigger field borrows the keyboard on focus and turns that
 * closing text and the OK key into its own "change" and "enter". Because the keyboard is shared by
 * the whole process, every fixture test disposes it at the end.
 */
#include "screen/ShellFixture.h"

#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/component/keyboard/SoftKeyboard.h"
#include "screen/component/keyboard/SoftKeyboardInput.h"
#include "screen/component/keyboard/SoftKeyboardTriggerInput.h"
#include "screen/popup/Popup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace shelltest;
using screen::component::keyboard::SoftKeyboard;
using screen::component::keyboard::SoftKeyboardInput;
using screen::component::keyboard::SoftKeyboardTriggerInput;

namespace {

// The screen root booted, the keyboard's events recorded.
class SoftKeyboardTest : public ShellFixture {
protected:
    // Events in order of arrival. An entry is the type alone, such as "open", or type and text
    // joined by a colon, such as "key:A" or "close:AB".
    std::vector<std::string> events;
    platform::Listener recorder = platform::makeListener([this](platform::Event& e) {
        std::string entry = e.type();
        // The pointer is null for an event without string data, so such an event is recorded by
        // its type alone.
        if (const auto* data = e.dataAs<std::string>()) entry += ":" + *data;
        events.push_back(entry);
    });

    void SetUp() override
    {
        ShellFixture::SetUp();
        start();
    }
    void TearDown() override
    {
        // The keyboard outlives a single test, so it is disposed while the application it is
        // attached to still exists. The next test then starts with a lowered keyboard and an empty
        // line.
        SoftKeyboard::disposeAll();
        ShellFixture::TearDown();
    }
    // Makes the keyboard if there is none yet, without raising it. The recorder is attached to
    // that one instance, so after disposeAll() a test has to call this again to hear the new
    // keyboard.
    std::shared_ptr<SoftKeyboard> record()
    {
        auto k = SoftKeyboard::instance();
        for (const char* type : {SoftKeyboard::EVENT_KEY, SoftKeyboard::EVENT_CTRL, SoftKeyboard::EVENT_OPEN,
                                 SoftKeyboard::EVENT_CLOSE})
            k->addEventListener(type, recorder);
        return k;
    }
    // Long enough to finish the slide: the linear slide test finds the keys at rest after one
    // frame and 250 more, so 300 leaves a margin.
    void slideIn() { frames(300); }
    // Expects a lowered keyboard. On one that is already up, raise() would close it instead, so
    // callers close or dispose it between two uses.
    std::shared_ptr<SoftKeyboard> raised(const std::string& text = {})
    {
        auto k = SoftKeyboard::raise(text);
        slideIn();
        return k;
    }
    // The name has to be one in the key table, since getKeyObject() returns null for an unknown
    // one and the result is used directly.
    void press(const std::string& name) { SoftKeyboard::instance()->getKeyObject(name)->trigger(); }
    // Presses one key per character. A hyphen is looked up under "HYPHEN" and other characters
    // under themselves, so "A1-" presses "A", "1" and "HYPHEN". Letters have to be upper case to
    // match the key names.
    void type(const std::string& keys)
    {
        for (char c : keys) press(c == '-' ? std::string("HYPHEN") : std::string(1, c));
    }
    // Looked up afresh on each call, because disposeAll() replaces the keyboard and its line with
    // it.
    SoftKeyboardInput& line() { return *SoftKeyboard::instance()->input(); }
    bool iEnabled() { return SoftKeyboard::instance()->getKeyObject("I")->isEnabled(); }
    double scale() const { return screen::theme::VelmoTheme::current()->scale(); }
};

} // namespace

// Needs no booted screen, as letterRows() is static and depends on the language code alone.
TEST(SoftKeyboardLayoutTest, TheLanguageChoosesTheLetterRows)
{
    struct Case {
        const char* language;
        std::vector<std::string> first, second, third;
    };
    // Against "eng", "deu" swaps Y and Z, while "fra" swaps A with Q and Z with W. "ita" shares
    // the rows of "eng". The hyphen opens the third row under its key name, not as a character.
    const std::vector<Case> cases = {
        {"deu", {"Q", "W", "E", "R", "T", "Z", "U", "I", "O", "P"}, {"A", "S", "D", "F", "G", "H", "J", "K", "L"},
         {"HYPHEN", "Y", "X", "C", "V", "B", "N", "M"}},
        {"fra", {"A", "Z", "E", "R", "T", "Y", "U", "I", "O", "P"}, {"Q", "S", "D", "F", "G", "H", "J", "K", "L"},
         {"HYPHEN", "W", "X", "C", "V", "B", "N", "M"}},
        {"eng", {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"}, {"A", "S", "D", "F", "G", "H", "J", "K", "L"},
         {"HYPHEN", "Z", "X", "C", "V", "B", "N", "M"}},
        {"ita", {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"}, {"A", "S", "D", "F", "G", "H", "J", "K", "L"},
         {"HYPHEN", "Z", "X", "C", "V", "B", "N", "M"}},
    };
    for (const auto& c : cases) {
        const auto rows = SoftKeyboard::letterRows(c.language);
        // Stops here on a wrong count, because the lines below index three rows.
        ASSERT_EQ(rows.size(), 3u) << c.language;
        EXPECT_EQ(rows[0], c.first) << c.language;
        EXPECT_EQ(rows[1], c.second) << c.language;
        EXPECT_EQ(rows[2], c.third) << c.language;
    }
}

TEST_F(SoftKeyboardTest, IsOneForTheApp)
{
    auto k = SoftKeyboard::instance();
    EXPECT_EQ(SoftKeyboard::instance(), k);
    try {
        // The instance made above is still alive, so constructing another has to throw. Reaching
        // the next line is the failure.
        SoftKeyboard second;
        ADD_FAILURE() << "a second keyboard was made";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Singleton class");
    }
    EXPECT_TRUE(SoftKeyboard::isSupported());
    // Asking for the instance builds the keyboard but does not raise it.
    EXPECT_FALSE(SoftKeyboard::isRaised());
}

TEST_F(SoftKeyboardTest, IsBuiltInTheLayoutOfTheAppLanguageWithItsGeometry)
{
    // The geometry is read without running a frame, so it has to be complete as soon as raise()
    // returns.
    auto k = SoftKeyboard::raise("");
    const double s = scale();
    const auto rows = SoftKeyboard::letterRows(kol->getLanguage());
    // The first letter row in the key table's order, left to right.
    for (std::size_t n = 1; n < rows[0].size(); ++n)
        EXPECT_LT(k->getKeyObject(rows[0][n - 1])->x(), k->getKeyObject(rows[0][n])->x());
    // Digit row: 1 to 0, floor(15 x s) apart.
    auto one = k->getKeyObject("1");
    auto two = k->getKeyObject("2");
    // Guards the pitch check below, which would mean little for keys that have no size yet.
    ASSERT_GT(one->explicitWidth(), 0);
    // Gap and sum are floored separately. With a scale of 0.5 and a key width of 40.5, the gap is
    // floor(7.5) = 7 and the step floor(47.5) = 47.
    EXPECT_EQ(two->x() - one->x(), std::floor(one->explicitWidth() + std::floor(15 * s)));
    EXPECT_GT(k->getKeyObject("0")->x(), k->getKeyObject("9")->x());
    // The second row is indented, LEFT and RIGHT end the third.
    EXPECT_EQ(k->getKeyObject(rows[1][0])->x(), std::round(50 * s));
    EXPECT_EQ(k->getKeyObject("left")->y(), k->getKeyObject(rows[2][0])->y());
    // The row pitch is rounded before it is doubled. At a scale of 0.25 that gives 2 x 24 = 48,
    // where rounding the doubled value would give 47.
    EXPECT_EQ(k->getKeyObject(rows[2][0])->y(), 2 * std::round(94 * s));
    // The input line centred in the band above the resting top.
    const auto& in = *k->input();
    // 1024 x 0.375 is 384, so the centred line starts at x = (1024 - 384) / 2 = 320.
    EXPECT_EQ(in.inputWidth, std::round(1024 * 0.375));
    EXPECT_EQ(in.inputHeight, std::round(74 * s));
    EXPECT_EQ(in.x(), std::round((1024 - in.inputWidth) / 2));
    EXPECT_EQ(in.y(), std::round((k->restingTop() - in.inputHeight) / 2));
    // The backdrop covers the stage; the I key starts disabled.
    EXPECT_EQ(k->overlay()->width(), 1024);
    EXPECT_EQ(k->overlay()->height(), 768);
    EXPECT_FALSE(iEnabled());
    EXPECT_TRUE(k->getKeyObject("A")->isEnabled());
    // A name outside the key table gives null and does not throw.
    EXPECT_EQ(k->getKeyObject("Ä"), nullptr);
}

TEST_F(SoftKeyboardTest, RaisesAboveEverythingAndSlidesInLinearly)
{
    record();
    auto k = SoftKeyboard::raise("AB");
    auto* app = application::core::Application::instance();
    // The last child is drawn on top, so this puts the keyboard above the other children of the
    // application.
    EXPECT_EQ(app->children().back(), k);
    EXPECT_TRUE(SoftKeyboard::isRaised());
    EXPECT_EQ(line().text(), "AB");
    // raise() takes the text over at once but leaves the keys hidden. The first frame of the slide
    // shows them, still below their resting place.
    EXPECT_FALSE(k->keyArea()->visible());
    frame();
    EXPECT_TRUE(SoftKeyboard::inTransition());
    EXPECT_TRUE(k->keyArea()->visible());
    const double top = std::round(230 * scale());
    EXPECT_GT(k->keyArea()->y(), top);
    frames(100);
    // Half way, linearly.
    EXPECT_NEAR(k->keyArea()->y(), 768 - (768 - top) * 0.5, (768 - top) * 0.12);
    // "open" belongs to the end of the slide, not to the call of raise().
    EXPECT_TRUE(events.empty());
    frames(150);
    // Compared exactly: the slide has to end on the rounded resting position, not merely near it.
    EXPECT_EQ(k->keyArea()->y(), top);
    EXPECT_EQ(events, std::vector<std::string>{"open"});
    EXPECT_FALSE(SoftKeyboard::inTransition());
}

TEST_F(SoftKeyboardTest, RaiseWhileUpClosesAndRaiseDuringTheSlideChangesNothing)
{
    record();
    SoftKeyboard::raise("");
    frame();
    // During the slide-in: no close, no second slide.
    SoftKeyboard::raise("XY");
    EXPECT_TRUE(SoftKeyboard::isRaised());
    EXPECT_EQ(line().text(), "");
    slideIn();
    EXPECT_EQ(events, std::vector<std::string>{"open"});
    type("AB");
    // With the slide over, raise() acts as a toggle. Its argument is dropped, and the close event
    // carries "AB" from the line.
    SoftKeyboard::raise("ignored");
    EXPECT_FALSE(SoftKeyboard::isRaised());
    EXPECT_EQ(events, (std::vector<std::string>{"open", "key:A", "key:B", "close:AB"}));
    // Closing again sends nothing.
    SoftKeyboard::close();
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(SoftKeyboardTest, KeysDuringTheSlideEditButCloseWaits)
{
    record();
    SoftKeyboard::raise("");
    frame();
    // Traced: "A1-" is typed, DEL removes the hyphen, LEFT moves the cursor only, and the line
    // holds "A1".
    type("A1-");
    press("del");
    press("left");
    // Pressed too early, this key neither closes the keyboard nor sends an event. OK does send
    // one, yet the keyboard stays up, since closing on OK is left to whoever listens.
    press("close");
    press("ok");
    EXPECT_EQ(line().text(), "A1");
    EXPECT_TRUE(SoftKeyboard::isRaised());
    // The hyphen key reports the character "-", not its key name.
    EXPECT_EQ(events, (std::vector<std::string>{"key:A", "key:1", "key:-", "ctrl:del", "ctrl:left", "ctrl:ok"}));
    slideIn();
    press("close");
    EXPECT_FALSE(SoftKeyboard::isRaised());
    EXPECT_EQ(events.back(), "close:A1");
}

TEST_F(SoftKeyboardTest, BackGoesToTheScreensDuringTheSlideAndOnlyClosesTheKeyboardAfterOpen)
{
    // A started full-screen popup below, which Back would close.
    auto popup = std::make_shared<screen::popup::Popup>();
    root().pushPopup(popup);
    frames(300);
    // The popup has to have finished opening, or the Back below would not test a popup that is
    // able to close.
    ASSERT_EQ(popup->state(), screen::popup::Popup::STATE_START);

    record();
    SoftKeyboard::raise("");
    frame();
    back();
    EXPECT_TRUE(root().popups().empty()) << "the popup heard Back during the slide-in";
    EXPECT_TRUE(SoftKeyboard::isRaised());

    auto second = std::make_shared<screen::popup::Popup>();
    root().pushPopup(second);
    frames(300);
    // The keyboard is up again above the new popup.
    SoftKeyboard::raise("");
    SoftKeyboard::raise("");
    slideIn();
    ASSERT_TRUE(SoftKeyboard::isRaised());
    EXPECT_FALSE(back()) << "Back left the app";
    EXPECT_FALSE(SoftKeyboard::isRaised());
    // One Back is used up by one receiver: the keyboard closed and the popup beneath it stayed.
    EXPECT_EQ(root().popups().size(), 1u);
    // Closed, the keyboard no longer takes Back.
    back();
    frames(300);
    EXPECT_TRUE(root().popups().empty());
}

TEST_F(SoftKeyboardTest, DisposalDuringTheSlideLeavesNothingBehindAndTheNextRaiseWorks)
{
    auto first = SoftKeyboard::raise("AB");
    frame();
    ASSERT_TRUE(SoftKeyboard::inTransition());
    // The slide is still running here. The local pointer keeps the old object alive so that its
    // state can be checked after disposal.
    SoftKeyboard::disposeAll();
    EXPECT_TRUE(first->isDisposed());
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_FALSE(SoftKeyboard::inTransition());
    EXPECT_FALSE(SoftKeyboard::isRaised());
    // Disposal also empties the key table, so even a valid key name gives null.
    EXPECT_EQ(first->getKeyObject("A"), nullptr);
    // Runs past the time at which the slide would have ended, so that any leftover step of it
    // would act now.
    frames(300);

    events.clear();
    // A new instance is made after disposal and has no listeners yet, hence record() at this
    // point.
    auto next = record();
    EXPECT_NE(next, first);
    SoftKeyboard::raise("");
    slideIn();
    EXPECT_EQ(events, std::vector<std::string>{"open"});
    EXPECT_EQ(next->keyArea()->y(), std::round(230 * scale()));
    EXPECT_EQ(line().text(), "");
}

TEST_F(SoftKeyboardTest, TheLineKeepsTextAndCursorAcrossRaises)
{
    raised("");
    // The cursor is at 3 after typing and at 2 after LEFT. Raising with the same text keeps the 2,
    // while a different text such as "XY" starts at 0.
    type("ABC");
    press("left");
    SoftKeyboard::close();
    raised("ABC");
    EXPECT_EQ(line().getCursorPosition(), 2);
    SoftKeyboard::close();
    // A closed line reports NaN as its cursor position. NaN is unequal to itself, so isnan() is
    // needed here.
    EXPECT_TRUE(std::isnan(line().getCursorPosition()));
    raised("XY");
    EXPECT_EQ(line().getCursorPosition(), 0);
}

TEST_F(SoftKeyboardTest, TheCursorBlinksAndStepsByAFixedAdvance)
{
    raised("");
    auto& in = line();
    const double s = scale();
    // With no text, the cursor stands 2 to the right of the label's left edge.
    const double start = std::round(in.label()->x() + 2);
    EXPECT_EQ(in.cursor()->x(), start);
    type("AB");
    // The step is the same for each character and ignores the glyph's width: at a scale of 0.5 it
    // is 12, so two characters move the cursor by 24.
    EXPECT_EQ(in.cursor()->x(), start + 2 * std::round(24 * s));
    EXPECT_EQ(in.cursor()->fps(), 2);
    EXPECT_EQ(in.cursor()->numFrames(), 2);
    EXPECT_FALSE(in.cursor()->touchable());
    const int shown = in.cursor()->currentFrame();
    frames(500);
    // Two pictures at 2 per second last half a second each, so the cursor shows the other one now.
    EXPECT_NE(in.cursor()->currentFrame(), shown);
    // A text wider than the line: the cursor stays inside it.
    type("1234567890123456789012345");
    EXPECT_LE(in.cursor()->x() + in.cursor()->width(), in.label()->x() + in.label()->width() + 0.5);
}

// The edits and the I rule, each from a fresh raised keyboard.
TEST_F(SoftKeyboardTest, TheEditsAndTheIRule)
{
    struct Step {
        std::string keys; // typed; "<" LEFT, ">" RIGHT, "#" DEL
    };
    struct Case {
        const char* name;
        std::string set; // written into the line first
        std::string keys;
        std::string text;
        double cursor;
        bool iEnabled;
        std::vector<std::string> cursorEvents;
    };
    const std::vector<Case> cases = {
        {"EC- then I", "", "EC-I", "EC-I", 4, true, {}},
        {"cursor moved into the prefix keeps the I", "", "EC-I<<", "EC-I", 2, false, {"evt-cursor", "evt-cursor"}},
        {"EC-AI with DEL behind the hyphen", "EC-AI", ">>>#", "ECA", 3, false, {"evt-cursor", "evt-cursor", "evt-cursor"}},
        {"AIBI written", "AIBI", "", "AB", 2, false, {}},
        {"I typed without the prefix", "", "AI", "A", 1, false, {}},
        {"insert in the middle", "AC", ">B", "ABC", 2, false, {"evt-cursor"}},
        {"DEL at 0", "ABC", "#", "ABC", 0, false, {}},
        {"LEFT at 0", "ABC", "<", "ABC", 0, false, {}},
        {"RIGHT at the end", "AB", ">>>", "AB", 2, false, {"evt-cursor", "evt-cursor"}},
        {"empty line", "", "#<>", "", 0, false, {}},
    };
    for (const auto& c : cases) {
        // The line keeps text and cursor across raises, so each case needs a new keyboard.
        SoftKeyboard::disposeAll();
        raised(c.set);
        std::vector<std::string> moves;
        // Attached after the raise, so that only moves caused by the case's own keys are counted.
        line().addEventListener(SoftKeyboardInput::EVENT_CURSOR_MOVE,
                                platform::makeListener([&](platform::Event& e) { moves.push_back(e.type()); }));
        for (char key : c.keys) {
            if (key == '<') {
                press("left");
            } else if (key == '>') {
                press("right");
            } else if (key == '#') {
                press("del");
            } else if (key == 'I' && !iEnabled()) {
                // A disabled key does nothing; the rule strips an I that
                // reached the line another way.
                SoftKeyboard::instance()->dispatchEventWith(SoftKeyboard::EVENT_KEY, false, std::string("I"));
            } else {
                type(std::string(1, key));
            }
        }
        EXPECT_EQ(line().text(), c.text) << c.name;
        EXPECT_EQ(line().getCursorPosition(), c.cursor) << c.name;
        // The key follows the cursor as well as the text: "EC-I" enables it at 4 and disables it
        // at 2, inside the prefix.
        EXPECT_EQ(iEnabled(), c.iEnabled) << c.name;
        EXPECT_EQ(moves, c.cursorEvents) << c.name;
    }
}

// The trigger field over the keyboard.
class TriggerFieldTest : public SoftKeyboardTest {
protected:
    std::shared_ptr<SoftKeyboardTriggerInput> field;
    // Each entry adds the field's text as read during the event, so "change:ABC" also proves that
    // the new text is in place before listeners hear of it.
    std::vector<std::string> fieldEvents;

    // Puts a sized field on the stage, which it needs because setFocus() raises nothing off the
    // stage. Passing nullopt leaves the field without a preset text.
    void makeField(std::optional<std::string> preset)
    {
        field = std::make_shared<SoftKeyboardTriggerInput>();
        field->inputWidth = 280;
        field->inputHeight = 44;
        field->defaultLabel = std::move(preset);
        for (const char* type : {SoftKeyboardTriggerInput::EVENT_CHANGE, SoftKeyboardTriggerInput::EVENT_ENTER})
            field->addEventListener(type, platform::makeListener([this](platform::Event& e) {
                fieldEvents.push_back(e.type() + ":" + field->text());
            }));
        field->setPosition(100, 100);
        stage().addChild(field);
    }
    void TearDown() override
    {
        // The field leaves the stage before the base class disposes the keyboard and takes the
        // stage down. It is null if a test never called makeField().
        if (field) field->removeFromParent(true);
        field.reset();
        SoftKeyboardTest::TearDown();
    }
};

TEST_F(TriggerFieldTest, ThePresetShowsUntilTheFirstTapWhichRaisesAnEmptyLine)
{
    makeField(std::string("Code eingeben"));
    EXPECT_EQ(field->text(), "Code eingeben");
    EXPECT_EQ(field->label()->text(), "Code eingeben");
    const auto* gray = screen::theme::VelmoTheme::current()->getTextFormat("arial-bold-gray");
    ASSERT_NE(gray, nullptr);
    // The preset is told apart by its format: it is drawn in the gray one of the theme.
    EXPECT_EQ(field->label()->textProperties().textFormat, *gray);
    // The tap clears the preset and raises the keyboard with an empty line. Clearing is no edit by
    // the user, so no "change" is sent.
    tapOn(*field->label());
    EXPECT_TRUE(SoftKeyboard::isRaised());
    EXPECT_EQ(line().text(), "");
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(fieldEvents.empty());
    slideIn();
    SoftKeyboard::close();
    // An empty close of an empty field: no "change", and the preset never returns.
    EXPECT_TRUE(fieldEvents.empty());
    EXPECT_EQ(field->label()->text(), "");
}

TEST_F(TriggerFieldTest, OkOnAnEmptyFieldSendsEnterOnly)
{
    makeField(std::nullopt);
    field->setFocus();
    slideIn();
    // The field hears the OK event and closes the keyboard itself. The text was empty before and
    // after, so "enter" comes without a "change".
    press("ok");
    EXPECT_FALSE(SoftKeyboard::isRaised());
    EXPECT_EQ(fieldEvents, std::vector<std::string>{"enter:"});
}

TEST_F(TriggerFieldTest, CloseAfterTypingTakesTheTextWithoutEnter)
{
    makeField(std::nullopt);
    field->setFocus();
    slideIn();
    type("ABC");
    // The close key hands over the text but does not count as confirming it, so no "enter"
    // follows.
    press("close");
    EXPECT_EQ(field->text(), "ABC");
    EXPECT_EQ(fieldEvents, std::vector<std::string>{"change:ABC"});
    // OK then takes the edited text and sends "enter" after "change".
    fieldEvents.clear();
    field->setFocus();
    slideIn();
    EXPECT_EQ(line().text(), "ABC");
    // The line was raised with the text it already held, so its cursor is still at 3 and the D
    // lands at the end.
    type("D");
    press("ok");
    EXPECT_EQ(fieldEvents, (std::vector<std::string>{"change:ABCD", "enter:ABCD"}));
    // The close of that raise removed the field's listeners.
    fieldEvents.clear();
    // Raised without the field. OK alone would leave the keyboard up, so it is closed explicitly,
    // and neither step may reach the field.
    SoftKeyboard::raise("");
    slideIn();
    press("ok");
    SoftKeyboard::close();
    EXPECT_TRUE(fieldEvents.empty());
}

TEST_F(TriggerFieldTest, WritingTheTextItShowsSendsNothing)
{
    makeField(std::nullopt);
    field->setText("AB");
    // The same text again is no change, so one event is expected for two calls.
    field->setText("AB");
    EXPECT_EQ(fieldEvents, std::vector<std::string>{"change:AB"});
    // Off the stage setFocus raises nothing.
    field->removeFromParent(false);
    field->setFocus();
    EXPECT_FALSE(SoftKeyboard::isRaised());
}
