#pragma once

#include "application/utils/BitmapLoader.h"
#include "screen/template/TemplateBase.h"

#include <memory>
#include <optional>

namespace model::tmpl::faq {
class ModelTemplateFaq;
}
namespace platform::display {
class Image;
class Texture;
}
namespace platform::ui {
class Button;
class Label;
}
namespace screen::component {
class BarBackButton;
}
namespace screen::component::faq {
class FaqEntryList;
class FaqSearchFilter;
}
namespace screen::navigator {
class HorizontalScreenNavigator;
}

namespace screen::tmpl {

// The FAQ: the search panel on a fond at the left, and an inner navigator
// across the whole template with the teaser (when the file has one) at 0
// and the result screen behind it at 1, or at 0 without a teaser. Sends
// "ready" once: when the teaser has loaded or failed, or at once without one.
class TemplateFaq final : public TemplateBase {
public:
    static constexpr const char* BACK_CONTROL = "__template-faq-back";

    explicit TemplateFaq(std::shared_ptr<model::tmpl::ModelTemplateBase> model, double width = NONE,
                         double height = NONE, double scale = NONE);
    ~TemplateFaq() override;

    std::shared_ptr<model::tmpl::faq::ModelTemplateFaq> model() const;

    const std::shared_ptr<component::faq::FaqSearchFilter>& panel() const { return _filter; }
    const std::shared_ptr<navigator::HorizontalScreenNavigator>& screens() const { return _navigator; }
    const std::shared_ptr<component::faq::FaqEntryList>& entryList() const { return _entryList; }
    const std::shared_ptr<platform::ui::Label>& emptyMessage() const { return _emptyMessage; }
    const std::shared_ptr<platform::display::Sprite>& leftArea() const { return _left; }
    const std::shared_ptr<platform::display::Image>& teaser() const { return _teaser; }
    std::shared_ptr<platform::ui::Button> backButton() const;

    void dispose() override;

protected:
    void _initialize() override;

private:
    void _prepareResult(double position);
    void sendReady();
    double _s(double n) const;

    std::shared_ptr<component::faq::FaqSearchFilter> _filter;
    std::shared_ptr<navigator::HorizontalScreenNavigator> _navigator;
    std::shared_ptr<platform::display::Sprite> _left;
    std::shared_ptr<platform::display::Sprite> _resultScreen;
    std::shared_ptr<component::faq::FaqEntryList> _entryList;
    std::shared_ptr<platform::ui::Label> _emptyMessage;
    std::shared_ptr<platform::display::Image> _teaser;
    std::shared_ptr<platform::display::Texture> _teaserTexture;
    std::optional<application::utils::BitmapLoader::Ticket> _teaserTicket;
    std::shared_ptr<component::BarBackButton> _back;
    bool _resultAdded = false;
    bool _readySent = false;
};

} // namespace screen::tmpl
