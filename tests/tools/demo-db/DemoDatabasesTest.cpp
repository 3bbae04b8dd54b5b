// The demo's product and FAQ databases as the generator writes them from the
// fixtures under demo/, read back read-only as the product search and the
// FAQ read them.
#include "demo-db/DemoFixtures.h"
#include "demo-db/FaqDatabase.h"
#include "demo-db/ProductDatabase.h"
#include "platform/core/Value.h"
#include "platform/file/FileSystem.h"
#include "platform/sql/Connection.h"
#include "support/SameValue.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

using platform::Value;
using platform::sql::Connection;
using platform::sql::SqlValue;

namespace {

// Writes the databases with the demodb generators into temporary folders and questions them with
// SQL over read-only connections. The product tests share one database built at the start of their
// suite, while the generator tests write their own files with chosen sizes and seeds. The
// condition maps in the sector records are first checked for form and then turned into SQL by
// buildWhere, so that they run against the real product rows. Many checks count offenders and
// expect 0, or count examples and expect at least one.
const std::string DEMO = KOL_DEMO_SOURCE_DIR;

// Lets names that are SQL keywords, such as the column order, stand in a query. The name must hold
// no double quote, since none is escaped.
std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

bool isPlainName(const std::string& s)
{
    // isalnum is undefined for negative values, which the bytes of an umlaut have where char is
    // signed; hence the cast.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

bool isDecimal(const std::string& s)
{
    // regex_match takes the whole text: 12 and -0.5 fit, while .5, 5. and 1e3 do not.
    return std::regex_match(s, std::regex(R"(-?[0-9]+(\.[0-9]+)?)"));
}

std::string keyText(const Value& v)
{
    // dump() would put quotes round a string, so only other values go through it: the number 17
    // and the string "17" both give 17.
    return v.is_string() ? v.get<std::string>() : v.dump();
}

std::set<std::string> columnsOf(Connection& db, const std::string& table)
{
    std::set<std::string> columns;
    for (const auto& row : db.query("SELECT name FROM pragma_table_info(?)", {table})) columns.insert(row.text("name"));
    return columns;
}

std::string readBytes(const std::string& path)
{
    auto bytes = platform::file::readBytes(path);
    return bytes ? bytes.value() : std::string();
}

// A condition map as a WHERE text with its parameters: equality values bound,
// range chains over the column ("$1") and decimal numbers.
struct Where {
    std::string sql;
    std::vector<SqlValue> params;
};

// Each key becomes one bracketed clause, joined by AND; its values are alternatives joined by OR.
// With A: [1, 2] and e:B: ["60<$1<80"] the text is ("A" = ? OR "A" = ?) AND (60 < "B" AND "B" <
// 80), with 1 and 2 as parameters. An empty map gives an empty text, which cannot stand after
// WHERE, and an empty value list gives (), so neither may be passed.
Where buildWhere(const Value& map)
{
    Where w;
    for (const auto& [key, values] : map.items()) {
        std::vector<std::string> alternatives;
        // The e: prefix marks a range; the search is held to position 0, so e: further in is part
        // of the name.
        const bool range = key.rfind("e:", 0) == 0;
        const std::string column = quoted(range ? key.substr(2) : key);
        for (const Value& v : values) {
            if (!range) {
                alternatives.push_back(column + " = ?");
                w.params.push_back(SqlValue::fromJson(v));
                continue;
            }
            std::vector<std::string> parts;
            const std::string chain = v.get<std::string>();
            for (std::size_t from = 0;;) {
                // 60<$1<80 splits at 2 and 5 into 60, $1 and 80; the last part has no < after it
                // and ends the loop.
                const std::size_t lt = chain.find('<', from);
                parts.push_back(chain.substr(from, lt == std::string::npos ? std::string::npos : lt - from));
                if (lt == std::string::npos) break;
                from = lt + 1;
            }
            std::string tests;
            // Neighbouring parts give one comparison each, so n parts make n - 1 tests. A chain
            // without < would leave an empty alternative; checkMap below asks for at least two
            // parts.
            for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
                // Numbers go into the SQL text unbound, which is why checkMap holds them to plain
                // decimals.
                auto side = [&](const std::string& p) { return p == "$1" ? column : p; };
                tests += (i ? " AND " : "") + side(parts[i]) + " < " + side(parts[i + 1]);
            }
            alternatives.push_back(tests);
        }
        std::string clause;
        // AND binds tighter than OR in SQL, so a range of several tests needs no brackets of its
        // own here.
        for (std::size_t i = 0; i < alternatives.size(); ++i) clause += (i ? " OR " : "") + alternatives[i];
        w.sql += (w.sql.empty() ? "(" : " AND (") + clause + ")";
    }
    return w;
}

// Writes one product database for the whole suite, since the tests only read it, and gives each
// test its own read-only connection. The connection is a member, so it goes with the test object
// before the suite's teardown removes the folder under it.
class DemoProductDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        productPath = dir->filePath("products.db").toStdString();
        // Empty braces take the generator's default options; the count of 3000 products checked
        // below comes from them.
        demodb::writeProductDatabase(demodb::DemoFixtures::load(DEMO + "/products"), {}, productPath);
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override { db.openReadOnly(productPath); }

