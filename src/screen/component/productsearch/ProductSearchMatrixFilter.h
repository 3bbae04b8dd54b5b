#pragma once

#include "platform/core/Value.h"
#include "platform/display/Sprite.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace model::tmpl {
class ModelTemplateProductSearch;
}
namespace platform::sql {
class Connection;
}
namespace platform::ui {
struct ListItem;
class Button;
class Label;
class ScrollContainer;
class TextInput;
}
namespace util {
class Translator;
}
namespace screen::theme {
class VelmoTheme;
class VelmoThemePickerList;
}

namespace screen::component::productsearch {

// The left column of the product search: a keyword box that sends "search"
// and a cascade of pickers (sector, programme, one per option layer of the
// sector record) that sends "filter". Everything below the advanced headline
// is rebuilt from scratch by setFilter; the panel's own connection to the
// product database is open only during a build step.
class ProductSearchMatrixFilter final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_FILTER = "filter";
    static constexpr const char* EVENT_SEARCH = "search";
    static constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

    // Reads "table-products", "table-matrix" and "table-translations" of the
    // model's parameters: each must be there and be a plain name, else
    // std::invalid_argument. Builds nothing before the first stage arrival.
    ProductSearchMatrixFilter(std::shared_ptr<const model::tmpl::ModelTemplateProductSearch> model,
                              std::string databaseFile, double width, double height, double scale = 1);
    ~ProductSearchMatrixFilter() override;

    // Rebuilds everything below the advanced headline for the selection and
    // sends "filter" when `dispatch` is set. A sector without a matrix row,
    // a record that is not JSON, a database that does not open or a refused
    // statement is thrown (platform::sql::SqlError or std::runtime_error)
    // after what was built so far; the connection is closed either way.
    void setFilter(double sector = NONE, double program = NONE, const platform::Value& options = nullptr,
                   bool dispatch = false);

    void dispose() override;

    double sector() const { return _sector; }
    double program() const { return _program; }
    const platform::Value& options() const { return _options; }
    bool isConnectionOpen() const;
    const std::shared_ptr<platform::ui::TextInput>& input() const { return _input; }
    const std::shared_ptr<platform::ui::Button>& searchButton() const { return _searchButton; }
    const std::shared_ptr<platform::ui::ScrollContainer>& scroller() const { return _scroller; }
    // The pickers below the advanced headline, in order: sector, programme, layers.
    std::vector<std::shared_ptr<screen::theme::VelmoThemePickerList>> pickers() const;
    // The submit button of the full view, or null.
    std::shared_ptr<platform::ui::Button> submitButton() const;

protected:
    void onAddedToStage() override;

private:
    void _initialize();
    double _renderSectorView(double sector, bool suppressTeaser);
    double _renderSectorProgramView(double sector, double program, bool suppressTeaser);
    double _renderSectorProgramOptionsView(double sector, double program, const platform::Value& options);
    void _triggerFilter();
    void _search();
    void _nameStructure();
    void _addOptionPicker(const platform::Value& layer, const std::optional<std::vector<std::string>>& available,
                          double& y);
    void _onOptionChosen(const std::string& layerKey, const platform::Value& entry);
    // Runs a rebuild from a picker's change handler: a failure stops it where
    // it stands, with no "filter" and no message.
    void _rebuild(double sector, double program, const platform::Value& options, bool dispatch);

    void _sqlOpen();
    void _sqlClose();

    std::string _text(const std::string& key) const;
    // A bold label of the text at (pad, y) across the panel; the y below it.
    double _addLabel(const std::string& text, double y);
    // A picker of the entries across the panel at (pad, y) with `selected` chosen, in the
    // scroll area; `chosen` hears each item picked. Answers its height.
    double _addPicker(std::vector<platform::ui::ListItem> entries, const std::string& prompt, int selected, double y,
                      std::function<void(const platform::ui::ListItem&)> chosen);
    std::shared_ptr<screen::theme::VelmoTheme> _theme() const;
    double _scaled(double n) const;
    double _heightOf(platform::display::DisplayObject& object) const;

    std::shared_ptr<const model::tmpl::ModelTemplateProductSearch> _model;
    std::string _sqlDbFile;
    double _vWidth;
    double _vHeight;
    double _vScale;
    std::string _tableProducts;
    std::string _tableMatrix;
    std::string _tableTranslations;
    std::shared_ptr<platform::sql::Connection> _sqlConn;
    std::shared_ptr<util::Translator> _translator;
    double _sector = NONE;
    double _program = NONE;
    platform::Value _options;
    platform::Value _sectorStructure;
    double _availablePrograms = NONE;
    std::shared_ptr<platform::ui::ScrollContainer> _scroller;
    std::shared_ptr<platform::ui::Label> _advancedHeadline;
    std::shared_ptr<platform::ui::TextInput> _input;
    std::shared_ptr<platform::ui::Button> _searchButton;
    std::shared_ptr<platform::ui::Button> _submitButton;
    std::string _hint;
    double _pad;
    double _elementWidth;
    bool _initialized = false;
};

} // namespace screen::component::productsearch
