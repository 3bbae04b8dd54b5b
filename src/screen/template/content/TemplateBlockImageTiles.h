#pragma once

#include "screen/template/content/TemplateBlockBase.h"

#include <memory>
#include <vector>

namespace model::tmpl::content::block {
class ModelTemplateBlockImageTiles;
}
namespace util {
class ReadyObserver;
}

namespace screen::tmpl::content {

class TemplateBlockImageTile;

// The image-tiles block ("image-tiles"): a two-column grid of tiles, laid
// out once, when every tile has its picture (or the barrier's 5000 ms have
// passed); a picture arriving later grows its tile in place. Tiles whose
// picture has no usable source are left out. Sends "ready" after the
// layout, at once without tiles.
class TemplateBlockImageTiles final : public TemplateBlockBase {
public:
    using TilesModel = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockImageTiles>;

    TemplateBlockImageTiles(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                            double scale = NONE);
    ~TemplateBlockImageTiles() override;

    TilesModel model() const;
    const std::vector<std::shared_ptr<TemplateBlockImageTile>>& tiles() const { return _tiles; }

    // Places the built tiles in the grid.
    void layout();

    void dispose() override;

protected:
    void _initialize() override;

private:
    std::shared_ptr<util::ReadyObserver> _barrier;
    std::vector<std::shared_ptr<TemplateBlockImageTile>> _tiles;
};

} // namespace screen::tmpl::content