    // Every sector record with its row.
    std::vector<std::pair<std::string, Value>> sectors()
    {
        std::vector<std::pair<std::string, Value>> out;
        for (const auto& row : db.query("SELECT ident, data FROM matrix ORDER BY id")) {
            auto json = platform::parseJson(row.text("data"));
            // Does not end the test: a record that fails to parse is reported and left out, and
            // the others are still checked.
            EXPECT_TRUE(json && json->is_object()) << row.text("ident");
            if (json) out.emplace_back(row.text("ident"), *json);
        }
        return out;
    }

    static QTemporaryDir* dir;
    static std::string productPath;
    Connection db;
};

QTemporaryDir* DemoProductDatabaseTest::dir = nullptr;
std::string DemoProductDatabaseTest::productPath;

} // namespace

// The sector records are the largest objects the app parses (hundreds of
// members); they must come out as the library's own parser makes them.
TEST_F(DemoProductDatabaseTest, SectorRecordsParseAsTheLibraryParsesThem)
{
    int records = 0;
    for (const auto& row : db.query("SELECT ident, data FROM matrix ORDER BY id")) {
        SCOPED_TRACE(row.text("ident"));
        const std::string text = row.text("data");
        auto ours = platform::parseJson(text);
        auto reference = testsupport::referenceParse(text);
        ASSERT_TRUE(ours && reference);
        EXPECT_TRUE(testsupport::sameValue(*ours, *reference));
        ++records;
    }
    EXPECT_GT(records, 0);
}

TEST_F(DemoProductDatabaseTest, HasTheTablesAndColumnsTheProductSearchReads)
{
    const std::map<std::string, std::vector<std::string>> tables{
        {demodb::tables::PRODUCTS,
         {"id",
          "A407",
          "article",
          "color_code",
          "color_name",
          "text_short",
          "text_web",
          "text_long",
          "productline_text",
          "vvs",
          "item_historical",
          "material",
          "image_color",
          "image_grey",
          "image_linedrawing",
          "image_dimdrawing",
          "image_expdrawing",
          "pq",
          "price_a",
          "price_app",
          "price_app_suffix"}},
        {demodb::tables::MATRIX, {"id", "ident", "data"}},
        {demodb::tables::TRANSLATIONS, {"key", "value"}},
        {demodb::tables::TPI_RELATION, {"material", "profile_id", "Reihenfolge"}},
        {demodb::tables::SPARE_PARTS,
         {"material", "accessory", "order", "position", "name", "spare_part", "unit", "replaced"}},
    };
    for (const auto& [table, required] : tables) {
        SCOPED_TRACE(table);
        const std::set<std::string> columns = columnsOf(db, table);
        for (const std::string& c : required) EXPECT_TRUE(columns.count(c)) << c;
        EXPECT_GT(db.query("SELECT count(*) AS n FROM " + quoted(table))[0].at("n").integer().value_or(0), 0);
    }
    // Shows that the connection of this fixture cannot change the file the other tests share.
    EXPECT_THROW(db.execute("DELETE FROM translations"), platform::sql::SqlError);
}

