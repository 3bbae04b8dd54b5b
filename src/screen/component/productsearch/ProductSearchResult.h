#pragma once

#include "platform/core/Value.h"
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

namespace screen::component::productsearch {

// The queries of the product search's result side over one read-only
// product database: the filter search grouped into product lines, the list
// of one line, the keyword search with its ranking, the detail queries, and
// the rules that derive a record's picture, heading and status. Each
// operation opens the connection at its start and closes it at its end;
// every failure of the engine or of the data ends it with an outcome, never
// with an exception.
class ProductSearchResult final {
public:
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
    ~ProductSearchResult();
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
    void dispose();

private:
    struct Conditions {
        bool valid = false;
        platform::Value map;
    };
    Conditions filterConditions(double sector, double program, const platform::Value& options);
    std::vector<platform::Value> selectWhere(const platform::Value& map, const std::string& tail);
    std::vector<platform::sql::Row> selectRowsWhere(const platform::Value& map, const std::string& tail);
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
};

} // namespace screen::component::productsearch
