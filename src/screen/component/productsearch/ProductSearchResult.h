#pragma once

#include "application/utils/BitmapLoader.h"
#include "platform/core/Value.h"
#include "platform/display/Sprite.h"
#include "platform/sql/Row.h"
#include "platform/sql/SqlValue.h"
#include "screen/component/productsearch/ProductSearchCondition.h"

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
namespace util {
class Translator;
}
namespace platform::display {
class Image;
class Quad;
class Texture;
}
namespace platform::ui {
class Button;
class Label;
class ScrollContainer;
}
namespace screen::navigator {
class HorizontalScreenNavigator;
}
namespace screen::component {
class BarBackButton;
}
namespace screen::tmpl {
class TemplateBase;
}

namespace screen::component::productsearch {

// The result side of the product search over one read-only product
// database.
//
// Its queries: the filter search grouped into product lines, the list of one
// line, the keyword search with its ranking, the detail queries, and the
// rules that derive a record's picture, heading and status. Each operation
// opens the connection at its start and closes it at its end; every failure
// of the engine or of the data ends it with an outcome, never with an
// exception.
//
// Made for a template (the display constructor), it is also the result area:
// a horizontal navigator of the intro (the teaser picture, 1), the product
// lines (2), a product list (3) and a product's detail (5), with a back
// button in the template's context-menu bar while the shown screen has a
// predecessor in the swipe order.
class ProductSearchResult final : public platform::display::Sprite {
public:
    static constexpr double SCREEN_INTRO = 1;
    static constexpr double SCREEN_LINES = 2;
    static constexpr double SCREEN_LIST = 3;
    static constexpr double SCREEN_DETAIL = 5;
    static constexpr std::size_t LIST_FIRST = 20;
    static constexpr std::size_t LIST_TOLERANCE = 10;
    static constexpr const char* BACK_CONTROL = "__template-product-search-result-back";

    static constexpr const char* SEARCH_TYPE_FILTER = "filter";
    static constexpr const char* SEARCH_TYPE_KEYWORD = "keyword";
    static constexpr const char* CONFIG_SPARE_PARTS = "enable-expdrawing-spareparts";
    static constexpr std::size_t RESULT_LIMIT = 100;

    enum class Outcome { Found, None, NothingFound, TermTooShort };
    enum class Status { None, Discontinued, Historic };

    struct Line {
        std::string code;
        std::string name;
        std::size_t count = 0;
        std::optional<std::string> image;
    };
    struct Lines {
        Outcome outcome = Outcome::None;
        std::vector<Line> lines;
    };
    struct Records {
        Outcome outcome = Outcome::None;
        std::vector<platform::Value> records;
    };
    struct TpiDocument {
        std::optional<std::string> name;
        std::string file;
    };
    struct Detail {
        platform::Value record;
        std::vector<TpiDocument> documents;
        std::optional<std::vector<platform::Value>> spareParts;
        platform::Value configuration;
    };

    // Table names from the model's parameters (the first of each type); a
    // name that is missing or not plain is not used, and the operations that
    // need it answer none. `databaseFile` is the resolved database path.
    ProductSearchResult(std::shared_ptr<const model::tmpl::ModelTemplateProductSearch> model,
                        std::string databaseFile);
    // The result area of a template, whose model and context-menu bar it uses.
    ProductSearchResult(const std::shared_ptr<tmpl::TemplateBase>& owner, std::string databaseFile, double width,
                        double height, double scale = 1);
    ~ProductSearchResult() override;
    ProductSearchResult(const ProductSearchResult&) = delete;
    ProductSearchResult& operator=(const ProductSearchResult&) = delete;

    Lines _searchFilter(double sector, double program, const platform::Value& options);
    Records _rangeView(double sector, double program, const platform::Value& options, const std::string& code);
    Records _searchKeyword(const std::string& text);
    std::optional<Detail> _productDetailView(const platform::Value& dataset, bool isSearch);

    // The weighted records, current before historical, heavier first, at
    // most RESULT_LIMIT of them.
    static std::vector<platform::Value> _weightResults(std::vector<platform::Value> records, const std::string& term);
    static bool _sortResults(const platform::Value& a, const platform::Value& b);
    // The term of a typed text: trimmed, lower-cased, "&" as "&amp;".
    static std::string normaliseTerm(const std::string& text);
    // Whether a compact term of 5 or 8 characters reads in full as a number.
    static bool isArticleTerm(const std::string& compact);

    static std::optional<ProductSearchWhere> _buildRelationWhere(const platform::Value& conditionMap);

    // The file URL of the first set picture of image_color, image_grey,
    // image_linedrawing that lies inside the build directory; none otherwise.
    static std::optional<std::string> _getProductImage(const platform::Value& record);
    // A record's column as text: a text as it is, a number written out,
    // anything else empty.
    static std::string fieldText(const platform::Value& record, const char* column);
    // Whether a file column names a file: not empty, "-" or "_".
    static bool isFileSet(const std::string& value);
    static std::string _getProductTeaserText(const platform::Value& record);
    // By the installed catalogue's market ("de" tells discontinued apart).
    static Status _historicCheck(const platform::Value& record);
    static Status historicCheck(const platform::Value& record, const std::optional<std::string>& market);

