/*
 * Tests the product search on a database file from the fixture: keyword search, filter search by
 * sector, programme and options, the list of one product line and the detail data of a product. A
 * search opens its connection itself and must have closed it on return, after a failure too, so
 * one object can serve many cases. Failures come back as outcomes, not as exceptions. Ranking,
 * status, picture and heading are static functions, tested directly on records.
 */
#include "screen/component/productsearch/ProductSearchResult.h"

#include "model/build/BuildInstallation.h"
#include "platform/file/FilePath.h"
#include "platform/sql/Connection.h"

#include "ProductSearchFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Value;
using screen::component::productsearch::ProductSearchResult;
using Outcome = ProductSearchResult::Outcome;
using Status = ProductSearchResult::Status;
using Ids = std::vector<std::int64_t>;

class ProductSearchResultTest : public productsearchtest::ProductSearchFixture {
protected:
    // Uses databaseFile as it is now, so a test that moves to another database has to do so before
    // this call. The model stays in the fixture so that a test can still change it after the
    // search object is built.
    std::unique_ptr<ProductSearchResult> result(const productsearchtest::Params& params = productsearchtest::standardTables())
    {
        model = productsearchtest::productSearchModel(params);
        return std::make_unique<ProductSearchResult>(model, databaseFile);
    }
    std::shared_ptr<model::tmpl::ModelTemplateProductSearch> model;
};

// Sorting hides the order of the records; pass false where the ranking itself is checked.
Ids idsOf(const std::vector<Value>& records, bool sorted = true)
{
    Ids ids;
    for (const auto& record : records) ids.push_back(record["id"].get<std::int64_t>());
    if (sorted) std::sort(ids.begin(), ids.end());
    return ids;
}

struct KeywordCase {
    const char* text;
    Outcome outcome;
    Ids ids;
};

TEST_F(ProductSearchResultTest, KeywordRouting)
{
    // Two letters are too few, and so is a term that trims down to one, yet Q8 is searched. A lone
    // & passes too; normaliseTerm makes it the five characters "&amp;". In SQL LIKE, % and _ are
    // wildcards, so 50% and a_b check that each finds just its one row.
    const KeywordCase cases[] = {
        {"Q8", Outcome::Found, {12}},
        {"ab", Outcome::TermTooShort, {}},
        {" \t a \n", Outcome::TermTooShort, {}},
        {"&", Outcome::Found, {9}},
        {"12345678", Outcome::Found, {9}},
        {"123 45", Outcome::Found, {9, 10}},
        {"1234", Outcome::Found, {9, 10}},
        {"12345 ", Outcome::Found, {9, 10}},
        {"50%", Outcome::Found, {9}},
        {"a_b", Outcome::Found, {10}},
        {"mischer chrom", Outcome::Found, {1}},
        {"ventil 500", Outcome::Found, {3}},
        {"überkopf", Outcome::Found, {8}},
        {"ÜBERKOPF größe", Outcome::Found, {8}},
        {"nirgendwo", Outcome::NothingFound, {}},
        {"99999", Outcome::NothingFound, {}},
    };
    auto search = result();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = search->_searchKeyword(c.text);
        EXPECT_EQ(found.outcome, c.outcome);
        EXPECT_EQ(idsOf(found.records), c.ids);
        EXPECT_FALSE(search->isOpen());
    }
}

