/*
 * Checks when the global StyleProvider styles a control, which style it picks, and when a control
 * gets its measured size. Styles are registered as callbacks by control class, with or without a
 * style name, and run when a control first reaches the stage. The tests therefore build and name
 * their controls first and add them to root last, with the callbacks leaving a trace in a local
 * counter or list. The last test leaves styles aside and follows a label's size through a frame
 * and through validate().
 */
#include "support/ui/UiFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ToggleButton.h"

#include <string>
#include <vector>

using namespace platform;
using namespace platform::ui;

namespace {

class StyleProviderTest : public uitest::UiFixture {};

// A subclass that the provider must not style with its base class's styles.
class FancyButton : public Button {};

} // namespace

// The style runs inside addChild(), after the creator's settings, so where both set the same thing
// the style wins: the red set below turns blue. What the style does not touch, such as the width
// of 200, stays.
TEST_F(StyleProviderTest, StyleRunsOnceOnFirstStageAddAfterTheCreatorsSettings)
{
    int runs = 0;
    StyleProvider::global().setStyle<Button>("blue", [&](Button& b) {
        ++runs;
        b.setMinWidth(48);
        b.defaultLabelProperties().textFormat.color = 0x0000FF;
    });
    auto button = std::make_shared<Button>();
    button->setStyleName("blue");
    // The creator's settings: a width the style leaves alone, a colour it replaces.
    button->setWidth(200);
    button->defaultLabelProperties().textFormat.color = 0xFF0000;
    button->setLabel("Go");
    EXPECT_EQ(runs, 0);

    root->addChild(button);
    EXPECT_EQ(runs, 1);
    button->validate();
    EXPECT_EQ(button->defaultLabelProperties().textFormat.color, 0x0000FFu);
    EXPECT_EQ(button->actualWidth(), 200);
    EXPECT_EQ(button->minWidth(), 48);

    // Later settings of the creator win; leaving and coming back styles no more.
    button->defaultLabelProperties().textFormat.color = 0x00FF00;
    // The control remembers that it was styled, so this second add must not run the callback and
    // overwrite the green.
    root->removeChild(button.get());
    root->addChild(button);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(button->defaultLabelProperties().textFormat.color, 0x00FF00u);
}

TEST_F(StyleProviderTest, ExactClassNameMatchThenNamelessFallback)
{
    std::vector<std::string> ran;
    auto& provider = StyleProvider::global();
    provider.setStyle<Button>("a", [&](Button&) { ran.push_back("button a"); });
    provider.setDefaultStyle<Button>([&](Button&) { ran.push_back("button nameless"); });
    provider.setDefaultStyle<ToggleButton>([&](ToggleButton&) { ran.push_back("toggle nameless"); });

    // The controls are held as Control pointers, so the provider has to find the style by the
    // object's own class, not by the type of the pointer.
    struct Case {
        std::shared_ptr<Control> control;
        std::string name;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases{
        {std::make_shared<Button>(), "a", {"button a"}},
        {std::make_shared<Button>(), "unknown", {"button nameless"}},
        {std::make_shared<Button>(), "", {"button nameless"}},
        // A style for a base class does not reach subclasses.
        {std::make_shared<ToggleButton>(), "a", {"toggle nameless"}},
        {std::make_shared<FancyButton>(), "a", {}},
    };
    // An unknown name falls back to the nameless style of the same class. FancyButton has no style
    // of its own, so nothing runs for it, even though "a" exists for Button.
    for (auto& c : cases) {
        ran.clear();
        c.control->setStyleName(c.name);
        root->addChild(c.control);
        EXPECT_EQ(ran, c.expected) << "style name '" << c.name << "'";
    }
}

TEST_F(StyleProviderTest, ControlsInsideAnAddedContainerAreStyledParentsFirst)
{
    std::vector<std::string> ran;
    StyleProvider::global().setDefaultStyle<LayoutGroup>([&](LayoutGroup&) { ran.push_back("group"); });
    // Recording the text also shows that a style can read what the creator set before the add.
    StyleProvider::global().setDefaultStyle<Label>([&](Label& l) { ran.push_back("label " + l.text()); });

    auto outer = std::make_shared<display::Sprite>();
    auto group = outer->addChild(std::make_shared<LayoutGroup>());
    auto first = group->addChild(std::make_shared<Label>());
    first->setText("1");
    auto second = group->addChild(std::make_shared<Label>());
    second->setText("2");
    // Joining a parent that is itself off the stage styles nothing yet.
    EXPECT_TRUE(ran.empty());
    // outer is a plain Sprite, so styling has to reach the controls through a parent that is not
    // one.
    root->addChild(outer);
    EXPECT_EQ(ran, (std::vector<std::string>{"group", "label 1", "label 2"}));
    EXPECT_TRUE(first->isStyled());
}

TEST_F(StyleProviderTest, ValidationOnTheNextFrameMeasuresOnStageControls)
{
    auto label = root->addChild(std::make_shared<Label>());
    label->setText("Hello");
    EXPECT_EQ(label->actualWidth(), 0);
    frame();
    EXPECT_GT(label->actualWidth(), 0);
    const double w = label->actualWidth();
    // A new text only marks the label as out of date: actualWidth() keeps the old measure until
    // the next frame or an explicit validate(). Code that needs the size at once must validate
    // first.
    label->setText("Hello, longer text");
    EXPECT_EQ(label->actualWidth(), w);
    label->validate();
    EXPECT_GT(label->actualWidth(), w);
}
