/*
 * Answers the queries behind the product search from a read-only database: product lines for a
 * filter selection, the records of one line, keyword hits ranked by weight, and the details of one
 * product. A public query opens the shared connection, runs its statements and closes it again,
 * and turns exceptions into an empty or negative result. Filter queries merge the condition maps
 * of the sector record into one map, which becomes a WHERE clause. Keyword queries go to an exact
 * article lookup or to a text search, and both rank through the same weigher. Table names come
 * from the model's parameters once, in the constructor.
 */
#include "screen/component/productsearch/ProductSearchResult.h"

#include "app/KolApp.h"
#include "application/utils/Helper.h"
#include "model/build/BuildInstallation.h"
#include "model/template/ModelTemplateProductSearch.h"
#include "platform/file/FilePath.h"
#include "platform/sql/Connection.h"
#include "platform/sql/FoldedText.h"
#include "platform/sql/SqlText.h"
#include "screen/component/productsearch/ProductSearchMatrix.h"
#include "util/Translator.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <unordered_map>
#include <exception>

namespace screen::component::productsearch {

using platform::Value;
namespace sql = platform::sql;

namespace {

// Holds the code that products are grouped by. The same name is part of the translation key
// "sap.A407.<code>.name", so both uses have to change together.
constexpr const char* LINE_COLUMN = "A407";
constexpr const char* HISTORICAL_COLUMN = "item_historical";
// A keyword may match in any of these. "vvs" is searched but has no entry in WEIGHTS, so a row
// found through it alone has weight 0 and comes after the weighted rows of its group.
constexpr const char* TEXT_COLUMNS[] = {"text_short", "text_web", "text_long", "productline_text", "article", "vvs"};
// The row id's name in the ranking pass; erased from every record.
constexpr const char* ROW_KEY = "kol_row_id";
// In order of preference: the first column with a usable file gives the picture.
constexpr const char* IMAGE_COLUMNS[] = {"image_color", "image_grey", "image_linedrawing"};

struct Factor {
    const char* column;
    double factor;
};
// The order matters: the ranking pass selects these columns in this sequence and reads them back
// by position.
constexpr Factor WEIGHTS[] = {
    {"article", 1.0}, {"text_short", 1.0}, {"text_web", 0.6}, {"text_long", 0.6}, {"productline_text", 0.6}};

// A table name cannot be bound as a parameter and ends up in the statement text, hence the
// plain-name test. Only the first parameter of the type is looked at; one that is missing, has no
// text or fails the test gives nothing, and the queries that need the table then answer empty.
std::optional<std::string> plainTable(const model::tmpl::ModelTemplateProductSearch& model, const char* type)
{
    if (!model.parameters) return std::nullopt;
    const auto params = model.parameters->getParam(type);
    if (params.empty() || !params.front()->text()) return std::nullopt;
    const std::string& name = *params.front()->text();
    if (!sql::isPlainName(name)) return std::nullopt;
    return name;
}

// A record's column as text: a text as it is, a number in its written form,
// anything else (null, a missing column) empty.
std::string fieldText(const Value& record, const char* column)
{
    const Value& value = platform::member(record, column);
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return ProductSearchMatrix::keyText(value);
    return {};
}

// A cell as fieldText reads the same column of the row's record.
std::string cellText(const sql::SqlValue& value)
{
    if (value.isNull()) return {};
    if (const auto* text = std::get_if<std::string>(&value.variant())) return *text;
    return ProductSearchMatrix::keyText(value.toJson());
}

// A lone "-" or "_" stands for no file, just like an empty text.
bool isPictureSet(const std::string& path)
{
    return !path.empty() && path != "-" && path != "_";
}

std::vector<Value> toRecords(const std::vector<sql::Row>& rows)
{
    std::vector<Value> records;
    records.reserve(rows.size());
    for (const auto& row : rows) records.push_back(row.toJson());
    return records;
}

// Splits at blanks and drops the empty parts, so "red  lamp" gives two tokens. Other white space
// inside a part does not split it.
std::vector<std::string> tokensOf(const std::string& term)
{
    std::vector<std::string> tokens;
    for (const auto& part : QString::fromStdString(term).split(QLatin1Char(' '))) {
        const QString token = part.trimmed();
        if (!token.isEmpty()) tokens.push_back(token.toStdString());
    }
    return tokens;
}

// Removes the blanks so that an article number typed in groups is recognised: "12345 678" becomes
// "12345678".
std::string compactOf(const std::string& term)
{
    std::string compact;
    for (char c : term) {
        if (c != ' ') compact += c;
    }
    return compact;
}

// Counts code points instead of bytes, so that a letter such as "ä", two bytes in UTF-8, counts
// once towards the minimum length.
qsizetype characterCount(const std::string& text)
{
    return QString::fromStdString(text).toUcs4().size();
}

} // namespace

ProductSearchResult::ProductSearchResult(std::shared_ptr<const model::tmpl::ModelTemplateProductSearch> model,
                                         std::string databaseFile)
    : _model(std::move(model)), _dbFile(std::move(databaseFile)),
      _connection(std::make_shared<sql::Connection>())
{
    // Without a model the table names stay empty and there is no translator; the public queries
    // test for what they need before they open the database.
    if (_model) {
        _tableProducts = plainTable(*_model, "table-products");
        _tableMatrix = plainTable(*_model, "table-matrix");
        _tableTranslations = plainTable(*_model, "table-translations");
        _tableTpiRelation = plainTable(*_model, "table-tpi-relation");
        _tableSpareParts = plainTable(*_model, "table-spare-parts");
    }
    // The flag follows the mere presence of the parameter, whereas _tableSpareParts also needs a
    // plain name.
    const bool spareParts = _model && _model->parameters && _model->parameters->hasParam("table-spare-parts");
    _configuration = Value{{CONFIG_SPARE_PARTS, spareParts}};
    // The translator works on the same connection as the queries, so its texts have to be loaded
    // while a query holds that connection open.
    if (_tableTranslations) _translator = std::make_shared<util::Translator>(_connection, _dbFile, *_tableTranslations);
}

ProductSearchResult::~ProductSearchResult()
{
    closeQueries();
    if (_loaderTicket) application::utils::BitmapLoader::abort(*_loaderTicket);
}

// Disposes of the translator before closing the connection it shares. Unlike _sqlClose this is
// final for _searchFilter, which answers empty without a translator, while the other queries can
// still open the connection again.
void ProductSearchResult::closeQueries()
{
    if (_translator) _translator->dispose();
    _translator.reset();
    if (_connection) _connection->close();
}

bool ProductSearchResult::isOpen() const
{
    return _connection && _connection->isOpen();
}

void ProductSearchResult::_sqlOpen()
{
    if (_connection && !_connection->isOpen()) _connection->openReadOnly(_dbFile);
}

void ProductSearchResult::_sqlClose()
{
    if (_connection && _connection->isOpen()) _connection->close();
}

// Tells two cases apart: nothing when the connection is not open, an empty list when the statement
// ran but matched no row.
std::optional<std::vector<sql::Row>> ProductSearchResult::_sqlStatement(const std::string& text,
                                                                        const std::vector<sql::SqlValue>& values,
                                                                        std::optional<std::size_t> rows)
{
    if (!isOpen()) return std::nullopt;
    return _connection->query(text, values, rows);
}

std::optional<ProductSearchWhere> ProductSearchResult::_buildRelationWhere(const Value& conditionMap)
{
    return ProductSearchCondition::build(conditionMap);
}

// Keeps the last record read, so that repeated queries in one sector parse its JSON once. The
// pointer leads into that cache and is good until a record of another sector is read. Needs
// _tableMatrix and an open connection. A missing row or a text that is not JSON gives null and
// leaves the cache as it was. A NaN sector equals nothing and is therefore looked up each time.
const Value* ProductSearchResult::sectorRecord(double sector)
{
    if (_sectorRecord && _sectorRecord->sector == sector) return &_sectorRecord->record;
    const auto rows = _sqlStatement("SELECT `data` FROM " + sql::quoteIdentifier(*_tableMatrix) + " WHERE `id` = ?",
                                    {sector}, 1);
    if (!rows || rows->empty()) return nullptr;
    auto record = platform::parseJson(rows->front().text("data"));
    if (!record) return nullptr;
    _sectorRecord = SectorRecord{sector, std::move(*record)};
    return &_sectorRecord->record;
}

// Builds one condition map in three steps: the sector's own conditions, the historical flag for
// the programme, then the conditions of each chosen item. The result is valid once the record was
// read, even with an empty map, which means no restriction; an invalid result means that no query
// may run.
ProductSearchResult::Conditions ProductSearchResult::filterConditions(double sector, double program,
                                                                      const Value& options)
{
    Conditions conditions;
    if (!_tableMatrix) return conditions;
    const Value* record = sectorRecord(sector);
    if (!record) return conditions;
    Value map = Value::object();
    if (record->is_object()) {
        const Value& sap = platform::member(*record, "sap");
        if (sap.is_object()) map = sap;
    }
    // Current products are those marked "no", historical ones those marked "yes". Any other
    // programme value adds no condition, and both kinds are found.
    if (program == ProductSearchMatrix::PROGRAM_CURRENT) map[HISTORICAL_COLUMN] = Value::array({"no"});
    if (program == ProductSearchMatrix::PROGRAM_HISTORICAL) map[HISTORICAL_COLUMN] = Value::array({"yes"});
    if (options.is_object()) {
        // The chosen keys of all layers go into one list, and below an item is taken by its key
        // alone. The layer it was chosen in plays no part.
        std::vector<std::string> chosen;
        for (const auto& [layer, keys] : options.items()) {
            if (!keys.is_array()) continue;
            for (const auto& key : keys) chosen.push_back(ProductSearchMatrix::keyText(key));
        }
        // Walks the record and not the choice, so the merge order follows the record's groups,
        // layers and items however the options were picked.
        for (const auto& [groupKey, group] : ProductSearchMatrix::children(*record).items()) {
            for (const auto& [layerKey, layer] : ProductSearchMatrix::children(group).items()) {
                for (const auto& [itemKey, item] : ProductSearchMatrix::children(layer).items()) {
                    if (std::find(chosen.begin(), chosen.end(), itemKey) == chosen.end()) continue;
                    const Value& itemSap = platform::member(item, "sap");
                    if (itemSap.is_object()) map = application::utils::Helper::objectMerge(map, itemSap);
                }
            }
        }
    }
    conditions.valid = true;
    conditions.map = std::move(map);
    return conditions;
}

// Every column of the products rows that meet `map` (no restriction for an
// empty map); nothing when the map is refused.
std::vector<Value> ProductSearchResult::selectWhere(const Value& map, const std::string& tail, const std::string& columns)
{
    return toRecords(selectRowsWhere(map, tail, columns));
}

// A refused map gives no rows, since running the statement without its condition would return the
// whole table. `columns` and `tail` go into the text as they are, so callers must quote names
// themselves and keep outside values out of them. Needs _tableProducts.
std::vector<sql::Row> ProductSearchResult::selectRowsWhere(const Value& map, const std::string& tail,
                                                           const std::string& columns)
{
    std::string text = "SELECT " + columns + " FROM " + sql::quoteIdentifier(*_tableProducts);
    std::vector<sql::SqlValue> params;
    if (!map.empty()) {
        const auto where = _buildRelationWhere(map);
        if (!where) return {};
        text += " WHERE " + where->sql;
        params = where->params;
    }
    auto rows = _sqlStatement(text + tail, params);
    return rows ? std::move(*rows) : std::vector<sql::Row>{};
}

// Groups the matching products by line code, counts them, looks up the line names and sorts by
// name. An exception on the way discards everything gathered so far, so a partial list is never
// returned.
ProductSearchResult::Lines ProductSearchResult::_searchFilter(double sector, double program, const Value& options)
{
    Lines result;
    if (!_tableProducts || !_translator) return result;
    try {
        _sqlOpen();
        const auto conditions = filterConditions(sector, program, options);
        if (conditions.valid) {
            // The lines need their code and the first picture only: reading
            // every column of thousands of rows would cost most of the time,
            // and only the first row of a line is read as a record.
            std::string columns = sql::quoteIdentifier(LINE_COLUMN);
            for (const char* column : IMAGE_COLUMNS) columns += ", " + sql::quoteIdentifier(column);
            const auto rows = selectRowsWhere(conditions.map, " ORDER BY `id` ASC", columns);
            std::vector<Line> lines;
            std::unordered_map<std::string, std::size_t> lineOf;
            for (const auto& row : rows) {
                const std::string code = row.has(LINE_COLUMN) ? cellText(row.at(LINE_COLUMN)) : std::string();
                // The map holds each code's position in `lines`. For the codes X, Y, X the first
                // two rows add positions 0 and 1, and the third finds 0 again, which leaves counts
                // of 2 and 1. As rows arrive by ascending id, the picture is that of the line's
                // lowest id.
                const auto [at, added] = lineOf.try_emplace(code, lines.size());
                if (added) lines.push_back({code, {}, 0, _getProductImage(row.toJson())});
                ++lines[at->second].count;
            }
            const auto key = [](const std::string& code) { return "sap." + std::string(LINE_COLUMN) + "." + code + ".name"; };
            // All keys are collected before the one load, and the names are read only after it.
            for (const auto& line : lines) _translator->collectText(key(line.code));
            _translator->loadCollectedTexts();
            // A line without a translation shows its key in place of a name.
            for (auto& line : lines) line.name = _translator->getText(key(line.code)).value_or(key(line.code));
            // Names that differ only in case compare equal; the stable sort leaves them in the
            // order of their first product.
            std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
                return QString::fromStdString(a.name).compare(QString::fromStdString(b.name), Qt::CaseInsensitive) < 0;
            });
            if (!lines.empty()) {
                result.outcome = Outcome::Found;
                result.lines = std::move(lines);
            }
        }
    } catch (const std::exception&) {
        result = {};
    }
    // Reached after success and after a caught exception alike, so the connection does not stay
    // open between queries.
    _sqlClose();
    return result;
}

