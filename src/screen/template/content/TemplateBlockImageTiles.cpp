/*
 * Makes a tile for each model with a usable picture and holds the grid back until the barrier
 * reports. The constructor creates the barrier, _initialize fills and starts it, and its callback
 * runs layout() and then sends ready. The order matters because the grid is computed from the
 * tiles' heights, which their pictures change.
 */
#include "screen/template/content/TemplateBlockImageTiles.h"

#include "model/template/content/block/ModelTemplateBlocks.h"
#include "screen/template/content/BlockParts.h"
#include "screen/template/content/GalleryGeometry.h"
#include "screen/template/content/TemplateBlockImageTile.h"
#include "util/ReadyObserver.h"

namespace screen::tmpl::content {

namespace {

// A free function of the scale alone, since its result is an argument to the base constructor,
// which runs before this class's own members exist.
BlockPaddings presets(double scale)
{
    const double side = tiles::paddingSide(scale);
    return {tiles::paddingTop(scale), 0, side, side};
}

} // namespace

TemplateBlockImageTiles::TemplateBlockImageTiles(TemplateBlockContainer* owner, Model model, double width,
                                                 double height, double scale)
    : TemplateBlockBase(owner, std::move(model), width, height, scale, presets(scale))
{
    dispatchesReadyState = true;
    _barrier = parts::readyBarrier(*this, [this] {
        // The tiles are placed before ready goes out, so a listener that measures the block sees
        // the finished grid.
        layout();
        _dispatchReady();
    });
}

TemplateBlockImageTiles::~TemplateBlockImageTiles() = default;

TemplateBlockImageTiles::TilesModel TemplateBlockImageTiles::model() const
{
    return std::dynamic_pointer_cast<model::tmpl::content::block::ModelTemplateBlockImageTiles>(_model);
}

void TemplateBlockImageTiles::_initialize()
{
    const auto m = model();
    if (m && m->tiles) {
        const double width = tiles::tileWidth(blockWidth, scale);
        for (const auto& tileModel : *m->tiles) {
            // Tested before anything is made: a tile without a picture is
            // neither watched nor placed.
            if (!TemplateBlockImageTile::canShow(tileModel.get())) continue;
            auto tile = std::make_shared<TemplateBlockImageTile>(tileModel, width, NONE, scale);
            // Watched before it is added: joining the stage can build the tile, and one whose load
            // does not start sends ready right then, which a later watch would miss.
            _barrier->add(*tile);
            _tiles.push_back(tile);
            _content->addChild(tile);
        }
    }
    // Started after the last tile is registered, and also when there are none, so an empty block
    // still reports ready.
    _barrier->start();
}

void TemplateBlockImageTiles::layout()
{
    std::vector<double> heights;
    heights.reserve(_tiles.size());
    // One height per tile, in order, so places[i] belongs to _tiles[i]. Skipped models never
    // entered _tiles and leave no gap in the grid.
    for (const auto& tile : _tiles) heights.push_back(tile->height());
    const auto places = tiles::grid(heights, blockWidth, scale);
    for (std::size_t i = 0; i < _tiles.size(); ++i) _tiles[i]->setPosition(places[i].x, places[i].y);
}

void TemplateBlockImageTiles::dispose()
{
    // The barrier's callback uses this block and its tiles, so it is dropped before they are.
    parts::dropBarrier(_barrier);
    _tiles.clear();
    TemplateBlockBase::dispose();
}

} // namespace screen::tmpl::content
