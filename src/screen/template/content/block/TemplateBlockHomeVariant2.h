#pragma once

#include "screen/template/content/BlockPicture.h"
#include "screen/template/content/TemplateBlockBase.h"

#include <map>
#include <string>
#include <vector>

namespace model::tmpl::content::block {
class ModelTemplateBlockHomeVariant2;
}
namespace platform::display {
class Image;
class TapGesture;
} // namespace platform::display

namespace screen::tmpl::content {

// A start-page block with a logo and a headline above three columns, each
// with its own picture, a subline and link buttons (only titled links whose
// target exists), over a grey gradient; a tap on a column's picture fires
// that column's first link. The content lies in a rectangle (1024 + 84) s
// wide, centred, never closer than [42 s] to an edge. Up to four pictures
// load at once; the contents are placed once, after the last has answered.
class TemplateBlockHomeVariant2 final : public TemplateBlockBase {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockHomeVariant2>;

    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
    };
    // The content rectangle of a block `width` wide at scale s.
    static Rect contentRect(double width, double s);

    TemplateBlockHomeVariant2(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                              double scale = NONE);
    ~TemplateBlockHomeVariant2() override;

    Model model() const;
    // The loaded pictures by key ("logo", "left", "middle", "right").
    platform::display::Image* picture(const std::string& key) const;
    int placements() const { return _placements; }
    std::size_t pendingLoads() const;

    void dispose() override;

protected:
    void _initialize() override;

private:
    void place();

    Rect _rect;
    std::map<std::string, BlockPicture> _loads;
    std::map<std::string, std::shared_ptr<platform::display::Image>> _images;
    std::vector<std::shared_ptr<platform::display::TapGesture>> _taps;
    int _placements = 0;
};

} // namespace screen::tmpl::content
