#pragma once

#include "screen/template/content/block/TemplateBlockFondBox.h"

namespace screen::tmpl::content {

// A fond box with the brochure's cover on a frame on the left and a
// headline, a copy and one link button beside it; the link fires its intent
// titled with the headline. The fond follows a cover that reaches lower
// than the text column, even below [182 s].
class TemplateBlockBrochure final
    : public TemplateBlockFondBoxOf<model::tmpl::content::block::ModelTemplateBlockBrochure> {
public:
    TemplateBlockBrochure(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                          double scale = NONE);

    platform::ui::Button* linkButton() const { return _link.get(); }
    platform::display::Image* frame() const { return _frame.get(); }

    void dispose() override;

protected:
    double _headlineGap(double headlineHeight) const override;
    double _buildColumn(double y) override;
    void _placePicture() override;

private:
    std::shared_ptr<platform::ui::Button> _link;
    std::shared_ptr<platform::display::Image> _frame;
};

} // namespace screen::tmpl::content