// Returns the whole records of one line found by _searchFilter, so it should be given the same
// selection as that call.
ProductSearchResult::Records ProductSearchResult::_rangeView(double sector, double program, const Value& options,
                                                             const std::string& code)
{
    Records result;
    if (!_tableProducts) return result;
    try {
        _sqlOpen();
        auto conditions = filterConditions(sector, program, options);
        if (conditions.valid) {
            // Replaces any condition the selection already had on this column, so the given code
            // alone decides the line.
            conditions.map[LINE_COLUMN] = Value::array({code});
            auto records = selectWhere(conditions.map, "");
            if (!records.empty()) {
                result.outcome = Outcome::Found;
                result.records = std::move(records);
            }
        }
    } catch (const std::exception&) {
        result = {};
    }
    _sqlClose();
    return result;
}

// Trims, then lowers the case by the default locale, then writes "&" as an entity: " Q&A " becomes
// "q&amp;a". Run it once per input, because a second pass would escape the ampersand of the entity
// again.
std::string ProductSearchResult::normaliseTerm(const std::string& text)
{
    QString term = QString::fromStdString(text);
    qsizetype start = 0;
    qsizetype end = term.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (start < end && blank(term[start])) ++start;
    while (end > start && blank(term[end - 1])) --end;
    term = QLocale().toLower(term.mid(start, end - start));
    term.replace(QLatin1String("&"), QLatin1String("&amp;"));
    return term.toStdString();
}