// More matches than are shown: 160 rows whose weights repeat (ties in data
// order), some historical, some with the word in two columns. The search
// must give exactly what ranking every whole matching row gives, and so must
// a products table read through a view, which has no row ids.
TEST_F(ProductSearchResultTest, KeywordRankingOfManyMatchesKeepsWholeRowsInOrder)
{
    std::string sql = "BEGIN;";
    // Row n repeats the word n % 7 + 1 times. Row 105 has it once in text_short and, being
    // divisible by 3, again in text_long. Row 110 has it six times, has no text_long and is
    // historical, being divisible by 11.
    for (int n = 100; n < 260; ++n) {
        std::string text;
        for (int k = 0; k < n % 7 + 1; ++k) text += "Spezialarmatur ";
        sql += "INSERT INTO products (id, A407, article, text_short, text_long, item_historical, material) VALUES (" +
               std::to_string(n) + ", 'L9', '" + std::to_string(40000 + n) + "', '" + text + "', " +
               (n % 3 ? "NULL" : "'SPEZIALARMATUR lang'") + ", '" + (n % 11 ? "no" : "yes") + "', 'M" +
               std::to_string(n) + "');";
    }
    sql += "COMMIT; CREATE VIEW products_view AS SELECT * FROM products;";
    databaseFile = productsearchtest::buildDatabase(databaseFile + ".many", sql);
    std::filesystem::rename(databaseFile, platform::file::resolve(kol->directoryBuild(), "products.sqlite"));
    databaseFile = platform::file::resolve(kol->directoryBuild(), "products.sqlite");

    platform::sql::Connection connection;
    connection.openReadOnly(databaseFile);
    std::vector<Value> whole;
    // The reference is read without the class under test. LIKE ignores the case of ASCII letters
    // in SQLite, and the count of 160 shows that no other fixture row matches.
    for (const auto& row : connection.query("SELECT * FROM products WHERE text_short LIKE '%spezialarmatur%'")) {
        whole.push_back(row.toJson());
    }
    connection.close();
    ASSERT_EQ(whole.size(), 160u);
    // The term is given in its normalised form here, whereas _searchKeyword gets mixed case and
    // has to normalise it itself.
    const auto expected = ProductSearchResult::_weightResults(whole, "spezialarmatur");
    ASSERT_EQ(expected.size(), ProductSearchResult::RESULT_LIMIT);

    auto viewTables = productsearchtest::standardTables();
    viewTables[1].second = "products_view";
    for (const auto& tables : {productsearchtest::standardTables(), viewTables}) {
        SCOPED_TRACE(tables[1].second);
        auto search = result(tables);
        const auto found = search->_searchKeyword("SpezialArmatur");
        EXPECT_EQ(found.outcome, Outcome::Found);
        ASSERT_EQ(found.records.size(), expected.size());
        for (std::size_t n = 0; n < expected.size(); ++n) EXPECT_EQ(found.records[n], expected[n]) << n;
        EXPECT_FALSE(search->isOpen());
    }
}

TEST_F(ProductSearchResultTest, TermNormalisation)
{
    EXPECT_EQ(ProductSearchResult::normaliseTerm("  Bad & Küche\t\n"), "bad &amp; küche");
    EXPECT_EQ(ProductSearchResult::normaliseTerm("ÜBER"), "über");
    // The accepted texts are numbers of five or eight characters, counting sign, point, exponent
    // and hex prefix: -1234 has five, 1234.567 has eight. Below, 1234 and 123456 fail by length,
    // while 12a45 and 1-234 have five characters but are not numbers.
    for (const char* yes : {"12345", "-1234", "1.5e3", "0x1ff", "+1.25", "12345678", "1234.567", ".1234"}) {
        EXPECT_TRUE(ProductSearchResult::isArticleTerm(yes)) << yes;
    }
    for (const char* no : {"1234", "123456", "12a45", "0x1fg", "1e+", "12 45", "1-234"}) {
        EXPECT_FALSE(ProductSearchResult::isArticleTerm(no)) << no;
    }
}

TEST_F(ProductSearchResultTest, KeywordFailuresFindNothingAndClose)
{
    auto params = productsearchtest::standardTables();
    params[1].second = "no_such_table";
    auto refused = result(params);
    EXPECT_EQ(refused->_searchKeyword("ventil").outcome, Outcome::NothingFound);
    EXPECT_FALSE(refused->isOpen());

    auto search = result();
    std::string many;
    // A very large search of 6000 different words, w0 to w5999; whether it fails or matches
    // nothing, the outcome has to be the same.
    for (int n = 0; n < 6000; ++n) many += "w" + std::to_string(n) + " ";
    EXPECT_EQ(search->_searchKeyword(many).outcome, Outcome::NothingFound);
    EXPECT_FALSE(search->isOpen());

    // The file goes after the object was built, so the search itself meets the missing database.
    std::filesystem::remove(databaseFile);
    EXPECT_EQ(search->_searchKeyword("ventil").outcome, Outcome::NothingFound);
    EXPECT_FALSE(search->isOpen());
}