TEST_F(DemoProductDatabaseTest, ProductsAreCurrentAndHistoricalWithPricesAndArticleNumbers)
{
    // Takes the first column of the first row. A result that is not an integer becomes -1, which
    // fails both the checks for 0 and those for more than 0.
    const auto one = [&](const std::string& sql) { return db.query(sql)[0].at(0).integer().value_or(-1); };
    EXPECT_EQ(one("SELECT count(*) FROM products"), 3000);
    // GLOB '*[^0-9]*' finds any text with a character that is not a digit, so 1234 falls to the
    // length test and 1234A to the GLOB.
    EXPECT_EQ(one("SELECT count(*) FROM products WHERE length(article) <> 5 OR article GLOB '*[^0-9]*'"), 0);
    EXPECT_EQ(one("SELECT count(*) FROM products WHERE color_code <> '' AND (length(color_code) <> 3 "
                  "OR color_code GLOB '*[^0-9]*')"),
              0);
    EXPECT_GT(one("SELECT count(*) FROM products WHERE color_code = ''"), 0);
    EXPECT_EQ(one("SELECT count(*) FROM products WHERE item_historical NOT IN ('yes', 'no')"), 0);
    // GROUP BY 1, 2 means article and colour code, which together must name one product; an
    // article without colour code may therefore stand once.
    EXPECT_EQ(one("SELECT count(*) FROM (SELECT article, color_code FROM products GROUP BY 1, 2 HAVING count(*) > 1)"),
              0);
    EXPECT_GT(one("SELECT count(*) FROM products WHERE item_historical = 'no' AND price_a > 0"), 0);
    // Historical products still on sale (discontinued) and no longer on sale (historic).
    EXPECT_GT(one("SELECT count(*) FROM products WHERE item_historical = 'yes' AND price_a > 0"), 0);
    EXPECT_GT(one("SELECT count(*) FROM products WHERE item_historical = 'yes' AND price_a = 0"), 0);
    EXPECT_GT(one("SELECT count(DISTINCT A407) FROM products"), 20);
    EXPECT_GT(one("SELECT count(*) FROM products WHERE text_short LIKE '%ü%' OR text_long LIKE '%ß%'"), 0);
    // Every line shows a picture of some kind, and the "no picture" marks occur.
    EXPECT_EQ(one("SELECT count(*) FROM products WHERE image_color IN ('', '-', '_') AND image_grey IN ('', '-', '_') "
                  "AND image_linedrawing IN ('', '-', '_')"),
              0);
    EXPECT_GT(one("SELECT count(*) FROM products WHERE image_color = '-'"), 0);
    EXPECT_GT(one("SELECT count(*) FROM products WHERE image_grey = '_'"), 0);
    // An empty image_color is not exempt, so it counts as an offender here: the field holds a mark
    // or a path under the product's own A407, such as products/X/ for line X.
    EXPECT_EQ(one("SELECT count(*) FROM products WHERE image_color NOT IN ('-', '_') AND image_color NOT LIKE "
                  "'products/' || A407 || '/%'"),
              0);
}

