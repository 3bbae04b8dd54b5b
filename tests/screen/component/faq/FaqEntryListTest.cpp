/*
 * Checks the list of questions and answers: how many entries it shows at first, what the block for
 * showing more adds, and how opening an entry moves what lies below it. The fixture creates the
 * list unbuilt with its texts already set, and a test calls show to build it, before or after
 * handing over the entries. Taps are made by triggering the buttons, after which positions and
 * counts are read back. The spacer under the last entry marks the end of the content.
 */
#include "screen/component/faq/FaqEntry.h"
#include "screen/component/faq/FaqEntryList.h"

#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "support/screen/ThemeFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using model::tmpl::faq::ModelFaqEntry;
using screen::component::faq::FaqEntry;
using screen::component::faq::FaqEntryList;

// Numbers the texts from 1, so entries(2) gives "Frage 1" and "Frage 2".
std::vector<ModelFaqEntry> entries(std::size_t n)
{
    std::vector<ModelFaqEntry> list;
    for (std::size_t i = 0; i < n; ++i) list.push_back({"Frage " + std::to_string(i + 1), "Antwort " + std::to_string(i + 1)});
    return list;
}

class FaqEntryListTest : public themetest::ThemeFixture {
protected:
    std::shared_ptr<FaqEntryList> list;

    void SetUp() override
    {
        ThemeFixture::SetUp();
        loadTheme();
        list = std::make_shared<FaqEntryList>(704, 708);
        list->textExtendButton = "Mehr";
        list->textExtendCopyPrefix = "Noch";
        list->textExtendCopySuffix = "Einträge";
    }
    // The list is disposed before the base fixture takes down what it was shown in.
    void TearDown() override
    {
        list->dispose();
        ThemeFixture::TearDown();
    }

    // Reads the label that is the block's first child. The block must exist, so callers check
    // showMoreBlock first; a child of another type gives an empty string.
    std::string blockText() const
    {
        auto label = std::dynamic_pointer_cast<platform::ui::Label>(list->showMoreBlock()->getChildAt(0));
        return label ? label->text() : std::string();
    }
};

TEST_F(FaqEntryListTest, CountsAndShowMore)
{
    show(list);
    struct Case {
        std::size_t given;
        std::size_t first;
        const char* block;
        std::size_t afterTap;
    };
    // Up to 30 entries are shown whole; from 31 on the list starts with 20 and the block names the
    // rest, 31 - 20 = 11. The total is capped at 100, so 250 entries announce 100 - 20 = 80 and a
    // tap ends at 100.
    for (const auto& c : {Case{0, 0, nullptr, 0}, Case{30, 30, nullptr, 30}, Case{31, 20, " Noch 11 Einträge ", 31},
                          Case{250, 20, " Noch 80 Einträge ", 100}}) {
        SCOPED_TRACE(c.given);
        list->setEntries(entries(c.given));
        EXPECT_EQ(list->hasEntries(), c.given > 0);
        EXPECT_EQ(list->entries().size(), c.first);
        ASSERT_EQ(bool(list->showMoreBlock()), c.block != nullptr);
        if (!c.block) continue;
        EXPECT_EQ(blockText(), c.block);
        const auto lastBefore = list->entries().back();
        EXPECT_GT(list->showMoreBlock()->y(), lastBefore->y() + lastBefore->getRealHeight());
        list->showMoreButton()->trigger();
        EXPECT_FALSE(list->showMoreBlock());
        EXPECT_EQ(list->entries().size(), c.afterTap);
        // After the tap the spacer must have moved along: 8 below the last entry and still the
        // scroller's last child.
        EXPECT_EQ(list->entries().back()->y() + list->entries().back()->getRealHeight() + 8,
                  list->spacer()->y());
        EXPECT_EQ(list->scroller()->getChildAt(list->scroller()->numChildren() - 1).get(), list->spacer().get());
    }
    // A refill after the block was used starts again with a new block.
    list->setEntries(entries(40));
    EXPECT_EQ(list->entries().size(), 20u);
    EXPECT_TRUE(list->showMoreBlock());
}

TEST_F(FaqEntryListTest, EntriesGivenBeforeTheBuildShowOnceBuilt)
{
    // The list holds the entries given to it until it is built: hasEntries is already true while
    // no entry views exist.
    list->setEntries(entries(3));
    EXPECT_TRUE(list->hasEntries());
    EXPECT_TRUE(list->entries().empty());
    show(list);
    ASSERT_EQ(list->entries().size(), 3u);
    EXPECT_EQ(list->entries()[0]->y(), 35);
    EXPECT_EQ(list->entries()[0]->x(), 42);
    // The spacer is fully transparent; it takes part in the layout without being seen.
    EXPECT_EQ(list->spacer()->alpha(), 0);
}

TEST_F(FaqEntryListTest, OpeningMovesTheEntriesBelowAndLockHoldsIt)
{
    auto unbuilt = std::make_shared<FaqEntry>(ModelFaqEntry{"Q", "A"}, 600);
    EXPECT_EQ(unbuilt->getRealHeight(), 0);
    unbuilt->lock(); // nothing before the build
    unbuilt->dispose();

    show(list);
    list->setEntries({{"Wie <b>fett</b>?", "Eine Antwort &amp; mehr\nin zwei Zeilen"}, {"Zweite", "B"}, {"Dritte", "C"}});
    auto all = list->entries();
    ASSERT_EQ(all.size(), 3u);
    // Markup and entities are not interpreted: the tags stay visible in the button's label, which
    // also gets a trailing space.
    EXPECT_EQ(all[0]->button()->label(), "Wie <b>fett</b>? ");
    EXPECT_FALSE(all[0]->answerLabel()->isHTML());
    // The closed height and positions are noted first, because opening is checked by difference:
    // whatever the first entry gains, the second entry and the spacer must move down by.
    const double closed = all[0]->getRealHeight();
    const double secondY = all[1]->y();
    const double spacerY = list->spacer()->y();

    all[0]->button()->trigger();
    EXPECT_TRUE(all[0]->isOpen());
    EXPECT_TRUE(all[0]->button()->isSelected());
    EXPECT_TRUE(all[0]->answerLabel()->visible());
    const double growth = all[0]->getRealHeight() - closed;
    EXPECT_GT(growth, 0);
    EXPECT_EQ(all[1]->y(), secondY + growth);
    EXPECT_EQ(list->spacer()->y(), spacerY + growth);

    // A locked entry ignores its button, so it stays open. Once unlocked, the same tap closes it
    // and the second entry returns to exactly its old position.
    all[0]->lock();
    all[0]->button()->trigger();
    EXPECT_TRUE(all[0]->isOpen());
    all[0]->unlock();
    all[0]->button()->trigger();
    EXPECT_FALSE(all[0]->isOpen());
    EXPECT_EQ(all[1]->y(), secondY);

    list->setEntries({});
    EXPECT_TRUE(list->entries().empty());
    EXPECT_FALSE(list->hasEntries());
}

} // namespace
