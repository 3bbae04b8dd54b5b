#pragma once

#include "screen/template/content/block/TemplateBlockFondBox.h"

#include <vector>

namespace screen::tmpl::content {

// A fond box with a picture on the left and, beside it, a headline and the
// video links: one link in one column, more in two. A link plays its video
// ("video-online" when its referer is "online", else "video") titled with
// the link's text; a link without a video does nothing.
class TemplateBlockVideoList final
    : public TemplateBlockFondBoxOf<model::tmpl::content::block::ModelTemplateBlockVideoList> {
public:
    TemplateBlockVideoList(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                           double scale = NONE);

    const std::vector<std::shared_ptr<platform::ui::Button>>& buttons() const { return _buttons; }

protected:
    double _headlineGap(double headlineHeight) const override;
    double _buildColumn(double y) override;
    void _placePicture() override;

private:
    std::vector<std::shared_ptr<platform::ui::Button>> _buttons;
};

} // namespace screen::tmpl::content
