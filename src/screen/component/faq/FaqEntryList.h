#pragma once

#include "model/template/faq/ModelTemplateFaq.h"
#include "platform/display/Sprite.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::display {
class Quad;
}
namespace platform::ui {
class Button;
class ScrollContainer;
}

namespace screen::component::faq {

class FaqEntry;

// The FAQ's result list: a vertical scroll container of FaqEntry views. At
// most LIMIT entries of a result are ever built; a result of more than
// FIRST + TOLERANCE shows FIRST entries and a show-more block that builds
// the rest up to the limit.
class FaqEntryList final : public platform::display::Sprite {
public:
    static constexpr std::size_t LIMIT = 100;
    static constexpr std::size_t FIRST = 20;
    static constexpr std::size_t TOLERANCE = 10;

    FaqEntryList(double width, double height);
    ~FaqEntryList() override;

    std::string textExtendButton;
    std::string textExtendCopyPrefix;
    std::string textExtendCopySuffix;

    // Replaces the entries shown and scrolls to the top; a list given before
    // the list is built is shown once it is.
    void setEntries(std::vector<model::tmpl::faq::ModelFaqEntry> entries);
    bool hasEntries() const { return _entries && !_entries->empty(); }

    // The entries built, in order.
    std::vector<std::shared_ptr<FaqEntry>> entries() const;
    const std::shared_ptr<platform::display::Sprite>& showMoreBlock() const { return _showMore; }
    const std::shared_ptr<platform::ui::Button>& showMoreButton() const { return _showMoreButton; }
    const std::shared_ptr<platform::ui::ScrollContainer>& scroller() const { return _scroller; }
    const std::shared_ptr<platform::display::Quad>& spacer() const { return _spacer; }

    void dispose() override;

protected:
    void onAddedToStage() override;

private:
    void _initialize();
    void _renderEntries();
    void _createEntries(std::size_t from, std::size_t to);
    void _showAll();
    void _positionEntries();
    void moveSpacerLast();

    double _width;
    double _height;
    double _scale = 1;
    bool _built = false;
    std::optional<std::vector<model::tmpl::faq::ModelFaqEntry>> _entries;
    std::shared_ptr<platform::ui::ScrollContainer> _scroller;
    std::shared_ptr<platform::display::Sprite> _showMore;
    std::shared_ptr<platform::ui::Button> _showMoreButton;
    std::shared_ptr<platform::display::Quad> _spacer;
};

} // namespace screen::component::faq