TEST_F(DemoProductDatabaseTest, TpiRelationsAndSparePartsBelongToTheProducts)
{
    const auto one = [&](const std::string& sql) { return db.query(sql)[0].at(0).integer().value_or(-1); };
    EXPECT_EQ(one("SELECT count(*) FROM products WHERE material NOT IN (SELECT material FROM tpi_relation)"), 0);
    EXPECT_EQ(one("SELECT count(*) FROM tpi_relation WHERE material NOT IN (SELECT material FROM products)"), 0);
    // A few materials name one document twice (the detail lists it once).
    const auto repeated = one("SELECT count(*) FROM (SELECT material FROM tpi_relation GROUP BY material, profile_id "
                              "HAVING count(*) > 1)");
    EXPECT_GT(repeated, 0);
    EXPECT_LT(repeated, one("SELECT count(*) FROM products") / 10);
    EXPECT_EQ(one("SELECT count(*) FROM tpi_relation WHERE profile_id GLOB '*[^0-9]*'"), 0);

    // Spare parts exactly for the products with an exploded drawing.
    EXPECT_EQ(one("SELECT count(*) FROM products WHERE image_expdrawing <> '' AND material NOT IN "
                  "(SELECT material FROM spare_parts)"),
              0);
    EXPECT_EQ(one("SELECT count(*) FROM spare_parts WHERE material NOT IN "
                  "(SELECT material FROM products WHERE image_expdrawing <> '')"),
              0);
    EXPECT_GT(one("SELECT count(*) FROM spare_parts WHERE accessory = 'L'"), 0);
    EXPECT_GT(one("SELECT count(*) FROM spare_parts WHERE accessory = 'Z'"), 0);
    EXPECT_GT(one("SELECT count(*) FROM spare_parts WHERE replaced = '-1'"), 0);
}

// Every sector record parses; its groups, layers, checkboxes and items are
// well formed, every condition names a real column and matches products of
// the item's statuses, and relations name items of other layers.
TEST_F(DemoProductDatabaseTest, EverySectorRecordFiltersOverRealColumns)
{
    const std::set<std::string> columns = columnsOf(db, demodb::tables::PRODUCTS);
    std::set<std::string> kinds;
    // Set when a form occurs anywhere in the records. They are checked at the end, so the demo
    // data keeps an example of each form and the checks for it do not run on nothing.
    bool groupWithoutIdent = false, showerDiameter = false, numericRelation = false, rangeCondition = false;

    // ASSERT inside a lambda leaves only the lambda, which therefore must return nothing; the test
    // goes on with the next map.
    auto checkMap = [&](const Value& map, const std::string& where) {
        ASSERT_TRUE(map.is_object()) << where;
        for (const auto& [key, values] : map.items()) {
            const bool range = key.rfind("e:", 0) == 0;
            const std::string column = range ? key.substr(2) : key;
            // SQLite may read a double-quoted name that matches no column as a text literal. A
            // misspelt column could then pass through the count query without an error, so it is
            // caught here.
            EXPECT_TRUE(isPlainName(column) && columns.count(column)) << where << ": " << key;
            ASSERT_TRUE(values.is_array() && !values.empty()) << where << ": " << key;
            for (const Value& v : values) {
                if (!range) continue;
                rangeCondition = true;
                ASSERT_TRUE(v.is_string()) << where;
                const std::string chain = v.get<std::string>();
                std::size_t parts = 1;
                std::size_t from = 0;
                // Counts one part more than there are < signs: 60<$1<80 gives 3, and a lone 60
                // gives 1 and fails the check for two. The loop checks the parts before a <, the
                // line after it the last one.
                for (std::size_t lt; (lt = chain.find('<', from)) != std::string::npos; from = lt + 1, ++parts)
                    EXPECT_TRUE(chain.substr(from, lt - from) == "$1" || isDecimal(chain.substr(from, lt - from)))
                        << chain;
                EXPECT_TRUE(chain.substr(from) == "$1" || isDecimal(chain.substr(from))) << chain;
                EXPECT_GE(parts, 2u) << chain;
            }
        }
    };
    auto count = [&](const Value& sectorSap, const Value& itemSap, const char* extra) {
        Value merged = sectorSap;
        // An item's condition replaces the sector's under the same key: sector A: [1] with item A:
        // [2] looks for 2 only. Joined by AND, the two would match nothing.
        for (const auto& [k, v] : itemSap.items()) merged[k] = v;
        const Where w = buildWhere(merged);
        // extra comes after bracketed clauses, so its AND applies to the whole condition and not
        // only to the last alternative.
        return db.query("SELECT count(*) FROM products WHERE " + w.sql + extra, w.params)[0].at(0).integer().value_or(
            0);
    };

    for (const auto& [ident, record] : sectors()) {
        SCOPED_TRACE(ident);
        EXPECT_EQ(platform::member(record, "ident"), ident);
        const Value& sap = platform::member(record, "sap");
        checkMap(sap, "sector");
        // Item keys: unique in the sector, with the layer that holds them.
        std::map<std::string, std::string> layerOf;
        // The pointers lead into record, which the range of the outer loop keeps alive until the
        // items have been checked.
        std::vector<std::pair<std::string, const Value*>> items;
        for (const auto& [groupKey, group] : platform::member(record, "children").items()) {
            EXPECT_EQ(group.at("type"), "group");
            if (!group.contains("ident")) groupWithoutIdent = true;
            for (const auto& [childKey, child] : platform::member(group, "children").items()) {
                const std::string type = child.at("type").get<std::string>();
                kinds.insert(type);
                ASSERT_TRUE(type == "layer" || type == "checkbox") << childKey;
                if (type == "checkbox") continue;
                if (child.at("ident") == "showerdiameter") showerDiameter = true;
                for (const auto& [itemKey, item] : platform::member(child, "children").items()) {
                    // emplace leaves an existing key alone and reports false, so a key used twice
                    // fails even when its layers sit in different groups.
                    EXPECT_TRUE(layerOf.emplace(itemKey, childKey).second) << "item key twice: " << itemKey;
                    items.emplace_back(itemKey, &item);
                }
            }
        }
        ASSERT_FALSE(items.empty());
        for (const auto& [key, item] : items) {
            SCOPED_TRACE(key);
            const Value& itemSap = platform::member(*item, "sap");
            checkMap(itemSap, key);
            const int status = platform::member(*item, "status").get<int>();
            ASSERT_TRUE(status >= 1 && status <= 3);
            const auto current = count(sap, itemSap, " AND item_historical = 'no'");
            const auto historical = count(sap, itemSap, " AND item_historical = 'yes'");
            // Status 1 means matches among current products only, 2 among historical only, 3 among
            // both. Both lines test for equality, so a match on the wrong side fails as much as a
            // missing one.
            EXPECT_EQ(current > 0, status != 2);
            EXPECT_EQ(historical > 0, status != 1);
            for (const auto& [programme, related] : platform::member(*item, "relation").items()) {
                EXPECT_TRUE(programme == "1" || programme == "2");
                for (const Value& r : related) {
                    if (r.is_number()) numericRelation = true;
                    const auto layer = layerOf.find(keyText(r));
                    // Must be fatal, as the iterator is dereferenced on the next line. A relation
                    // to an item of another sector fails too, since layerOf is filled per sector.
                    ASSERT_NE(layer, layerOf.end()) << keyText(r);
                    EXPECT_NE(layer->second, layerOf.at(key));
                }
            }
        }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"layer", "checkbox"}));
    EXPECT_TRUE(groupWithoutIdent);
    EXPECT_TRUE(showerDiameter);
    EXPECT_TRUE(numericRelation);
    EXPECT_TRUE(rangeCondition);
}