TEST(ProductSearchWeighting, WeightsByColumn)
{
    struct Case {
        const char* term;
        Value record;
        double weight;
    };
    // A hit counts 1 in text_short and 0.6 in text_long, so bath and mixer in the short text plus
    // two mixers in the long one give 2 + 1.2 = 3.2. Hits do not overlap: "aa" is found twice in
    // "aaaaa", not four times. The eight-digit term counts by its first five digits, once in
    // article and once in text_short; 678 adds nothing. Null and number values add 0, but the
    // record stays in the result.
    const Case cases[] = {
        {"bath mixer", {{"text_short", "Bath mixer"}, {"text_long", "a mixer, another MIXER"}}, 3.2},
        {"aa", {{"article", "aaaaa"}}, 2.0},
        {"mix", {{"text_web", "Mix"}, {"productline_text", "mix mix"}, {"vvs", "mix mix mix"}}, 1.8},
        {"über", {{"text_short", "ÜBER uber"}}, 1.0},
        {"bad", {{"text_short", "BAD Küche bAd"}, {"text_web", "Bad"}}, 2.6},
        {"12345678", {{"article", "12345"}, {"text_short", "12345 678"}}, 2.0},
        {"nichts", {{"text_short", nullptr}, {"article", 5}}, 0.0},
    };
    for (const auto& c : cases) {
        const auto weighted = ProductSearchResult::_weightResults({c.record}, ProductSearchResult::normaliseTerm(c.term));
        ASSERT_EQ(weighted.size(), 1u);
        EXPECT_NEAR(weighted[0]["weight"].get<double>(), c.weight, 1e-9) << c.term;
    }
}

TEST(ProductSearchWeighting, HistoricalLastHeavierFirstCutToHundred)
{
    std::vector<Value> records;
    for (int n = 1; n <= 150; ++n) {
        std::string text;
        for (int k = 0; k < n; ++k) text += "x ";
        // Record n holds the term n times and so weighs n. The 100 heaviest current records run
        // from 149 down to 39: that span has 111 ids, of which the 11 multiples of ten are
        // historical.
        records.push_back({{"id", n}, {"text_short", text}, {"item_historical", n % 10 == 0 ? "yes" : "no"}});
    }
    const auto ranked = ProductSearchResult::_weightResults(records, "x");
    ASSERT_EQ(ranked.size(), 100u);
    // 135 current records, all heavier ones first: the weights 150 down, skipping historical ones.
    std::int64_t previous = 1000;
    for (const auto& record : ranked) {
        EXPECT_EQ(record["item_historical"], "no");
        const auto id = record["id"].get<std::int64_t>();
        EXPECT_LT(id, previous);
        EXPECT_EQ(record["weight"].get<double>(), double(id));
        previous = id;
    }
    EXPECT_EQ(ranked.front()["id"], 149);

    // Historical records go last whatever they weigh, so 9.0 comes after 0.5. Record 3 has no
    // item_historical member and counts as current.
    std::vector<Value> mixed{{{"id", 1}, {"weight", 9.0}, {"item_historical", "yes"}},
                             {{"id", 2}, {"weight", 0.5}, {"item_historical", "no"}},
                             {{"id", 3}, {"weight", 2.0}}};
    std::stable_sort(mixed.begin(), mixed.end(), ProductSearchResult::_sortResults);
    EXPECT_EQ(idsOf(mixed, false), (Ids{3, 2, 1}));
}

struct LineExpectation {
    std::string code;
    std::string name;
    std::size_t count;
    // A path that goes through buildUrl before it is compared; no value means that the line has no
    // picture.
    std::optional<std::string> image;
};

struct FilterCase {
    const char* name;
    double sector;
    double program;
    const char* options;
    Outcome outcome;
    std::vector<LineExpectation> lines;
};

