/*
 * Checks how a TextInput takes, holds and gives up the focus, and how it is measured. make()
 * builds an input with known skin and paddings and records its events in events, which is shared
 * by the inputs of a test and so shows their order but not their sender. One test uses a real
 * window, where a native line edit replaces the drawn text while the input has the focus. The
 * others work on the fixture's root with simulated touches or direct calls.
 */
#include "support/ui/UiFixture.h"

#include "platform/display/DisplayWindow.h"
#include "platform/display/Quad.h"
#include "platform/ui/NativeTextEditor.h"
#include "platform/ui/TextInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>
#include <vector>

using namespace platform;
using namespace platform::ui;
using display::Quad;

namespace {

class TextInputTest : public uitest::UiFixture {
protected:
    std::vector<std::string> events;

    std::shared_ptr<TextInput> make(double x, double y)
    {
        auto input = std::make_shared<TextInput>();
        input->setPosition(x, y);
        input->setBackgroundSkin(std::make_shared<Quad>(200, 44, 0xFFFFFF));
        // The order is top, right, bottom, left. With the 200 by 44 skin this leaves 180 by 27 for
        // the text, starting 10 right of and 12 below the input's corner.
        input->setPadding({12, 10, 5, 10});
        for (const char* type : {TextInput::EVENT_CHANGE, TextInput::EVENT_ENTER, TextInput::EVENT_FOCUS_IN,
                                 TextInput::EVENT_FOCUS_OUT})
            input->addEventListener(type, makeListener([this, type](Event&) { events.push_back(type); }));
        return input;
    }

    // The cast is unchecked, so the input's editor must come from a factory that makes a
    // NativeTextEditor, as the one set in the test below does.
    static QLineEdit* edit(const TextInput& input)
    {
        return static_cast<NativeTextEditor*>(input.editor())->lineEdit();
    }
};

} // namespace

TEST_F(TextInputTest, NativeEditorLiesOverTheStageAtTheInputWhileFocused)
{
    display::DisplayWindow window(display::DisplayWindow::Options{1024, 768, 1.0, display::DisplayWindow::Engine::Raster});
    // Set before the input is made, so that its editor is the kind edit() expects. The editor
    // keeps to this window, which must outlive it.
    Defaults::setTextEditorFactory([&] { return std::make_unique<NativeTextEditor>(&window); });
    auto windowRoot = std::make_shared<display::Sprite>();
    window.stage()->setRoot(windowRoot);
    auto input = windowRoot->addChild(make(100, 200));
    input->setDisplayAsPassword(true);
    input->setReturnKeyLabel(TextEditor::RETURN_KEY_GO);
    input->setEditorFormat({"_sans", 13, 0xB4B4B4, true, false, 20});
    input->setText("secret");
    input->validate();
    QLineEdit* line = edit(*input);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(window.hasNativeView(line));
    // Unfocused, the text is drawn on the stage, masked.
    EXPECT_EQ(input->textRenderer()->text(), "\u2022\u2022\u2022\u2022\u2022\u2022");

    input->setFocus();
    EXPECT_TRUE(input->hasFocus());
    EXPECT_TRUE(window.hasNativeView(line));
    EXPECT_FALSE(line->isHidden());
    // 100 + 10, 200 + 12, 200 - 20 and 44 - 17: the input's place on the stage less its paddings.
    EXPECT_EQ(line->geometry(), QRect(110, 212, 180, 27));
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    EXPECT_EQ(line->inputMethodQuery(Qt::ImEnterKeyType).toInt(), int(Qt::EnterKeyGo));
    EXPECT_TRUE(line->font().bold());
    EXPECT_EQ(line->font().pixelSize(), 13);
    EXPECT_FALSE(input->textRenderer()->visible());

    // Typing, and the return key.
    line->setText("secret!");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(line, &press);
    EXPECT_EQ(input->text(), "secret!");

    // The editor follows the input when it moves.
    input->setY(300);
    frame();
    EXPECT_EQ(line->geometry().top(), 312);

    input->clearFocus();
    EXPECT_TRUE(line->isHidden());
    EXPECT_TRUE(input->textRenderer()->visible());
    // The first change comes from setText("secret") before the focus, so text set by code is
    // announced like typed text.
    EXPECT_EQ(events, (std::vector<std::string>{"change", "focusIn", "change", "enter", "focusOut"}));
    // Empties the stage while the window is still alive.
    windowRoot->removeChildren(0, -1, true);
}

TEST_F(TextInputTest, TapFocusesTouchElsewhereClearsAndFocusCanBeRefused)
{
    auto first = root->addChild(make(100, 100));
    auto second = root->addChild(make(100, 200));
    first->validate();
    second->validate();
    // Inside the first input, which covers 100 to 300 across and 100 to 144 down; the second
    // starts at 200 down.
    tap({150, 120});
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(TextInput::focusedInput(), first.get());
    // Focusing another takes the focus from the first.
    second->setFocus();
    EXPECT_FALSE(first->hasFocus());
    EXPECT_TRUE(second->hasFocus());
    // A touch elsewhere on the stage ends the editing.
    tap({600, 600});
    EXPECT_EQ(TextInput::focusedInput(), nullptr);
    // The first input's focusOut comes before the second's focusIn, so there are never two focused
    // inputs in the eyes of a listener.
    EXPECT_EQ(events, (std::vector<std::string>{"focusIn", "focusOut", "focusIn", "focusOut"}));

    events.clear();
    // Refusal holds for a tap and for setFocus() alike, and sends no event.
    first->setIsFocusEnabled(false);
    tap({150, 120});
    first->setFocus();
    EXPECT_FALSE(first->hasFocus());
    second->setEnabled(false);
    second->setFocus();
    EXPECT_FALSE(second->hasFocus());
    EXPECT_TRUE(events.empty());

    // Focused, then taken off the stage: the focus goes.
    first->setIsFocusEnabled(true);
    first->setFocus();
    TextInput::clearFocusedInput();
    EXPECT_FALSE(first->hasFocus());
    first->setFocus();
    first->removeFromParent();
    EXPECT_FALSE(first->hasFocus());
}

TEST_F(TextInputTest, MeasuresFromSkinPaddingsAndFont)
{
    auto input = root->addChild(make(0, 0));
    input->setBackgroundSkin(std::make_shared<Quad>(100, 10));
    input->setEditorFormat({"_sans", 30, 0, false, false, 0});
    input->setMinWidth(44);
    input->validate();
    EXPECT_DOUBLE_EQ(input->actualWidth(), 100);
    // The text outgrows the skin's height of 10, so font and paddings decide: 12 + 30 + 5 = 47.
    // The 1 taken off leaves room for a font whose line is slightly lower than its size.
    EXPECT_GT(input->actualHeight(), 12 + 30 + 5 - 1);
    input->setWidth(250);
    input->validate();
    EXPECT_DOUBLE_EQ(input->backgroundSkin()->width(), 250);
}
