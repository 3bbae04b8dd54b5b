/*
 * Checks how a container stacks its blocks and how the block base works out paddings, size and
 * life cycle. The container tests use stub blocks of known height, so each expected position is a
 * plain sum, and they read the result from the container, its layout object and the page. The
 * later tests build stubs directly and put them on the root themselves, which lets them look at a
 * block before, during and after its time on the stage. Content and state depend on that order.
 */
#include "screen/template/content/ContentFixture.h"

#include "model/base/ModelMeta.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace contenttest;

namespace {

class BlockLayoutTest : public ContentFixture {
protected:
    // One container on a page of 698, laid out and ready.
    std::shared_ptr<TemplateBlockContainer> laidOut(std::vector<BlockModel> blockModels, bool autoPadding = true)
    {
        auto m = content({container(std::move(blockModels))});
        // Auto padding is on unless the page's meta switches it off, so the meta is made only for
        // the other case.
        if (!autoPadding) {
            m->meta = std::make_shared<model::base::ModelMeta>();
            m->meta->setParameters({"settings", "auto-padding"}, platform::Value(false));
        }
        show(m);
        advance(300);
        return page->contents().at(0);
    }
};

} // namespace

TEST_F(BlockLayoutTest, StacksBlocksByTheirPaddingsAndHeights)
{
    struct Block {
        double top, bottom, height;
    };
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        bool autoPadding;
        std::vector<double> ys;
        double contentHeight;
        bool bottomSpacer;
    };
    // A block's y is the previous block's end plus its own top padding: 28, then 28 + 40 = 68,
    // then 68 + 20 + 28 = 116. The last one ends at 176, and auto padding adds 15. A single block
    // of 10 with a bottom padding of 20 ends at 30, and the bottom spacer repeats those 20, which
    // makes 50, or 65 with auto padding.
    const Case cases[] = {
        {"three texts, auto padding", {{28, 0, 40}, {0, 0, 20}, {28, 0, 60}}, true, {28, 68, 116}, 176 + 15, true},
        {"three texts, no auto padding", {{28, 0, 40}, {0, 0, 20}, {28, 0, 60}}, false, {28, 68, 116}, 176, false},
        {"the last bottom padding counts twice", {{0, 20, 10}}, false, {0}, 50, true},
        {"the last bottom padding and the auto padding", {{0, 20, 10}}, true, {0}, 65, true},
        {"an empty container, auto padding", {}, true, {}, 15, true},
        {"an empty container, no auto padding", {}, false, {}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BlockModel> models;
        // The paddings are in the order top, bottom, left, right.
        for (const auto& b : c.blocks) models.push_back(stub({b.height, {b.top, b.bottom, 0, 0}}));
        auto box = laidOut(models, c.autoPadding);
        ASSERT_EQ(box->blocks().size(), c.ys.size());
        for (std::size_t n = 0; n < c.ys.size(); ++n) EXPECT_DOUBLE_EQ(box->blocks()[n]->y(), c.ys[n]) << n;
        auto* layout = box->getBlockLayout();
        EXPECT_DOUBLE_EQ(layout->contentHeight(), c.contentHeight);
        EXPECT_DOUBLE_EQ(box->height(), c.contentHeight);
        // The layout may hold a spacer that is not on display, so its parent is checked as well as
        // the pointer.
        const bool hasBottom = layout->spacerBottom() && layout->spacerBottom()->parent() == box.get();
        EXPECT_EQ(hasBottom, c.bottomSpacer);
        // Picks the one case in which the spacer is the repeated bottom padding alone: it starts
        // at 10 + 20 = 30 and is 20 high.
        if (c.blocks.size() == 1 && c.bottomSpacer && !c.autoPadding) {
            EXPECT_DOUBLE_EQ(layout->spacerBottom()->y(), 30);
            EXPECT_DOUBLE_EQ(layout->spacerBottom()->height(), 20);
        }
        EXPECT_DOUBLE_EQ(page->contentHeight(), c.contentHeight);
        // The next case needs an empty root, so the page is disposed and its remains are taken
        // off.
        page->dispose();
        root->removeChildren();
    }
}

TEST_F(BlockLayoutTest, TheTopSpacerFollowsTheFirstBlocksTopPadding)
{
    auto box = laidOut({stub({40, {28, 0, 0, 0}}), stub({20})});
    auto* spacer = box->getBlockLayout()->spacerTop();
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->parent(), box.get());
    EXPECT_DOUBLE_EQ(spacer->height(), 28);
    EXPECT_FALSE(spacer->touchable());
    EXPECT_DOUBLE_EQ(spacer->alpha(), 0);

    // The padding is changed on the live block, so nothing moves until draw() lays the container
    // out again. The spacer is then only detached, not destroyed, and the pointer can still be
    // read.
    box->blocks()[0]->paddingTop = 0;
    box->draw();
    frame();
    EXPECT_EQ(spacer->parent(), nullptr) << "a first block without top padding removes it";
    EXPECT_DOUBLE_EQ(box->blocks()[0]->y(), 0);
}

