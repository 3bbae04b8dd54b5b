#pragma once

// A content page on a bare stage with the theme loaded and the manual
// clock, and a stub block view in the image tiles' row of the view table:
// a given height, paddings, magnitude, and "ready" at once, on demand or
// never.

#include "support/screen/ThemeFixture.h"

#include "application/utils/BitmapLoader.h"
#include "model/template/content/ModelTemplateContent.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/display/Quad.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/template/content/TemplateBlockBase.h"
#include "screen/template/content/TemplateBlockContainer.h"
#include "screen/template/content/TemplateBlockLayout.h"
#include "screen/template/content/TemplateContent.h"

#include <map>
#include <memory>
#include <vector>

namespace contenttest {

using screen::tmpl::content::BlockPaddings;
using screen::tmpl::content::TemplateBlockBase;
using screen::tmpl::content::TemplateBlockContainer;
using screen::tmpl::content::TemplateContent;
namespace blocks = model::tmpl::content::block;
using ContentModel = model::tmpl::content::ModelTemplateContent;
using ContainerModel = model::tmpl::content::ModelTemplateContentBlockContainer;
using BlockModel = std::shared_ptr<blocks::ModelTemplateBlockBase>;

enum class Ready { Silent, AtOnce, OnDemand, Never };

struct StubSetup {
    double height = 0;
    BlockPaddings paddings;
    bool magnitude = false;
    Ready ready = Ready::Silent;
};

class StubBlock : public TemplateBlockBase {
public:
    StubBlock(TemplateBlockContainer* owner, BlockModel model, double w, double h, double s, StubSetup setup)
        : TemplateBlockBase(owner, std::move(model), w, h, s, setup.paddings), setup(setup)
    {
        dispatchesReadyState = setup.ready != Ready::Silent;
        magnitude = setup.magnitude;
    }
    void sendReady() { _dispatchReady(); }
    // Its content changes height later (a picture in, say).
    void growTo(double h)
    {
        if (box) box->setHeight(h);
    }
    int draws = 0;
    void draw() override { ++draws; }
    StubSetup setup;
    std::shared_ptr<platform::display::Quad> box;

protected:
    void _initialize() override
    {
        if (setup.height > 0) box = _content->addChild(std::make_shared<platform::display::Quad>(10, setup.height));
        if (setup.ready == Ready::AtOnce) _dispatchReady();
    }
};

class ContentFixture : public themetest::ThemeFixture {
protected:
    std::map<const blocks::ModelTemplateBlockBase*, StubSetup> setups;
    std::vector<std::weak_ptr<StubBlock>> stubs;
    TemplateBlockContainer::ViewMaker savedMaker;
    std::shared_ptr<TemplateContent> page;

    void SetUp() override
    {
        ThemeFixture::SetUp();
        loadTheme();
        savedMaker = TemplateBlockContainer::setViewMaker(
            "ModelTemplateBlockImageTiles",
            [this](TemplateBlockContainer& owner, const BlockModel& m, double w, double h, double s) {
                auto it = setups.find(m.get());
                auto b = std::make_shared<StubBlock>(&owner, m, w, h, s, it == setups.end() ? StubSetup{} : it->second);
                stubs.push_back(b);
                return b;
            });
    }

    void TearDown() override
    {
        if (page) page->dispose();
        page.reset();
        TemplateBlockContainer::setViewMaker("ModelTemplateBlockImageTiles", savedMaker);
        ThemeFixture::TearDown();
    }

    BlockModel stub(StubSetup setup)
    {
        auto m = std::make_shared<blocks::ModelTemplateBlockImageTiles>();
        setups[m.get()] = setup;
        return m;
    }

    static std::shared_ptr<ContainerModel> container(std::vector<BlockModel> blockModels)
    {
        auto c = std::make_shared<ContainerModel>();
        c->type = ContainerModel::TYPE_BLOCK_CONTAINER;
        c->blocks = std::move(blockModels);
        return c;
    }

    static std::shared_ptr<ContentModel> content(std::vector<std::shared_ptr<ContainerModel>> containers)
    {
        auto m = std::make_shared<ContentModel>();
        m->type = "content";
        m->contents = std::move(containers);
        return m;
    }

    // A page of the navigator's kind (a height) or a slide's (NaN), added.
    std::shared_ptr<TemplateContent> show(std::shared_ptr<ContentModel> m, double height = 698, double barHeight = 0)
    {
        page = std::make_shared<TemplateContent>(std::move(m), 1024, height, 1);
        if (barHeight > 0)
            page->contextMenu = std::make_shared<screen::navigator::ContextMenu>("test-bar",
                                                                                 QRectF(0, 0, 1024, barHeight));
        root->addChild(page);
        return page;
    }

    std::shared_ptr<StubBlock> stubAt(std::size_t n) const { return n < stubs.size() ? stubs[n].lock() : nullptr; }

    void advance(double ms) { clock.advance(ms); }

    // Lets every picture load answer (decoding runs on real threads while
    // the manual clock stands), then the page's barrier and frames run.
    void settle()
    {
        EXPECT_TRUE(testsupport::pumpUntil([] { return application::utils::BitmapLoader::pendingCount() == 0; }));
        // The containers' barriers see the blocks at their next beat, the
        // page's barrier the containers one beat later.
        advance(600);
    }
};

} // namespace contenttest