// Expects the term without blanks. The length must be 5 or 8 and the text a number in any common
// notation, so "12345" and "12345678" pass, "1234567" is too short for one and too long for the
// other, and "1e345" passes as well.
bool ProductSearchResult::isArticleTerm(const std::string& compact)
{
    if (compact.size() != 5 && compact.size() != 8) return false;
    static const QRegularExpression number(
        QStringLiteral(R"(^(?:[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?|0[xX][0-9a-fA-F]+)$)"));
    return number.match(QString::fromStdString(compact)).hasMatch();
}

// Normalises the term, checks its length and picks the search. An article number is looked up
// exactly and weighted afterwards; any other term goes to searchString, which does its own
// ranking.
ProductSearchResult::Records ProductSearchResult::_searchKeyword(const std::string& text)
{
    Records result;
    const std::string term = normaliseTerm(text);
    // Terms under three characters are turned away before the database is opened, except for the
    // two short ones named here.
    if (characterCount(term) < 3 && term != "q3" && term != "q8") {
        result.outcome = Outcome::TermTooShort;
        return result;
    }
    // From here on a missing table or a failed statement reports the same outcome as a search
    // without hits.
    result.outcome = Outcome::NothingFound;
    if (!_tableProducts) return result;
    try {
        _sqlOpen();
        const std::string compact = compactOf(term);
        auto records = isArticleTerm(compact) ? _weightResults(searchNumeric(compact), term) : searchString(term);
        if (!records.empty()) {
            result.outcome = Outcome::Found;
            result.records = std::move(records);
        }
    } catch (const std::exception&) {
        result = {Outcome::NothingFound, {}};
    }
    _sqlClose();
    return result;
}