TEST_F(ProductSearchResultTest, FilterSearch)
{
    // Outcome::None covers a choice without products, an option or sector record that cannot be
    // used, and an error from the engine, as with ghost, whose condition names a column the table
    // lacks. Lines are sorted by name without regard to case: by byte value "Wannen" would come
    // before "brausen", but it is expected last.
    const FilterCase cases[] = {
        {"AllOfSector", 1, 3, "null", Outcome::Found,
         {{"L1", "brausen", 6, "img/p1.png"}, {"L2", "sap.A407.L2.name", 5, std::nullopt}}},
        {"CurrentRefusedPictureSkipped", 1, 1, "null", Outcome::Found,
         {{"L1", "brausen", 5, "img/p1.png"}, {"L2", "sap.A407.L2.name", 3, "img/p7-line.png"}}},
        {"OptionAndProgramme", 1, 1, R"({"colour":["chrome"]})", Outcome::Found,
         {{"L1", "brausen", 1, "img/p1.png"}, {"L2", "sap.A407.L2.name", 1, "img/p7-line.png"}}},
        {"SingleLine", 1, 3, R"({"type":["valve"]})", Outcome::Found, {{"L1", "brausen", 2, std::nullopt}}},
        {"NumberKey", 1, 2, R"({"colour":[5]})", Outcome::Found, {{"L2", "sap.A407.L2.name", 1, "img/p6.png"}}},
        {"EmptyMapNoRestrictionSortedIgnoringCase", 3, 3, "null", Outcome::Found,
         {{"L1", "brausen", 6, "img/p1.png"}, {"L2", "sap.A407.L2.name", 5, std::nullopt}, {"L3", "Wannen", 1, std::nullopt}}},
        {"NoProducts", 1, 1, R"({"type":["valve"],"colour":["chrome"]})", Outcome::None, {}},
        {"RefusedMap", 1, 3, R"({"type":["odd"]})", Outcome::None, {}},
        {"EngineRefuses", 1, 3, R"({"extra":["ghost"]})", Outcome::None, {}},
        {"BadJson", 2, 3, "null", Outcome::None, {}},
        {"NoSector", 99, 3, "null", Outcome::None, {}},
    };
    auto search = result();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = search->_searchFilter(c.sector, c.program, Value::parse(c.options));
        EXPECT_EQ(found.outcome, c.outcome);
        // Ends the test if the number of lines differs, because the loop below indexes both lists.
        ASSERT_EQ(found.lines.size(), c.lines.size());
        for (std::size_t n = 0; n < c.lines.size(); ++n) {
            EXPECT_EQ(found.lines[n].code, c.lines[n].code);
            EXPECT_EQ(found.lines[n].name, c.lines[n].name);
            EXPECT_EQ(found.lines[n].count, c.lines[n].count);
            EXPECT_EQ(found.lines[n].image, c.lines[n].image ? std::optional(buildUrl(*c.lines[n].image)) : std::nullopt);
        }
        EXPECT_FALSE(search->isOpen());
    }
}

TEST_F(ProductSearchResultTest, LineList)
{
    auto search = result();
    // An empty Value stands for no options. The records agree with the counts in FilterSearch:
    // five for L2 with programme 3, one for L1 with chrome and programme 1.
    auto line = search->_rangeView(1, 3, Value(), "L2");
    EXPECT_EQ(line.outcome, Outcome::Found);
    EXPECT_EQ(idsOf(line.records), (Ids{5, 6, 7, 10, 11}));
    EXPECT_EQ(line.records.front()["text_short"].is_string(), true);
    line = search->_rangeView(1, 1, Value::parse(R"({"colour":["chrome"]})"), "L1");
    EXPECT_EQ(idsOf(line.records), (Ids{1}));
    EXPECT_EQ(search->_rangeView(3, 3, Value(), "L3").records.size(), 1u);
    // An unknown line, a sector with bad JSON and a refused option share one outcome, so a caller
    // cannot tell them apart by it.
    EXPECT_EQ(search->_rangeView(1, 3, Value(), "L9").outcome, Outcome::None);
    EXPECT_EQ(search->_rangeView(2, 3, Value(), "L1").outcome, Outcome::None);
    EXPECT_EQ(search->_rangeView(1, 3, Value::parse(R"({"type":["odd"]})"), "L1").outcome, Outcome::None);
    EXPECT_FALSE(search->isOpen());
}