// The keys the filter panel and the result side ask the translations table
// for, made by their rules from the records and the product lines.
TEST_F(DemoProductDatabaseTest, HoldsEveryTextThePanelAndTheResultsLookUp)
{
    std::vector<std::string> keys{
        "product-matrix.sidebar.areas.name",
        "product-matrix.sidebar.product-area.name",
        "product-matrix.sidebar.product-area.actual-products.name",
        "product-matrix.sidebar.product-area.suspended-products.name",
        "product-matrix.sidebar.product-area.all-products.name",
    };
    for (const auto& row : db.query("SELECT DISTINCT A407 FROM products"))
        keys.push_back("sap.A407." + row.text("A407") + ".name");
    for (const auto& [ident, record] : sectors()) {
        keys.push_back("product-matrix.sidebar." + ident + ".name");
        const std::string P = "product-matrix.sidebar." + record.at("ident").get<std::string>() + ".";
        for (const auto& [groupKey, group] : record.at("children").items()) {
            const std::string gi = group.contains("ident") ? group.at("ident").get<std::string>() : "";
            // Group ident g, layer l and item i in sector s give
            // product-matrix.sidebar.s.g.l.i.name. A group without ident drops out of the path,
            // leaving product-matrix.sidebar.s.l.i.name, and takes its own heading from the common
            // filter key.
            const std::string G = gi.empty() ? "" : gi + ".";
            keys.push_back(gi.empty() ? "product-matrix.sidebar.filter.name" : P + G + "name");
            for (const auto& [childKey, child] : group.at("children").items()) {
                const std::string li = child.at("ident").get<std::string>();
                keys.push_back(P + G + li + ".name");
                for (const auto& [itemKey, item] : platform::member(child, "children").items()) {
                    if (item.contains("ident")) {
                        keys.push_back(P + G + li + "." + item.at("ident").get<std::string>() + ".name");
                        continue;
                    }
                    bool byCode = false;
                    // The first code found decides, in this order, and the item key then serves as
                    // the value: an item keyed 12 with both A407 and C511 asks for
                    // sap.A407.12.name.
                    for (const char* code : {"A407", "A426", "C511"}) {
                        if (item.at("sap").contains(code)) {
                            keys.push_back(std::string("sap.") + code + "." + itemKey + ".name");
                            byCode = true;
                            break;
                        }
                    }
                    if (!byCode) {
                        // No translation key can be formed here, so the record has to bring the
                        // name itself.
                        EXPECT_TRUE(platform::member(item, "name").is_string()) << itemKey;
                    }
                }
            }
        }
    }
    auto text = db.prepare("SELECT value FROM translations WHERE key = ?");
    for (const std::string& key : keys) {
        text.bindAll({key});
        const auto rows = text.fetch();
        // Catches a missing key and a doubled one, and guards the access to rows[0].
        ASSERT_EQ(rows.size(), 1u) << key;
        EXPECT_FALSE(rows[0].text("value").empty()) << key;
    }
}