// The first five characters are the article and the last three, if there are eight, the colour:
// "12345678" asks for article "12345" with colour code "678". Expects a term that isArticleTerm
// accepts.
std::vector<Value> ProductSearchResult::searchNumeric(const std::string& compact)
{
    std::string text = "SELECT * FROM " + sql::quoteIdentifier(*_tableProducts) + " WHERE `article` = ?";
    std::vector<sql::SqlValue> params{compact.substr(0, 5)};
    if (compact.size() == 8) {
        text += " AND `color_code` = ?";
        params.emplace_back(compact.substr(5));
    }
    const auto rows = _sqlStatement(text + " LIMIT 100", params);
    return rows ? toRecords(*rows) : std::vector<Value>{};
}

namespace {

// The weight of one record for a term: occurrences of every token in the
// weighted columns, case-folded, times the column's factor.
class Weigher {
public:
    explicit Weigher(const std::string& term)
    {
        // For an article number only the five-digit article is counted, as the colour code appears
        // in none of the weighted columns' conditions. Tokens are folded once here and not again
        // for each row.
        const std::string compact = compactOf(term);
        const std::vector<std::string> tokens = ProductSearchResult::isArticleTerm(compact)
                                                    ? std::vector<std::string>{compact.substr(0, 5)}
                                                    : tokensOf(term);
        for (const auto& token : tokens) _folded.push_back(sql::caseFolded(token));
    }