TEST_F(BlockLayoutTest, DrawGivesEveryBlockItsWidthAgain)
{
    auto box = laidOut({stub({40, {0, 0, 42, 42}}), stub({20, {0, 0, 10, 0}})});
    // A wrong width is planted to show that draw() works it out anew from the page: 1024 - 42 - 42
    // = 940, and 1024 - 10 = 1014 for the second block.
    box->blocks()[0]->blockWidth = 1;
    box->draw();
    EXPECT_DOUBLE_EQ(box->blocks()[0]->blockWidth, 940);
    EXPECT_DOUBLE_EQ(box->blocks()[1]->blockWidth, 1014);
    EXPECT_EQ(stubAt(0)->draws, 1);
}

TEST_F(BlockLayoutTest, TheViewTableGivesEachRuleItsHeight)
{
    // A page of 698 at scale 1 under a bar of 40.
    show(content({container({})}), 698, 40);
    advance(300);
    auto box = page->contents().at(0);
    using H = TemplateBlockContainer::Height;
    // The bar comes off the page height, 698 - 40 = 658, and the head image gets 65 less than
    // that.
    EXPECT_DOUBLE_EQ(box->heightFor(H::HeadImage), 593);
    EXPECT_DOUBLE_EQ(box->heightFor(H::PageLessBar), 658);
    // No height is expressed as NaN, which is not equal even to itself, so it has to be tested
    // with isnan.
    EXPECT_TRUE(std::isnan(box->heightFor(H::None)));
    page->dispose();
    root->removeChildren();

    // In a slide (no page height): no bar height to take off, and no
    // navigator here to ask for the head image's.
    show(content({container({})}), TemplateContent::NONE);
    advance(300);
    EXPECT_TRUE(std::isnan(page->contents().at(0)->heightFor(H::PageLessBar)));
    EXPECT_TRUE(std::isnan(page->contents().at(0)->heightFor(H::HeadImage)));
}

TEST_F(BlockLayoutTest, TheViewTableHasARowPerModelClass)
{
    const auto& table = TemplateBlockContainer::viewTable();
    EXPECT_EQ(table.size(), 16u);
    std::size_t keywords = 0;
    for (const auto& r : table) keywords += r.keywords.size();
    EXPECT_EQ(keywords, 18u);
    // A model whose row has no view takes no space.
    auto saved = TemplateBlockContainer::setViewMaker("ModelTemplateBlockGallerySliderSelectableHorizontal", {});
    auto gallery = std::make_shared<blocks::ModelTemplateBlockGallerySliderSelectableHorizontal>();
    auto box = laidOut({gallery, stub({20})});
    TemplateBlockContainer::setViewMaker("ModelTemplateBlockGallerySliderSelectableHorizontal", saved);
    // Two models went in and one block came out: a model without a view is skipped and leaves no
    // gap in the list.
    EXPECT_EQ(box->blocks().size(), 1u);
}

// ---------------------------------------------------------------- the block base

TEST_F(BlockLayoutTest, TheBaseAppliesTheMetaOverThePresets)
{
    struct Case {
        const char* name;
        double scale;
        BlockPaddings presets;
        std::vector<std::pair<const char*, double>> meta;
        double height;
        double top, bottom, left, right, width, blockHeight;
    };
    const double N = TemplateBlockBase::NONE;
    // Paddings from the meta are scaled and rounded: 15 * 1.5 = 22.5 gives 23, and 13 * 0.4 = 5.2
    // gives 5. The width loses the left and right paddings, as in 1024 - 10 - 42 = 972. A given
    // height loses the top padding and gains the bottom one, so 600 becomes 570 with a top of 30,
    // 620 with a bottom of 20, and stays 600 when both are equal.
    const Case cases[] = {
        {"headline presets at s = 1", 1, {28, 0, 42, 42}, {}, N, 28, 0, 42, 42, 940, N},
        {"a left padding of 10", 1, {28, 0, 42, 42}, {{"pl", 10}}, N, 28, 0, 10, 42, 972, N},
        {"pt 15 at s = 1.5 rounds up", 1.5, {}, {{"pt", 15}}, N, 23, 0, 0, 0, 1024, N},
        {"pb 15 and pr 13 at s = 0.4", 0.4, {}, {{"pb", 15}, {"pr", 13}}, N, 0, 6, 0, 5, 1019, N},
        {"equal paddings keep the height", 1, {30, 30, 0, 0}, {}, 600, 30, 30, 0, 0, 1024, 600},
        {"a top padding takes off", 1, {30, 0, 0, 0}, {}, 600, 30, 0, 0, 0, 1024, 570},
        {"a bottom padding adds", 1, {0, 20, 0, 0}, {}, 600, 0, 20, 0, 0, 1024, 620},
        {"the meta height is not scaled", 2, {}, {{"height", 400}}, N, 0, 0, 0, 0, 1024, 400},
        {"no height stays none", 1, {28, 10, 0, 0}, {}, N, 28, 10, 0, 0, 1024, N},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = std::make_shared<blocks::ModelTemplateBlockImageTiles>();
        if (!c.meta.empty()) {
            m->meta = std::make_shared<model::base::ModelMeta>();
            for (const auto& [k, v] : c.meta) m->meta->setParameters({"dimension", k}, platform::Value(v));
        }
        // The stub never gets onto a stage, so all these values must be ready once the constructor
        // is done.
        StubBlock b(nullptr, m, 1024, c.height, c.scale, {0, c.presets});
        EXPECT_DOUBLE_EQ(b.paddingTop, c.top);
        EXPECT_DOUBLE_EQ(b.paddingBottom, c.bottom);
        EXPECT_DOUBLE_EQ(b.paddingLeft, c.left);
        EXPECT_DOUBLE_EQ(b.paddingRight, c.right);
        EXPECT_DOUBLE_EQ(b.blockWidth, c.width);
        if (std::isnan(c.blockHeight)) {
            EXPECT_TRUE(std::isnan(b.blockHeight));
        } else {
            EXPECT_DOUBLE_EQ(b.blockHeight, c.blockHeight);
        }
    }
}

