#pragma once

#include "platform/display/Sprite.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace model::tmpl::faq {
class ModelTemplateFaq;
class ModelFaqEntry;
}
namespace platform::sql {
class Connection;
}
namespace platform::ui {
class Button;
class Label;
class ScrollContainer;
class TextInput;
}
namespace screen::theme {
class VelmoTheme;
class VelmoThemePickerList;
}

namespace screen::component::faq {

// The FAQ's search panel: a heading, the search field, the category picker,
// the subcategory picker (for a category that has subcategories), the search
// button and a hint. It keeps one read-only connection to the FAQ database
// for its whole life, runs every search on it and announces each outcome as
// "result" with the list of entries (std::vector<ModelFaqEntry>).
class FaqSearchFilter final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_RESULT = "result";
    using Entries = std::vector<model::tmpl::faq::ModelFaqEntry>;

    // One category of the tree; `children` index into categories().
    struct Category {
        double id = 0;
        std::string name;
        bool hasChildren = false;
        std::vector<std::size_t> children;
    };

    FaqSearchFilter(std::shared_ptr<const model::tmpl::faq::ModelTemplateFaq> model, double width, double height,
                    double scale = 1);
    ~FaqSearchFilter() override;

    // Every category read, and the top-level ones in tree order.
    const std::vector<Category>& categories() const { return _categories; }
    const std::vector<std::size_t>& topLevel() const { return _topLevel; }

    const std::shared_ptr<platform::ui::TextInput>& input() const { return _input; }
    const std::shared_ptr<screen::theme::VelmoThemePickerList>& categoryPicker() const { return _categoryPicker; }
    const std::shared_ptr<screen::theme::VelmoThemePickerList>& subcategoryPicker() const { return _subcategoryPicker; }
    const std::shared_ptr<platform::ui::Button>& searchButton() const { return _searchButton; }
    const std::shared_ptr<platform::display::Sprite>& categoryHint() const { return _categoryHint; }
    const std::shared_ptr<platform::display::Sprite>& subcategoryHint() const { return _subcategoryHint; }
    const std::shared_ptr<platform::display::Sprite>& hintArea() const { return _hintArea; }
    bool isConnectionOpen() const;

    // The words of a term for LIKE: trimmed, "\", "%" and "_" escaped, runs
    // of blanks as one, split at the blanks.
    static std::vector<std::string> words(const std::string& term);

    void dispose() override;

protected:
    void onAddedToStage() override;

private:
    struct CategoryRow {
        double id = 0;
        std::optional<double> parent;
        std::string name;
        bool hasChildren = false;
    };

    void _initialize();
    void _initializeData();
    void _resolveCategories(const std::vector<CategoryRow>& rows);
    void _render();
    const Category* _getCategory(double id) const;
    const Category* _getSubcategory(double id) const;
    void _onCategoryChosen();
    void _onSubcategoryChosen();
    void _triggerControl();
    void _onEnter();
    void _triggerSearch();
    // The field's trimmed text, none for its default text or blanks.
    std::optional<std::string> fieldTerm() const;

    std::string _text(const std::string& key) const;
    std::shared_ptr<screen::theme::VelmoTheme> _theme() const;
    double _s(double n) const;
    std::shared_ptr<platform::display::Sprite> makeHint(const std::string& headline, const std::string& copy);

    std::shared_ptr<const model::tmpl::faq::ModelTemplateFaq> _model;
    double _width;
    double _height;
    double _scale;
    double _pad;
    double _elementWidth;
    std::shared_ptr<platform::sql::Connection> _connection;
    std::vector<Category> _categories;
    std::vector<std::size_t> _topLevel;

    std::optional<std::string> _term;
    std::optional<double> _category;
    std::optional<double> _subcategory;

    std::string _default;
    std::shared_ptr<platform::ui::TextInput> _input;
    std::shared_ptr<platform::ui::ScrollContainer> _scroller;
    std::shared_ptr<screen::theme::VelmoThemePickerList> _categoryPicker;
    std::shared_ptr<screen::theme::VelmoThemePickerList> _subcategoryPicker;
    std::shared_ptr<platform::display::Sprite> _subcategoryArea;
    std::shared_ptr<platform::ui::Button> _searchButton;
    std::shared_ptr<platform::display::Sprite> _hintArea;
    std::shared_ptr<platform::display::Sprite> _categoryHint;
    std::shared_ptr<platform::display::Sprite> _subcategoryHint;
    double _subcategoryAreaY = 0;
    bool _initialized = false;
};

} // namespace screen::component::faq