TEST_F(ProductSearchResultTest, RequiredTablesMustBePlainNames)
{
    struct Case {
        std::size_t index;
        const char* value;
    };
    for (const auto& c : {Case{1, "products; DROP TABLE matrix"}, Case{1, ""}, Case{2, "matrix`x"}, Case{3, "trans lations"}}) {
        auto params = productsearchtest::standardTables();
        params[c.index].second = c.value;
        auto search = result(params);
        EXPECT_EQ(search->_searchFilter(1, 3, Value()).outcome, Outcome::None) << c.value;
        EXPECT_FALSE(search->isOpen());
    }
    // This new object has run no search, so no connection is open and even a plain SELECT gives no
    // value.
    EXPECT_EQ(result()->_sqlStatement("SELECT 1"), std::nullopt);
}

TEST_F(ProductSearchResultTest, StatusByMarket)
{
    struct Case {
        std::optional<std::string> market;
        Value record;
        Status status;
    };
    // A status needs item_historical "yes". With market "de" a price such as 12.5, as a number or
    // as text, makes the record Discontinued; a price that is 0, empty, unreadable or absent
    // leaves it Historic, as do market "at" and no market.
    const Case cases[] = {
        {"de", {{"item_historical", "yes"}, {"price_a", 0}}, Status::Historic},
        {"de", {{"item_historical", "yes"}, {"price_a", 12.5}}, Status::Discontinued},
        {"de", {{"item_historical", "yes"}, {"price_a", "12.5"}}, Status::Discontinued},
        {"de", {{"item_historical", "yes"}, {"price_a", ""}}, Status::Historic},
        {"de", {{"item_historical", "yes"}, {"price_a", "x"}}, Status::Historic},
        {"de", {{"item_historical", "yes"}}, Status::Historic},
        {"at", {{"item_historical", "yes"}, {"price_a", 12.5}}, Status::Historic},
        {std::nullopt, {{"item_historical", "yes"}, {"price_a", 12.5}}, Status::Historic},
        {"de", {{"item_historical", "no"}, {"price_a", 12.5}}, Status::None},
        {"at", {{"price_a", 0}}, Status::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProductSearchResult::historicCheck(c.record, c.market), c.status) << c.record.dump();
    }
    // Here the market comes from the current build and is read on each call, so the same record
    // changes its status.
    kol->build()->market = "de";
    EXPECT_EQ(ProductSearchResult::_historicCheck(cases[1].record), Status::Discontinued);
    kol->build()->market = "at";
    EXPECT_EQ(ProductSearchResult::_historicCheck(cases[1].record), Status::Historic);
}

TEST_F(ProductSearchResultTest, ImagePathAndHeading)
{
    struct ImageCase {
        Value record;
        std::optional<std::string> image;
    };
    // The columns are tried in the order colour, grey, line drawing. An empty text, "-" and "_"
    // mean no picture and lead to the next column, as does an absolute path. A path that climbs
    // upwards with ".." gives no picture either.
    const ImageCase images[] = {
        {{{"image_color", "a.png"}, {"image_grey", "b.png"}}, "a.png"},
        {{{"image_color", "-"}, {"image_grey", "_"}, {"image_linedrawing", "c.png"}}, "c.png"},
        {{{"image_color", ""}, {"image_grey", "sub/b.png"}}, "sub/b.png"},
        {{{"image_color", "../../etc/passwd"}}, std::nullopt},
        {{{"image_color", "/etc/passwd"}, {"image_grey", "ok.png"}}, "ok.png"},
        {{{"image_color", "-"}, {"image_grey", "_"}, {"image_linedrawing", ""}}, std::nullopt},
        {Value::object(), std::nullopt},
    };
    for (const auto& c : images) {
        EXPECT_EQ(ProductSearchResult::_getProductImage(c.record), c.image ? std::optional(buildUrl(*c.image)) : std::nullopt)
            << c.record.dump();
    }

    struct HeadingCase {
        Value record;
        const char* text;
    };
    // An empty or absent part leaves neither a blank line nor a trailing space. The colour code
    // shares the last line with the article number.
    const HeadingCase headings[] = {
        {{{"productline_text", "Linie"}, {"text_short", "Bad"}, {"article", "10001"}, {"color_code", "100"}},
         "Linie\nBad\n10001 100"},
        {{{"productline_text", ""}, {"text_short", "Bad"}, {"article", "10001"}, {"color_code", ""}}, "Bad\n10001"},
        {{{"productline_text", "Linie"}, {"article", "10001"}}, "Linie\n10001"},
        {{{"article", "10001"}, {"color_code", "200"}}, "10001 200"},
    };
    for (const auto& c : headings) EXPECT_EQ(ProductSearchResult::_getProductTeaserText(c.record), c.text);
}