// Product lines grow with the range (about one per LINE_SIZE products, none
// of them huge), never beyond MAX_LINES; each rare sentence stands in one
// product alone, whatever the size.
TEST(DemoDatabaseGenerator, LinesGrowWithTheRangeAndRareWordsStayRare)
{
    QTemporaryDir dir;
    const auto fixtures = demodb::DemoFixtures::load(DEMO + "/products");
    using Options = demodb::ProductDatabaseOptions;
    const struct {
        std::size_t products;
        std::int64_t fewestLines;
    } cases[] = {{400, 50}, {Options{}.products, 100}, {8000, 8000 / Options::LINE_SIZE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.products);
        const std::string path = dir.filePath(QString::number(c.products) + ".db").toStdString();
        // Braces hold the number of products and the seed; the seed is fixed so that a failure can
        // be repeated.
        demodb::writeProductDatabase(fixtures, {c.products, 7}, path);
        Connection db;
        db.openReadOnly(path);
        auto one = [&](const std::string& sql) { return db.query(sql)[0].at(0).integer().value_or(-1); };
        const std::int64_t lines = one("SELECT count(DISTINCT A407) FROM products");
        EXPECT_GE(lines, c.fewestLines);
        EXPECT_LE(lines, static_cast<std::int64_t>(Options::MAX_LINES));
        // No line holds more than a few times its share.
        EXPECT_LE(one("SELECT max(n) FROM (SELECT count(*) AS n FROM products GROUP BY A407)"),
                  std::max<std::int64_t>(40, 4 * static_cast<std::int64_t>(c.products) / lines));
        // Every line has its name text, with the model for the further lines.
        EXPECT_EQ(one("SELECT count(DISTINCT A407) FROM products WHERE 'sap.A407.' || A407 || '.name' NOT IN "
                      "(SELECT key FROM translations)"),
                  0);
        // The texts go into the SQL as they stand, so they may hold no apostrophe, and no % or _,
        // which LIKE takes as wildcards.
        for (const std::string& rare : fixtures.rareTexts) {
            EXPECT_EQ(one("SELECT count(*) FROM products WHERE text_long LIKE '%" + rare + "%'"), 1) << rare;
        }
    }
}

