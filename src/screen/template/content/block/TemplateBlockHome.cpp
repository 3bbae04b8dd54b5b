/*
 * Loads a background picture first and then builds the headline and the columns on top of it.
 * _initialize() starts the load, and build() runs from its callback, or directly when there is
 * nothing to load. build() places the texts, tap areas and link buttons at fixed design positions
 * multiplied by the scale and then reports ready. The tap gestures are collected in _taps so that
 * dispose() can end them before the content goes.
 */
#include "screen/template/content/block/TemplateBlockHome.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockKit.h"

namespace screen::tmpl::content {

using application::utils::scaled;

TemplateBlockHome::TemplateBlockHome(TemplateBlockContainer* owner, Model model, double width, double height,
                                     double scale)
    : TemplateBlockBase(owner, std::move(model), width, height, scale)
{
    dispatchesReadyState = true;
}

TemplateBlockHome::~TemplateBlockHome() = default;

TemplateBlockHome::Model TemplateBlockHome::model() const
{
    return std::dynamic_pointer_cast<model::tmpl::content::block::ModelTemplateBlockHome>(_model);
}

void TemplateBlockHome::_initialize()
{
    const auto m = model();
    // Without a model no load is tried and loading is false; build() is then called below and
    // returns at once.
    const bool loading = m && _picture.load(*this, m->image, [this](const auto& texture, double detailScale) {
        if (texture) {
            _image = std::make_shared<platform::display::Image>(texture);
            _image->setScale(detailScale);
            application::utils::ScaleUtil::objectFitWidth(*_image, blockWidth);
            _image->setTouchable(false);
            _content->addChildAt(_image, 0);
        }
        // Called with or without a texture, so a picture that fails to load does not hold back the
        // texts.
        build();
    });
    if (!loading) build();
}

void TemplateBlockHome::build()
{
    const auto m = model();
    if (!m) return;
    const double s = scale;
    // The headline starts at 292 and takes the rest of the width: at scale 1 a block 1000 wide
    // leaves it 708.
    const double left = scaled(292, s);
    addHeadlineLabel(*_content, 26, left, scaled(37, s), blockWidth - left, m->headline);
    if (m->container) {
        struct Column {
            const char* key;
            int x;
        };
        const double w = scaled(262, s);
        // With the width of 262 the columns span 52 to 314, 382 to 644 and 700 to 962 at scale 1.
        // A missing column leaves its place empty and the others do not move up.
        for (const Column& col : {Column{"left", 52}, Column{"middle", 382}, Column{"right", 700}}) {
            const auto column = m->container->get(col.key);
            if (!column) continue;
            const double x = scaled(col.x, s);
            const double y = scaled(450, s);
            // The area has coordinates of its own, measured in the block and not from the column's
            // x and y.
            if (const auto& area = column->clickArea; area && area->valid()) {
                // Starts as a 1 by 1 quad that is stretched to the area's size below; alpha 0
                // hides it.
                auto quad = std::make_shared<platform::display::Quad>(1, 1, 0xFFFFFF);
                quad->setAlpha(0);
                quad->setPosition(scaledDesign(area->x, s), scaledDesign(area->y, s));
                application::utils::ScaleUtil::objectStretchDimension(*quad, scaledDesign(area->width, s),
                                                                      scaledDesign(area->height, s));
                // Added before the column's subline and buttons, so those lie above the tap area.
                _content->addChild(quad);
                // Only the area's "default" intent fires; another linkage
                // gives an intent without a model, which does nothing.
                auto intent = area->intents->get("default");
                // The gesture is kept only if one was made. The handler holds its own copy of the
                // intent and is bound to this block by the guard.
                if (auto tap = makeTap(*quad, platform::guarded(*this, [intent] { fireIntent(intent); })))
                    _taps.push_back(tap);
            }
            auto subline = addHeadlineLabel(*_content, 20, x, y, w, column->subline);
            std::vector<std::shared_ptr<model::base::ModelIntent>> links;
            for (const auto& link : sortedLinks(column->intents))
                if (linkTitle(*link)) links.push_back(link);
            // The buttons follow the subline's real height: at scale 1 a subline at 450 that is 40
            // high puts them at 515.
            addLinkButtons(*_content, *this, links, x, roundHalfUp(subline->y() + subline->height() + scaled(25, s)), w,
                           s);
        }
    }
    _dispatchReady();
}

// The gestures are ended first, while the quads they were made on are still in _content.
void TemplateBlockHome::dispose()
{
    for (auto& tap : _taps) tap->dispose();
    _taps.clear();
    _picture.release();
    _image.reset();
    TemplateBlockBase::dispose();
}

} // namespace screen::tmpl::content