    // `textOf(n)`: the text of the n-th column of WEIGHTS.
    template <typename TextOf>
    double weigh(const TextOf& textOf)
    {
        // For the token "lamp", two occurrences in text_short and one in text_web give 2 * 1.0 + 1
        // * 0.6 = 2.6.
        double weight = 0;
        for (std::size_t n = 0; n < std::size(WEIGHTS); ++n) {
            const std::string raw = textOf(n);
            if (raw.empty()) continue;
            const double factor = WEIGHTS[n].factor;
            _text.clear();
            sql::appendCaseFolded(raw, _text);
            for (const auto& token : _folded) weight += double(sql::countOccurrences(_text, token)) * factor;
        }
        return weight;
    }

private:
    std::vector<std::string> _folded;
    // The folded column text, kept to reuse its storage from row to row.
    std::string _text;
};

struct Rank {
    bool historical;
    double weight;
    std::size_t index;
};

// The order of _sortResults, ties in data order, computed once per record;
// only the first RESULT_LIMIT are put in order, and only those are kept.
void keepFirstRanks(std::vector<Rank>& ranks)
{
    // Products that are not historical come first whatever their weight, then the heavier ones.
    // The index as last resort makes the order complete, which is needed because a partial sort
    // does not keep equal elements in place.
    const auto before = [](const Rank& a, const Rank& b) {
        if (a.historical != b.historical) return b.historical;
        if (a.weight != b.weight) return a.weight > b.weight;
        return a.index < b.index;
    };
    const std::size_t kept = std::min(ranks.size(), ProductSearchResult::RESULT_LIMIT);
    std::partial_sort(ranks.begin(), ranks.begin() + std::ptrdiff_t(kept), ranks.end(), before);
    ranks.resize(kept);
}


} // namespace

