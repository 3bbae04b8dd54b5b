/*
 * Lays out the text and separator blocks on a 1024 wide page and measures the result: paddings,
 * positions, label texts, colours and flattening. laidOut() builds the page from the block models
 * and lets time pass, so the tests see finished positions, and labelIn() picks labels out of a
 * block's content. Tests that lay out several pages in a loop dispose the old page and empty the
 * root before the next round. The last tests call the kit's functions for colour codes and links
 * directly and need no stage.
 */
#include "screen/template/content/ContentFixture.h"

#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockKit.h"
#include "screen/template/content/block/TemplateBlockCopy.h"
#include "screen/template/content/block/TemplateBlockFondHeadSublineCopy.h"
#include "screen/template/content/block/TemplateBlockHeadline.h"
#include "screen/template/content/block/TemplateBlockSeparatorLine.h"
#include "screen/template/content/block/TemplateBlockSeparatorShadow.h"

#include <gtest/gtest.h>

using namespace contenttest;
namespace tc = screen::tmpl::content;

namespace {

class TextBlocksTest : public ContentFixture {
protected:
    // Answers the page's first container after layout. The page stays in the fixture, and the next
    // call replaces it.
    std::shared_ptr<TemplateBlockContainer> laidOut(std::vector<BlockModel> models, double scale = 1)
    {
        page = std::make_shared<TemplateContent>(content({container(std::move(models))}), 1024, 698, scale);
        root->addChild(page);
        // Layout and flattening do not happen while the page is being built, so positions and
        // isFlattened() can only be checked after this.
        advance(300);
        return page->contents().at(0);
    }
    template <class M>
    static std::shared_ptr<M> text(const char* field, std::optional<std::string> value)
    {
        auto m = std::make_shared<M>();
        // Decided at compile time: for a model type without a text member the assignment is left
        // out and the model comes back with its defaults.
        if constexpr (requires { m->text; }) m->text = value;
        (void)field;
        return m;
    }
    // Finds the label at index n, counted from 0, among the direct children of the content; labels
    // in nested containers are not seen. Answers null when there are fewer, which callers use as
    // the end of the list.
    static platform::ui::Label* labelIn(const TemplateBlockBase& b, int n = 0)
    {
        int seen = 0;
        for (const auto& c : b.content()->children())
            if (auto* l = dynamic_cast<platform::ui::Label*>(c.get())) {
                // The counter moves on for each label, matched or not. With n = 1 the first label
                // compares 0 and the second compares 1 and is returned.
                if (seen++ == n) return l;
            }
        return nullptr;
    }
};

} // namespace

TEST_F(TextBlocksTest, TextsTakeTheirPaddingsAndShowWhatTheyHave)
{
    auto headline = text<blocks::ModelTemplateBlockHeadline>("text", std::nullopt);
    auto subline = text<blocks::ModelTemplateBlockSubline>("text", "Unterzeile");
    auto copy = text<blocks::ModelTemplateBlockCopy>("text", "Zeile eins<br/>Zeile zwei");
    auto box = laidOut({headline, subline, copy});
    ASSERT_EQ(box->blocks().size(), 3u);
    const auto& b = box->blocks();
    EXPECT_DOUBLE_EQ(b[0]->height(), 0) << "a headline without text shows nothing";
    EXPECT_DOUBLE_EQ(b[1]->y(), 28) << "but its top padding moves the next block down";
    EXPECT_DOUBLE_EQ(b[1]->content()->x(), 42);
    ASSERT_NE(labelIn(*b[1]), nullptr);
    EXPECT_DOUBLE_EQ(labelIn(*b[1])->y(), 0);
    // The label holds the model's text with one space added at the end.
    EXPECT_EQ(labelIn(*b[1])->text(), "Unterzeile ");
    EXPECT_EQ(labelIn(*b[1])->textProperties().textFormat.size, 20);
    EXPECT_EQ(labelIn(*b[1])->textProperties().textFormat.color, 0x575757u);
    // The sum is the subline's own y of 28, its height, and 28 more of padding, rounded to a whole
    // pixel.
    EXPECT_DOUBLE_EQ(b[2]->y(), screen::roundHalfUp(28 + b[1]->height() + 28));
    for (const auto& block : b) {
        // Text blocks load nothing and so announce no ready event, unlike the picture blocks.
        EXPECT_FALSE(block->dispatchesReadyState);
        EXPECT_FALSE(block->content()->touchable());
    }
    EXPECT_FALSE(b[0]->isFlattened()) << "nothing built, nothing flattened";
    EXPECT_TRUE(b[1]->isFlattened());
    EXPECT_TRUE(b[2]->isFlattened());
}

