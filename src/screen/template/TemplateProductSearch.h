#pragma once

#include "platform/core/Scheduler.h"
#include "platform/core/Value.h"
#include "screen/template/TemplateBase.h"

#include <memory>
#include <optional>

namespace model::tmpl {
class ModelTemplateProductSearch;
}
namespace screen::component::productsearch {
class ProductSearchMatrixFilter;
class ProductSearchResult;
}

namespace screen::tmpl {

// The product search: the filter panel on a fond at the left, the result
// area at the right, both over the catalogue's product database. The
// panel's "filter" and "search" go to the result area as they are. At the
// first start only, 250 ms later, the panel is preselected from the
// intent's "sector", "status" and "option" parameters.
class TemplateProductSearch final : public TemplateBase {
public:
    static constexpr double PRESELECTION_DELAY_MS = 250;

    // What the intent's parameters preselect.
    struct Preselection {
        double sector = NONE;
        double program = NONE;
        platform::Value options = nullptr;
    };
    static Preselection preselectionOf(const model::base::ModelParameterCollection* parameters);

    explicit TemplateProductSearch(std::shared_ptr<model::tmpl::ModelTemplateBase> model, double width = NONE,
                                   double height = NONE, double scale = NONE);
    ~TemplateProductSearch() override;

    std::shared_ptr<model::tmpl::ModelTemplateProductSearch> model() const;

    const std::shared_ptr<component::productsearch::ProductSearchMatrixFilter>& filter() const { return _filter; }
    const std::shared_ptr<component::productsearch::ProductSearchResult>& result() const { return _result; }
    const std::shared_ptr<platform::display::Sprite>& leftColumn() const { return _left; }

    void start() override;
    void dispose() override;

protected:
    void _initialize() override;

private:
    void preselect();

    std::shared_ptr<component::productsearch::ProductSearchMatrixFilter> _filter;
    std::shared_ptr<component::productsearch::ProductSearchResult> _result;
    std::shared_ptr<platform::display::Sprite> _left;
    std::optional<platform::TimerId> _preselectTimer;
};

} // namespace screen::tmpl