TEST(DemoDatabaseGenerator, GivesTheSameBytesForOneSeed)
{
    QTemporaryDir dir;
    const auto fixtures = demodb::DemoFixtures::load(DEMO + "/products");
    const auto path = [&](const char* name) { return dir.filePath(name).toStdString(); };
    demodb::writeProductDatabase(fixtures, {400, 7}, path("a.db"));
    demodb::writeProductDatabase(fixtures, {400, 7}, path("b.db"));
    // Differs from a.db in the seed alone, so the comparison below shows that the seed has an
    // effect.
    demodb::writeProductDatabase(fixtures, {400, 8}, path("c.db"));
    EXPECT_EQ(readBytes(path("a.db")), readBytes(path("b.db")));
    EXPECT_NE(readBytes(path("a.db")), readBytes(path("c.db")));
    // Written again over an existing file, with nothing left beside it.
    demodb::writeProductDatabase(fixtures, {400, 7}, path("c.db"));
    EXPECT_EQ(readBytes(path("a.db")), readBytes(path("c.db")));
    EXPECT_FALSE(platform::file::exists(path("c.db") + ".part"));

    Connection db;
    db.openReadOnly(path("a.db"));
    EXPECT_EQ(db.query("SELECT count(*) FROM products")[0].at(0).integer(), 400);

    const Value faq = demodb::readFaqFixture(DEMO + "/faq/faq.json");
    demodb::writeFaqDatabase(faq, path("f1.db"));
    demodb::writeFaqDatabase(faq, path("f2.db"));
    EXPECT_EQ(readBytes(path("f1.db")), readBytes(path("f2.db")));
}

TEST(DemoDatabaseGenerator, RefusesWhatItCannotMake)
{
    QTemporaryDir dir;
    const auto fixtures = demodb::DemoFixtures::load(DEMO + "/products");
    const std::string out = dir.filePath("x.db").toStdString();
    // Zero and one more than the maximum are the values just outside the allowed range.
    EXPECT_THROW(demodb::writeProductDatabase(fixtures, {0, 1}, out), std::invalid_argument);
    EXPECT_THROW(demodb::writeProductDatabase(fixtures, {demodb::ProductDatabaseOptions::MAX_PRODUCTS + 1, 1}, out),
                 std::invalid_argument);
    EXPECT_FALSE(platform::file::exists(out));

    // Each text is well-formed JSON and breaks a single rule, so the refusal must come from the
    // writer and not from parseJson. In the second the repeated id sits in a child, so ids have to
    // be unique over the whole tree.
    const struct {
        const char* name;
        const char* json;
    } faqs[] = {
        {"an entry in an unknown category",
         R"({"categories": [{"id": 1, "name": "A"}], "entries": [{"id": 1, "categories": [2], "question": "Q", "answer": "A"}]})"},
        {"a category twice",
         R"({"categories": [{"id": 1, "name": "A", "children": [{"id": 1, "name": "B"}]}], "entries": []})"},
        {"an entry without answer",
         R"({"categories": [{"id": 1, "name": "A"}], "entries": [{"id": 1, "categories": [1], "question": "Q"}]})"},
    };
    for (const auto& f : faqs) {
        SCOPED_TRACE(f.name);
        EXPECT_THROW(demodb::writeFaqDatabase(*platform::parseJson(f.json), out), std::invalid_argument);
        EXPECT_FALSE(platform::file::exists(out));
    }
}