// The weighted records of a text search. A frequent word matches tens of
// thousands of rows, of which only the first RESULT_LIMIT are shown: the
// ranking runs over the few columns it reads, in the rows' stored order, and
// only the rows it keeps are then read whole.
std::vector<Value> ProductSearchResult::searchString(const std::string& term)
{
    // Each token must occur in at least one of the text columns: an OR group over the columns for
    // each token, the groups joined by AND. Two tokens over six columns bind twelve values. Needs
    // _tableProducts and an open connection.
    const auto tokens = tokensOf(term);
    if (tokens.empty()) return {};
    std::string where;
    std::vector<sql::SqlValue> params;
    for (std::size_t n = 0; n < tokens.size(); ++n) {
        if (n > 0) where += " AND ";
        where += "(";
        // The escape makes a typed "%" or "_" match itself instead of acting as a wildcard; it
        // depends on the ESCAPE clause added below.
        const std::string pattern = "%" + sql::escapeLike(tokens[n]) + "%";
        bool first = true;
        for (const char* column : TEXT_COLUMNS) {
            if (!first) where += " OR ";
            where += sql::quoteIdentifier(column) + " LIKE ? ESCAPE '\\'";
            params.emplace_back(pattern);
            first = false;
        }
        where += ")";
    }
    // More words than one statement may bind find nothing.
    if (params.size() > std::size_t(std::max(0, _connection->maxParameters()))) return {};
    const std::string table = sql::quoteIdentifier(*_tableProducts);

    std::string ranking = "SELECT _rowid_ AS " + sql::quoteIdentifier(ROW_KEY);
    for (const auto& [column, factor] : WEIGHTS) ranking += ", " + sql::quoteIdentifier(column);
    ranking += ", " + sql::quoteIdentifier(HISTORICAL_COLUMN);
    // A products table without row ids (a view gives none, or NULL) or
    // without one of the ranked columns: rank whole rows, as they come.
    const auto rankWholeRows = [&] {
        const auto rows = _sqlStatement("SELECT * FROM " + table + " WHERE " + where, params);
        return rows ? _weightResults(toRecords(*rows), term) : std::vector<Value>{};
    };
    std::optional<std::vector<sql::Row>> slim;
    try {
        // The row id order is what makes the index in Rank a stable tie-break from one search to
        // the next.
        slim = _sqlStatement(ranking + " FROM " + table + " WHERE " + where + " ORDER BY _rowid_", params);
    } catch (const std::exception&) {
        // A failure here may just mean that the table lacks a selected column. If the wider
        // statement fails too, its exception goes on to _searchKeyword.
        return rankWholeRows();
    }
    if (!slim || slim->empty()) return {};
    const bool rowIds = std::all_of(slim->begin(), slim->end(), [](const sql::Row& row) {
        return std::holds_alternative<std::int64_t>(row.at(0).variant());
    });
    if (!rowIds) return rankWholeRows();
    // Columns of the ranking pass: the row id, WEIGHTS in order, the
    // historical flag.
    Weigher weigher(term);
    std::vector<Rank> ranks;
    ranks.reserve(slim->size());
    for (const auto& row : *slim) {
        // Position 0 is the row id, so the n-th weight column sits at n + 1. With five weights
        // these are positions 1 to 5, and the historical flag follows at 6.
        const double weight = weigher.weigh([&row](std::size_t n) { return cellText(row.at(n + 1)); });
        ranks.push_back({cellText(row.at(std::size(WEIGHTS) + 1)) == "yes", weight, ranks.size()});
    }
    keepFirstRanks(ranks);

    std::vector<sql::SqlValue> ids;
    ids.reserve(ranks.size());
    for (const auto& rank : ranks) ids.push_back((*slim)[rank.index].at(0));
    // The id is selected first so that it can be compared by position. There is at least one id,
    // as an empty ranking pass has already returned, and at most RESULT_LIMIT.
    const auto rows = _sqlStatement("SELECT _rowid_ AS " + sql::quoteIdentifier(ROW_KEY) + ", * FROM " + table +
                                        " WHERE _rowid_ IN (" + sql::placeholders(ids.size()) + ")",
                                    ids);
    if (!rows) return {};
    std::vector<Value> result;
    result.reserve(ranks.size());
    // An IN list says nothing about the order of the rows, so the ranking is restored by looking
    // up each id in turn.
    for (const auto& rank : ranks) {
        const sql::SqlValue& id = (*slim)[rank.index].at(0);
        auto found = std::find_if(rows->begin(), rows->end(), [&id](const sql::Row& row) { return row.at(0) == id; });
        if (found == rows->end()) continue; // gone between the two statements
        Value record = found->toJson();
        record.erase(ROW_KEY);
        record["weight"] = rank.weight;
        result.push_back(std::move(record));
    }
    return result;
}

