/*
 * Builds a running slide show from short setups and gives tests the handles to drive and inspect
 * it. showShow turns the setups into slide models, puts the slider on the stage, draws and starts
 * it, then counts preload events by slide. The accessors ask the slider for its navigator afresh
 * on each call, so they follow whichever show was built last. Nothing moves by itself: a test has
 * to run frames before it checks a state that takes time.
 */
#pragma once

// Slide shows built from slide models in code, whose teaser and content
// blocks are the content tests' stub blocks (a height, and "ready" at once,
// on demand or never), on the manual clock with touches and gestures.

#include "screen/template/content/ContentFixture.h"

#include "model/base/ModelMeta.h"
#include "model/template/slider/ModelTemplateSlider.h"
#include "platform/display/GestureManager.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/template/slider/TemplateSlide.h"
#include "screen/template/slider/TemplateSlideNavigator.h"
#include "screen/template/slider/TemplateSlideNavigatorRibbon.h"
#include "screen/template/slider/TemplateSlider.h"

#include <memory>
#include <string>
#include <vector>

namespace slidetest {

using namespace contenttest;
using screen::tmpl::slider::TemplateSlide;
using screen::tmpl::slider::TemplateSlideNavigator;
using screen::tmpl::slider::TemplateSlideNavigatorRibbon;
using screen::tmpl::slider::TemplateSlider;
using SlideModel = model::tmpl::slider::ModelTemplateSliderSlide;
using SliderModel = model::tmpl::slider::ModelTemplateSlider;

struct SlideSetup {
    std::string title = "Slide";
    std::vector<BlockModel> teaser;
    std::vector<BlockModel> content;
    // Becomes the "content"/"condemnable" parameter of the slide's meta; when false, slideModel
    // gives the slide no meta.
    bool condemnable = false;
};

class SlideShowFixture : public ContentFixture {
protected:
    std::unique_ptr<platform::display::GestureManager> gestures;
    std::shared_ptr<TemplateSlider> slider;
    // Preload events by slide index, counted from the end of showShow's start() on. A slider built
    // by hand leaves this empty.
    std::vector<int> preloads;
    // Height handed to the slider. A subclass with another stage size must set it before the
    // slider is built.
    double H = 698;

    void SetUp() override
    {
        ContentFixture::SetUp();
        gestures = std::make_unique<platform::display::GestureManager>();
        gestures->listenTo(*touches);
    }

    void TearDown() override
    {
        // The show goes first, while gestures and stage still exist. A test that disposed of its
        // show must also reset the pointer, or it would be disposed of again here.
        if (slider) slider->dispose();
        slider.reset();
        gestures->dispose();
        ContentFixture::TearDown();
    }

    static BlockModel draggable(BlockModel m)
    {
        // An existing meta is kept, so parameters set earlier on the block survive. The caller's
        // own model is changed, not a copy.
        if (!m->meta) m->meta = std::make_shared<model::base::ModelMeta>();
        m->meta->setParameters({"slide", "dragable"}, platform::Value(true));
        return m;
    }

    std::shared_ptr<SlideModel> slideModel(const SlideSetup& setup)
    {
        auto s = std::make_shared<SlideModel>();
        s->text = setup.title;
        auto teaser = container(setup.teaser);
        teaser->type = ContainerModel::TYPE_TEASER_CONTAINER;
        s->teaser = teaser;
        s->content = content({container(setup.content)});
        if (setup.condemnable) {
            s->meta = std::make_shared<model::base::ModelMeta>();
            s->meta->setParameters({"content", "condemnable"}, platform::Value(true));
        }
        return s;
    }

    // A teaser 300 high ready at once, and a content of the given height.
    SlideSetup simple(const std::string& title, double contentHeight = 200, bool condemnable = false)
    {
        // Filled by position, so the order of the fields in SlideSetup matters here and in other
        // braced setups.
        return {title, {stub({300, {}, false, Ready::AtOnce})}, {stub({contentHeight, {}, false, Ready::AtOnce})},
                condemnable};
    }

    std::shared_ptr<TemplateSlider> showShow(const std::vector<SlideSetup>& setups, double width = 1024)
    {
        auto m = std::make_shared<SliderModel>();
        m->type = "slider";
        std::vector<std::shared_ptr<SlideModel>> slides;
        for (const auto& s : setups) slides.push_back(slideModel(s));
        // Without setups the model's slides are left as constructed, not set to an empty list.
        if (!slides.empty()) m->slides = slides;
        slider = std::make_shared<TemplateSlider>(m, width, H, 1);
        root->addChild(slider);
        slider->draw();
        slider->start();
        // The listeners are added after start(), so a preload sent during draw() or start() would
        // not be counted. assign() sets the counts back to 0 for a second show in the same test.
        if (auto* n = nav()) {
            preloads.assign(n->slides().size(), 0);
            for (std::size_t i = 0; i < n->slides().size(); ++i)
                n->slides()[i]->addEventListener(TemplateSlide::EVENT_PRELOAD,
                                                 platform::makeListener([this, i](platform::Event&) { ++preloads[i]; }));
        }
        return slider;
    }

    // Null before a show is built. slide() and ribbon() use the result unchecked, and their at()
    // throws on a bad index.
    TemplateSlideNavigator* nav() const { return slider ? slider->navigator() : nullptr; }
    TemplateSlide& slide(std::size_t i) const { return *nav()->slides().at(i); }
    TemplateSlideNavigatorRibbon& ribbon(std::size_t i) const { return *nav()->ribbons().at(i); }

    void run(double ms)
    {
        // Rounds up to whole frames, so any span above 0 runs at least one.
        for (double t = 0; t < ms; t += platform::Scheduler::FRAME_MS) frame();
    }
    // Until the show has loaded and its first slide is complete.
    void loadAll(double limit = 3000)
    {
        // Reaching the limit is not reported: the loop just ends, so a test that needs the slide
        // complete should assert it. It stops at the first frame that finds the shown slide
        // complete.
        for (double t = 0; t < limit; t += platform::Scheduler::FRAME_MS) {
            frame();
            if (nav()->shownIndex() && slide(*nav()->shownIndex()).isComplete()) break;
        }
    }

    void tapRibbon(std::size_t i)
    {
        // The bounds are read at the moment of the tap, so a ribbon in motion is hit where it
        // stands now.
        const QRectF r = ribbon(i).getBounds(nullptr);
        tap(r.center());
    }

    // A quick horizontal stroke on the stage.
    void swipe(QPointF from, double dx)
    {
        // Five moves 10 ms apart and the release 10 ms later make 60 ms in all; a dx of -300 moves
        // 60 to the left each time. No frame is run here, so the caller runs them afterwards to
        // see the effect.
        touches->touchBegan(7, from);
        for (int step = 1; step <= 5; ++step) {
            clock.advance(10);
            touches->touchMoved(7, from + QPointF(dx * step / 5, 0));
        }
        clock.advance(10);
        touches->touchEnded(7, from + QPointF(dx, 0));
    }
};

} // namespace slidetest