TEST(DemoFixtureLists, NameTheFileAndLineThatDoNotFit)
{
    QTemporaryDir dir;
    const std::string products = dir.filePath("products").toStdString();
    ASSERT_TRUE(platform::file::makeDirectories(products).ok());
    // Copies the lists so that one at a time can be spoilt without touching the demo's own files.
    for (const char* name : {"series.txt", "types.txt", "colours.txt", "sectors.txt", "spare-parts.txt",
                             "materials.txt", "features.txt", "models.txt", "rare-texts.txt", "texts-global.txt",
                             "texts-sector.txt"}) {
        ASSERT_TRUE(platform::file::writeText(products + "/" + name, readBytes(DEMO + "/products/" + name)).ok());
    }
    // The untouched copy has to load, or the failures below could come from an incomplete copy.
    ASSERT_NO_THROW(demodb::DemoFixtures::load(products));

    ASSERT_TRUE(
        platform::file::writeText(products + "/colours.txt", "# code | name | finish | finish name\n000|Chrom|CH\n")
            .ok());
    try {
        demodb::DemoFixtures::load(products);
        // Reached only if load() throws nothing. The try block is used because the message is
        // checked, and not just the type.
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("colours.txt:2"), std::string::npos) << e.what();
    }
    // Puts the good list back, so that the next refusal can only come from types.txt.
    ASSERT_TRUE(platform::file::writeText(products + "/colours.txt", readBytes(DEMO + "/products/colours.txt")).ok());
    ASSERT_TRUE(platform::file::writeText(products + "/types.txt", "WT|Waschtisch|garden|100\n").ok());
    EXPECT_THROW(demodb::DemoFixtures::load(products), std::runtime_error);
}

TEST(DemoFaqDatabase, HasCategoriesEntriesAndAnswersInTheHtmlSubset)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("faq.db").toStdString();
    demodb::writeFaqDatabase(demodb::readFaqFixture(DEMO + "/faq/faq.json"), path);
    Connection db;
    db.openReadOnly(path);

    const std::map<std::string, std::set<std::string>> tables{
        {"faq_categories", {"id", "id_parent", "name", "children", "order"}},
        {"faq_category_items", {"id_item", "id_category", "order"}},
        {"faq_items", {"id", "question", "answer"}},
    };
    for (const auto& [table, required] : tables) {
        const std::set<std::string> columns = columnsOf(db, table);
        for (const std::string& c : required) EXPECT_TRUE(columns.count(c)) << table << "." << c;
    }

    const auto one = [&](const std::string& sql) { return db.query(sql)[0].at(0).integer().value_or(-1); };
    // Top-level categories with and without subcategories; "children" says which.
    EXPECT_GT(one("SELECT count(*) FROM faq_categories c WHERE id_parent IS NULL AND children = 1"), 0);
    EXPECT_GT(one("SELECT count(*) FROM faq_categories c WHERE id_parent IS NULL AND children = 0"), 0);
    // Both sides are 0 or 1, so <> counts a flag set without subcategories as well as
    // subcategories without the flag.
    EXPECT_EQ(one("SELECT count(*) FROM faq_categories c WHERE (children = 1) <> "
                  "EXISTS (SELECT 1 FROM faq_categories s WHERE s.id_parent = c.id)"),
              0);
    EXPECT_EQ(one("SELECT count(*) FROM faq_categories WHERE id_parent IS NOT NULL AND id_parent NOT IN "
                  "(SELECT id FROM faq_categories)"),
              0);
    // Entries in several categories; every link names an entry and a category.
    EXPECT_GT(one("SELECT count(*) FROM (SELECT id_item FROM faq_category_items GROUP BY id_item HAVING count(*) > 1)"),
              0);
    EXPECT_EQ(one("SELECT count(*) FROM faq_category_items WHERE id_item NOT IN (SELECT id FROM faq_items) "
                  "OR id_category NOT IN (SELECT id FROM faq_categories)"),
              0);
    EXPECT_EQ(one("SELECT count(*) FROM faq_items WHERE id NOT IN (SELECT id_item FROM faq_category_items)"), 0);

    // Questions and answers are shown as plain text: neither holds markup
    // or entities, and answers keep their paragraphs as line breaks.
    bool paragraphs = false;
    for (const auto& row : db.query("SELECT answer, question FROM faq_items")) {
        for (const std::string text : {row.text("answer"), row.text("question")}) {
            // Any < counts as markup, even a bare one in a sentence; &amp; is the one entity
            // looked for.
            EXPECT_EQ(text.find('<'), std::string::npos) << text;
            EXPECT_EQ(text.find("&amp;"), std::string::npos) << text;
        }
        paragraphs = paragraphs || row.text("answer").find("\n\n") != std::string::npos;
    }
    EXPECT_TRUE(paragraphs);
}