// Ranks records that are already read whole and writes the weight into each, as searchString does
// for its own results. The records are moved only after ranking, so the indexes still fit.
std::vector<Value> ProductSearchResult::_weightResults(std::vector<Value> records, const std::string& term)
{
    Weigher weigher(term);
    std::vector<Rank> ranks;
    ranks.reserve(records.size());
    for (auto& record : records) {
        const double weight = weigher.weigh([&record](std::size_t n) { return fieldText(record, WEIGHTS[n].column); });
        record["weight"] = weight;
        ranks.push_back({fieldText(record, HISTORICAL_COLUMN) == "yes", weight, ranks.size()});
    }
    keepFirstRanks(ranks);
    std::vector<Value> ranked;
    ranked.reserve(ranks.size());
    for (const auto& rank : ranks) ranked.push_back(std::move(records[rank.index]));
    return ranked;
}

// The same order as keepFirstRanks for finished records, but without the tie-break: two records of
// equal weight and kind compare as equivalent. A record without a numeric weight counts as 0.
bool ProductSearchResult::_sortResults(const Value& a, const Value& b)
{
    const bool historicalA = fieldText(a, HISTORICAL_COLUMN) == "yes";
    const bool historicalB = fieldText(b, HISTORICAL_COLUMN) == "yes";
    if (historicalA != historicalB) return historicalB;
    const Value& weightA = platform::member(a, "weight");
    const Value& weightB = platform::member(b, "weight");
    return (weightA.is_number() ? weightA.get<double>() : 0.0) > (weightB.is_number() ? weightB.get<double>() : 0.0);
}