// Gives the same string to both kinds: the copy breaks the line at the tag, while the headline
// shows the tag as plain characters.
TEST_F(TextBlocksTest, ACopyShowsItsHtmlAndAHeadlineItsMarkup)
{
    const std::string t = "Zeile eins<br/>Zeile zwei";
    auto box = laidOut({text<blocks::ModelTemplateBlockCopy>("text", t),
                        text<blocks::ModelTemplateBlockHeadline>("text", t),
                        text<blocks::ModelTemplateBlockCopy>("text", "Zeile eins")});
    auto* copy = labelIn(*box->blocks()[0]);
    auto* headline = labelIn(*box->blocks()[1]);
    auto* single = labelIn(*box->blocks()[2]);
    ASSERT_TRUE(copy && headline && single);
    EXPECT_TRUE(copy->isHTML());
    EXPECT_FALSE(headline->isHTML());
    EXPECT_EQ(headline->text(), t + " ");
    // Measured against a one-line copy, so the check does not depend on the font's exact line
    // height; the factor 1.5 lies between one line and two.
    EXPECT_GT(copy->height(), single->height() * 1.5) << "two lines";
}

TEST_F(TextBlocksTest, TheFondBoxHoldsItsTexts)
{
    struct Case {
        const char* name;
        std::optional<std::string> headline, subline, copy;
    };
    for (const Case& c :
         {Case{"only a copy", std::nullopt, std::nullopt, "Nur Text"}, Case{"all three", "Titel", "Unterzeile", "Text"},
          Case{"no texts", std::nullopt, std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        auto m = std::make_shared<blocks::ModelTemplateBlockFondHeadSublineCopy>();
        m->headline = c.headline;
        m->subline = c.subline;
        m->copy = c.copy;
        auto box = laidOut({m});
        const auto& b = *box->blocks().at(0);
        // The box brings its own spacing inside the content, so the block adds no padding around
        // it.
        EXPECT_DOUBLE_EQ(b.paddingTop + b.paddingBottom + b.paddingLeft + b.paddingRight, 0);
        // The copy alone can decide here because the one case without a copy has no other text
        // either.
        if (!c.copy) {
            EXPECT_DOUBLE_EQ(b.height(), 0);
            EXPECT_EQ(b.content()->numChildren(), 0);
        } else {
            // The box is the first child, which puts it behind the labels added after it.
            auto* fond = dynamic_cast<platform::display::Quad*>(b.content()->getChildAt(0).get());
            ASSERT_NE(fond, nullptr);
            // The mask drops the alpha bits, leaving only red, green and blue to compare.
            EXPECT_EQ(fond->color() & 0xFFFFFFu, 0xF5F5F5u);
            // The copy is the last label; the fond ends 42 below it.
            platform::ui::Label* copy = nullptr;
            // Runs until labelIn() answers null, so the last label found remains: the first one
            // for "only a copy", the third for "all three".
            for (int n = 0; labelIn(b, n); ++n) copy = labelIn(b, n);
            ASSERT_NE(copy, nullptr);
            EXPECT_DOUBLE_EQ(copy->x(), 42);
            if (!c.headline && !c.subline) EXPECT_DOUBLE_EQ(copy->y(), 25);
            // With only a copy at y 25 and, say, 20 high, the box would be 25 + 20 + 42 = 87 high.
            EXPECT_DOUBLE_EQ(fond->height(), copy->y() + screen::roundHalfUp(copy->height()) + 42);
            EXPECT_DOUBLE_EQ(fond->width(), 1024);
            // 84 is the margin of 42 on both sides, which leaves 940 for the text.
            EXPECT_DOUBLE_EQ(copy->explicitWidth(), 1024 - 84);
            EXPECT_DOUBLE_EQ(b.height(), fond->height());
        }
        page->dispose();
        root->removeChildren();
    }
}

TEST_F(TextBlocksTest, SeparatorLinesAreAtLeastOnePixel)
{
    struct Case {
        double scale;
        double height;
        double padding;
    };
    // The padding is 20 times the scale: 20, 30 and 8. The height is the scale rounded, 1.5 giving
    // 2, but 0.4 would round to 0 and make the line vanish, so it is raised to 1.
    for (const Case& c : {Case{1, 1, 20}, Case{1.5, 2, 30}, Case{0.4, 1, 8}}) {
        SCOPED_TRACE(c.scale);
        auto box = laidOut({std::make_shared<blocks::ModelTemplateBlockSeparatorLine>()}, c.scale);
        const auto& b = *box->blocks().at(0);
        auto* line = dynamic_cast<platform::display::Quad*>(b.content()->getChildAt(0).get());
        ASSERT_NE(line, nullptr);
        EXPECT_DOUBLE_EQ(line->height(), c.height);
        EXPECT_EQ(line->color() & 0xFFFFFFu, 0xE7E7E7u);
        EXPECT_DOUBLE_EQ(b.paddingTop, c.padding);
        EXPECT_DOUBLE_EQ(b.paddingBottom, c.padding);
        page->dispose();
        root->removeChildren();
    }
}

// The separator's texture belongs to the theme, and disposing the page must not dispose it, since
// other separators draw from it too.
TEST_F(TextBlocksTest, TheShadowSeparatorLeavesTheThemesTextureAlone)
{
    auto box = laidOut({std::make_shared<blocks::ModelTemplateBlockSeparatorShadow>()});
    const auto& b = *box->blocks().at(0);
    auto* image = dynamic_cast<platform::display::Image*>(b.content()->getChildAt(0).get());
    ASSERT_NE(image, nullptr);
    EXPECT_NEAR(image->width(), 940, 1e-6);
    // Fetched before the page goes, because afterwards there is no image left to ask.
    auto texture = image->texture();
    page->dispose();
    page.reset();
    frame();
    EXPECT_FALSE(texture->isDisposed());
    EXPECT_NE(theme->getShadowSeparatorFullWidth()->texture(), nullptr);
}

// ---------------------------------------------------------------- the kit

TEST(BlockKitTest, ColourCodes)
{
    struct Case {
        const char* text;
        std::uint32_t colour;
    };
    // Text that cannot be read gives 0, and surrounding spaces are ignored. Longer values keep
    // their low 24 bits: 0xAABBCCDD becomes 0xBBCCDD. The row of twenty nines does not fit into 64
    // bits, yet its low 24 bits are 0x0FFFFF; a parser that stopped at the largest value would
    // give 0xFFFFFF.
    for (const Case& c : {Case{"0xFF0000", 0xFF0000}, Case{"5723991", 0x575757}, Case{" 0x575757 ", 0x575757},
                          Case{"#FF0000", 0}, Case{"0x12FF00FF00", 0xFF00}, Case{"99999999999999999999", 0x0FFFFF},
                          Case{"0xAABBCCDD", 0xBBCCDD}, Case{"red", 0}, Case{"", 0}, Case{"0x", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_NO_THROW(tc::parseColourCode(c.text));
        EXPECT_EQ(tc::parseColourCode(c.text), c.colour);
    }
}

TEST(BlockKitTest, LinksSortByCodeUnitAndNeedATitleForALabel)
{
    model::base::Table<model::base::ModelIntent> table{
        model::base::KeyedTable<std::shared_ptr<model::base::ModelIntent>>{}};
    // Without a title the link gets no parameters at all; with an empty one it gets a title
    // parameter holding an empty string. The checks below tell the two apart.
    auto add = [&](std::optional<std::string> linkage, std::optional<std::string> title) {
        auto i = std::make_shared<model::base::ModelIntent>();
        i->linkage = linkage;
        i->type = "template";
        if (title) {
            i->parameters = std::make_shared<model::base::ModelParameterCollection>();
            i->parameters->addParam(std::make_shared<model::base::ModelParameter>("title", *title));
        }
        table->set(linkage, i);
    };
    // Added out of order, so the sorted result cannot come from the order of insertion.
    add("b", "B");
    add("a", "A");
    add("C", "");
    add("9", "Neun");
    add("10", std::nullopt);
    add(std::nullopt, "ohne");
    std::vector<std::string> order;
    for (const auto& i : tc::sortedLinks(table)) order.push_back(i->linkage.value_or("(none)"));
    // Compared as text, not as numbers or letters of a language: "10" comes before "9" because '1'
    // is lower than '9', and capitals come before small letters. A link without linkage comes
    // first.
    EXPECT_EQ(order, (std::vector<std::string>{"(none)", "10", "9", "C", "a", "b"}));
    const auto links = tc::sortedLinks(table);
    // In the sorted list index 1 is "10", added without a title, and index 3 is "C", whose title
    // is empty.
    EXPECT_EQ(tc::linkTitle(*links[1]), std::nullopt) << "untitled";
    EXPECT_EQ(tc::linkTitle(*links[3]), std::string()) << "an empty title is a title";
    // A table that is absent altogether gives an empty list.
    EXPECT_TRUE(tc::sortedLinks(std::nullopt).empty());
}