TEST_F(BlockLayoutTest, TheContentLayerIsMadeOnceAtTheLeftPadding)
{
    auto m = std::make_shared<blocks::ModelTemplateBlockImageTiles>();
    auto b = std::make_shared<StubBlock>(nullptr, m, 1024, TemplateBlockBase::NONE, 1, StubSetup{30, {0, 0, 10, 0}});
    EXPECT_EQ(b->content(), nullptr);
    // start() off the stage is ignored and not remembered, and the content layer is not built
    // until the block is added.
    b->start();
    EXPECT_EQ(b->state(), "stop") << "not startable off the stage";
    root->addChild(b);
    ASSERT_NE(b->content(), nullptr);
    auto* layer = b->content();
    EXPECT_DOUBLE_EQ(layer->x(), 10);
    EXPECT_EQ(b->getModelBase(), m);
    // Taking the block off does not dispose it. Adding it again must keep the same layer and must
    // not build the children a second time.
    b->removeFromParent();
    root->addChild(b);
    EXPECT_EQ(b->content(), layer) << "built once";
    EXPECT_EQ(layer->numChildren(), 1);
    b->start();
    // A second start() changes nothing.
    b->start();
    EXPECT_EQ(b->state(), "start");
    b->removeFromParent();
    b->stop();
    EXPECT_EQ(b->state(), "stop") << "stop works off the stage";
    b->dispose();
    // Disposing lets go of the model, so callers must expect null afterwards.
    EXPECT_EQ(b->getModelBase(), nullptr);
}

TEST_F(BlockLayoutTest, ABlocksHeightRunsFromItsOwnTop)
{
    auto m = std::make_shared<blocks::ModelTemplateBlockImageTiles>();
    auto b = std::make_shared<StubBlock>(nullptr, m, 1024, TemplateBlockBase::NONE, 1, StubSetup{});
    root->addChild(b);
    EXPECT_DOUBLE_EQ(b->height(), 0);
    auto label = b->content()->addChild(std::make_shared<platform::display::Quad>(10, 20));
    // The quad spans 65 to 85. Its own height is 20, but the block counts from 0 and reports 85,
    // so the next block does not overlap it.
    label->setY(65);
    EXPECT_DOUBLE_EQ(b->height(), 85) << "a text placed low still counts from the block's top";
    b->dispose();
}

TEST_F(BlockLayoutTest, FlatteningWaitsForTheNextFrameAndNotForADisposedBlock)
{
    // Opens up the block's two ways to flatten later: without an argument the block itself, with
    // one the given layer.
    struct Flattening : StubBlock {
        using StubBlock::StubBlock;
        void flattenSoon() { _flattenOnNextFrame(); }
        void flattenContentSoon() { _flattenOnNextFrame(_content.get()); }
    };
    auto m = std::make_shared<blocks::ModelTemplateBlockImageTiles>();
    auto a = std::make_shared<Flattening>(nullptr, m, 1024, TemplateBlockBase::NONE, 1, StubSetup{10});
    auto b = std::make_shared<Flattening>(nullptr, m, 1024, TemplateBlockBase::NONE, 1, StubSetup{10});
    root->addChild(a);
    root->addChild(b);
    a->flattenSoon();
    // Both requests are made in the same frame, and the second must not replace the first.
    a->flattenContentSoon();
    b->flattenSoon();
    EXPECT_FALSE(a->isFlattened());
    // Passing true disposes the block while its request is still waiting. The test's own pointer
    // keeps the object alive, so its state can be read after the frame.
    b->removeFromParent(true);
    frame();
    EXPECT_TRUE(a->isFlattened());
    EXPECT_TRUE(a->content()->isFlattened());
    EXPECT_FALSE(b->isFlattened());
    a->dispose();
}