// Gathers the documents and spare parts that belong to the record's material. Without the relation
// table, a usable material value or a successful document query there is no detail at all; a
// failing spare-part query just leaves the parts unset.
std::optional<ProductSearchResult::Detail> ProductSearchResult::_productDetailView(const Value& dataset, bool isSearch)
{
    (void)isSearch; // only decides the way back, which the screens handle
    if (!_tableTpiRelation || !_model) return std::nullopt;
    Detail detail;
    detail.record = dataset;
    detail.configuration = _configuration;
    std::optional<sql::SqlValue> material;
    try {
        material = sql::SqlValue::fromJson(platform::member(dataset, "material"));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    try {
        _sqlOpen();
        // A profile can be related to the material several times. Grouping leaves one row for
        // each, placed by its lowest rank, so entries at 5 and 2 appear once, at 2.
        const auto rows = _sqlStatement("SELECT `profile_id`, MIN(`Reihenfolge`) AS `rank` FROM " +
                                            sql::quoteIdentifier(*_tableTpiRelation) +
                                            " WHERE `material` = ? GROUP BY `profile_id` ORDER BY `rank` ASC",
                                        {*material});
        if (rows) {
            for (const auto& row : *rows) {
                const std::string id = row.at(std::size_t(0)).toText();
                detail.documents.push_back({_model->getTpiLabel(id), id + ".pdf"});
            }
        }
    } catch (const std::exception&) {
        _sqlClose();
        return std::nullopt;
    }
    if (_tableSpareParts) {
        try {
            const auto rows = _sqlStatement("SELECT * FROM " + sql::quoteIdentifier(*_tableSpareParts) +
                                                " WHERE `material` = ? AND `accessory` IN (?, ?) ORDER BY `order` ASC",
                                            {*material, "L", "Z"});
            // No matching rows leave the list unset, not empty.
            if (rows && !rows->empty()) detail.spareParts = toRecords(*rows);
        } catch (const std::exception&) {
            detail.spareParts.reset();
        }
    }
    _sqlClose();
    return detail;
}

std::string ProductSearchResult::fieldText(const Value& record, const char* column)
{
    // The qualified name is needed: plain fieldText would find this method again and recurse
    // without end.
    return productsearch::fieldText(record, column);
}

bool ProductSearchResult::isFileSet(const std::string& value)
{
    return isPictureSet(value);
}

// A column whose path is unset or cannot be resolved is passed over for the next one. Without a
// running application no path resolves, and there is no picture.
std::optional<std::string> ProductSearchResult::_getProductImage(const Value& record)
{
    const auto* app = app::KolApp::instance();
    for (const char* column : IMAGE_COLUMNS) {
        const std::string path = fieldText(record, column);
        if (!isPictureSet(path)) continue;
        // A path that leads out of the build directory is no picture.
        const auto file = app ? app->resolveRelativeFile(path) : std::nullopt;
        if (file) return platform::file::toUrl(*file);
    }
    return std::nullopt;
}

// Joins the parts that are filled, without blank lines for the missing ones. With all of them the
// result is the product line, the short text and then "12345 678" on a line of its own.
std::string ProductSearchResult::_getProductTeaserText(const Value& record)
{
    std::string text = fieldText(record, "productline_text");
    const std::string shortText = fieldText(record, "text_short");
    if (!shortText.empty()) {
        if (!text.empty()) text += "\n";
        text += shortText;
    }
    if (!text.empty()) text += "\n";
    text += fieldText(record, "article");
    const std::string colour = fieldText(record, "color_code");
    if (!colour.empty()) text += " " + colour;
    return text;
}

// Takes the market from the running build and leaves the decision to historicCheck, which needs no
// application. Without a build the market stays empty and is treated like any market other than
// "de".
ProductSearchResult::Status ProductSearchResult::_historicCheck(const Value& record)
{
    const auto* app = app::KolApp::instance();
    std::optional<std::string> market;
    if (app && app->build()) market = app->build()->market;
    return historicCheck(record, market);
}

// Outside the "de" market the price is not looked at. Within it, a historical product with a price
// above 0 is discontinued, and one without is historic.
ProductSearchResult::Status ProductSearchResult::historicCheck(const Value& record,
                                                               const std::optional<std::string>& market)
{
    if (fieldText(record, HISTORICAL_COLUMN) != "yes") return Status::None;
    if (market != "de") return Status::Historic;
    const Value& price = platform::member(record, "price_a");
    double value = 0;
    if (price.is_number()) {
        value = price.get<double>();
    } else if (price.is_string()) {
        // A price stored as text is read with a decimal point, so "12.50" gives 12.5. Text that is
        // no number counts as 0, as does a missing price.
        bool ok = false;
        const double parsed = QString::fromStdString(price.get<std::string>()).trimmed().toDouble(&ok);
        value = ok ? parsed : 0;
    }
    return value > 0 ? Status::Discontinued : Status::Historic;
}

} // namespace screen::component::productsearch