TEST_F(ProductSearchResultTest, DetailQueries)
{
    auto search = result();
    // The search shares this model, so labels set after its construction still apply to the next
    // call.
    model->translations.emplace();
    model->translations->set("product-detail-tpi", "Datenblatt");
    // Documents matching DOC-A get the label Montage; the others take the translated
    // product-detail-tpi text.
    model->tpiFilter = std::vector<model::tmpl::ModelTemplateProductSearch::TpiLabel>{{{"DOC-A"}, "Montage"}};
    const Value record{{"id", 1}, {"material", "M1"}};
    const auto detail = search->_productDetailView(record, false);
    ASSERT_TRUE(detail);
    EXPECT_FALSE(search->isOpen());
    ASSERT_EQ(detail->documents.size(), 3u);
    // The order counts too: DOC-B comes before DOC-A, so documents are not sorted by file name.
    const std::pair<const char*, const char*> documents[] = {
        {"Datenblatt", "DOC-B.pdf"}, {"Montage", "DOC-A.pdf"}, {"Datenblatt", "DOC-C.pdf"}};
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(detail->documents[n].name, documents[n].first);
        EXPECT_EQ(detail->documents[n].file, documents[n].second);
    }
    ASSERT_TRUE(detail->spareParts);
    std::vector<std::string> parts;
    for (const auto& part : *detail->spareParts) parts.push_back(part["spare_part"].get<std::string>());
    EXPECT_EQ(parts, (std::vector<std::string>{"S-2", "S-3", "S-1", "S-4"}));
    EXPECT_EQ((*detail->spareParts)[0]["replaced"], "-1");
    EXPECT_EQ(detail->configuration, (Value{{"enable-expdrawing-spareparts", true}}));
    EXPECT_EQ(detail->record, record);

    // Without translations a document has no label; a material without rows has none.
    model->translations.reset();
    const auto plain = search->_productDetailView({{"material", "M2"}}, true);
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->documents.size(), 1u);
    EXPECT_EQ(plain->documents[0].name, std::nullopt);
    // Missing spare parts are an absent value, while missing documents, in the next check, are an
    // empty list.
    EXPECT_FALSE(plain->spareParts);
    EXPECT_TRUE(search->_productDetailView({{"material", "none"}}, true)->documents.empty());
}

TEST_F(ProductSearchResultTest, SparePartsParameter)
{
    struct Case {
        const char* name;
        std::optional<std::string> table;
        bool flag;
    };
    // The flag follows the presence of the parameter, not its use: an empty, unknown or malformed
    // table name still gives true. The detail view then has no spare parts but keeps its three
    // documents, so this optional table does not affect the rest.
    for (const auto& c : {Case{"empty", "", true}, Case{"failing", "no_such_table", true}, Case{"notPlain", "spare parts", true},
                          Case{"absent", std::nullopt, false}}) {
        auto params = productsearchtest::standardTables();
        // The last standard entry is the spare parts table; it makes room for the case's own value
        // or for none.
        params.pop_back();
        if (c.table) params.push_back({"table-spare-parts", *c.table});
        auto search = result(params);
        EXPECT_EQ(search->configuration(), (Value{{"enable-expdrawing-spareparts", c.flag}})) << c.name;
        const auto detail = search->_productDetailView({{"material", "M1"}}, false);
        ASSERT_TRUE(detail) << c.name;
        EXPECT_EQ(detail->documents.size(), 3u) << c.name;
        EXPECT_FALSE(detail->spareParts) << c.name;
        EXPECT_FALSE(search->isOpen());
    }
}

} // namespace