    void _sqlOpen();
    void _sqlClose();
    // None while the connection is closed; engine failures are thrown.
    std::optional<std::vector<platform::sql::Row>> _sqlStatement(const std::string& sql,
                                                                 const std::vector<platform::sql::SqlValue>& values = {},
                                                                 std::optional<std::size_t> rows = std::nullopt);

    bool isOpen() const;
    const platform::Value& configuration() const { return _configuration; }
    const std::shared_ptr<util::Translator>& translator() const { return _translator; }

    // Runs a search of type "filter" (sector, program, options) or
    // "keyword" (keyword) and shows its screen.
    void search(const std::string& type, const platform::Value& data);

    const std::shared_ptr<navigator::HorizontalScreenNavigator>& screens() const { return _navigator; }
    std::shared_ptr<platform::ui::ScrollContainer> screenAt(double position) const;
    std::shared_ptr<platform::ui::Button> backButton() const;
    const std::shared_ptr<platform::ui::Button>& showAllButton() const { return _showAllButton; }
    const std::shared_ptr<platform::display::Image>& teaser() const { return _homeImage; }

    // Also the area's own: its back control, teaser, screens.
    void dispose() override;

protected:
    void onAddedToStage() override;

private:
    void closeQueries();
    void _start();
    std::shared_ptr<platform::ui::ScrollContainer> takeScreen(double position);
    void finishScreen(const std::shared_ptr<platform::ui::ScrollContainer>& screen, double position,
                      std::vector<double> order);
    void _searchFilterView(const platform::Value& filter);
    void _rangeListView(const platform::Value& filter, const std::string& code);
    void _searchKeywordView(const std::string& keyword);
    void _buildRangeView(const std::vector<platform::Value>& records,
                         const std::shared_ptr<platform::ui::ScrollContainer>& screen, bool fromSearch);
    double placeRows(const std::shared_ptr<platform::ui::ScrollContainer>& screen, std::size_t from, std::size_t to,
                     double y, bool fromSearch);
    void _showAll();
    void _emptyState(const std::shared_ptr<platform::ui::ScrollContainer>& screen, const std::string& copy);
    void _detailView(const platform::Value& record, bool fromSearch);
    std::string text(const std::string& key) const;
    double _s(double n) const;


    struct Conditions {
        bool valid = false;
        platform::Value map;
    };
    Conditions filterConditions(double sector, double program, const platform::Value& options);
    const platform::Value* sectorRecord(double sector);
    std::vector<platform::Value> selectWhere(const platform::Value& map, const std::string& tail,
                                             const std::string& columns = "*");
    std::vector<platform::sql::Row> selectRowsWhere(const platform::Value& map, const std::string& tail,
                                                    const std::string& columns = "*");
    std::vector<platform::Value> searchNumeric(const std::string& compact);
    std::vector<platform::Value> searchString(const std::string& term);

    std::shared_ptr<const model::tmpl::ModelTemplateProductSearch> _model;
    std::string _dbFile;
    std::shared_ptr<platform::sql::Connection> _connection;
    std::shared_ptr<util::Translator> _translator;
    std::optional<std::string> _tableProducts;
    std::optional<std::string> _tableMatrix;
    std::optional<std::string> _tableTranslations;
    std::optional<std::string> _tableTpiRelation;
    std::optional<std::string> _tableSpareParts;
    platform::Value _configuration;
    // The sector record last read, parsed. Reading and parsing it is most of
    // a filter search's time, and the catalogue does not change under a
    // screen (an installation restarts the app).
    struct SectorRecord {
        double sector;
        platform::Value record;
    };
    std::optional<SectorRecord> _sectorRecord;

    // The result area.
    std::weak_ptr<tmpl::TemplateBase> _owner;
    double _vWidth = 0;
    double _vHeight = 0;
    double _vScale = 1;
    bool _started = false;
    std::shared_ptr<navigator::HorizontalScreenNavigator> _navigator;
    std::shared_ptr<platform::display::Sprite> _intro;
    std::shared_ptr<BarBackButton> _back;
    std::shared_ptr<platform::display::Image> _homeImage;
    std::shared_ptr<platform::display::Texture> _homeTexture;
    std::optional<application::utils::BitmapLoader::Ticket> _loaderTicket;
    // The list being shown, for its show-all block.
    std::vector<platform::Value> _listRecords;
    bool _listFromSearch = false;
    std::shared_ptr<platform::ui::Label> _showAllLabel;
    std::shared_ptr<platform::ui::Button> _showAllButton;
    std::shared_ptr<platform::display::Quad> _listEnd;
    double _showAllY = 0;
};

} // namespace screen::component::productsearch
