#pragma once

#include "screen/template/content/block/TemplateBlockFondBox.h"

#include <vector>

namespace model::tmpl::content::block {
class ModelTemplateBlockVideoList;
}

namespace screen::tmpl::content {

// A fond box with a picture on the left and, beside it, a headline and the
// video links: one link in one column, more in two. A link plays its video
// ("video-online" when its referer is "online", else "video") titled with
// the link's text; a link without a video does nothing.
class TemplateBlockVideoList final : public TemplateBlockFondBox {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockVideoList>;

    TemplateBlockVideoList(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                           double scale = NONE);

    Model model() const { return _typed; }
    const std::vector<std::shared_ptr<platform::ui::Button>>& buttons() const { return _buttons; }

protected:
    const model::base::Text& _headline() const override;
    double _headlineGap(double headlineHeight) const override;
    double _buildColumn(double y) override;
    std::shared_ptr<model::base::ModelImage> _pictureModel() const override;
    void _placePicture() override;

private:
    Model _typed;
    std::vector<std::shared_ptr<platform::ui::Button>> _buttons;
};

} // namespace screen::tmpl::content
