/*
 * Checks how C++ and JSON values travel into SQL parameters and how result rows come back, against
 * a catalogue file that is built anew for each test and opened read-only. Most tests hand SQL and
 * a list of values to query() and read the rows by name or index; one drives a prepared statement
 * by hand through bind, fetch and rebind. Values with no SQL form fail with standard exceptions
 * while the SqlValue is being made, whereas wrong parameter counts and engine errors arrive as
 * SqlError.
 */
#include "SqlFixture.h"

#include "platform/sql/Connection.h"
#include "platform/sql/SqlText.h"

#include <sqlite3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::Value;
using platform::sql::Connection;
using platform::sql::placeholders;
using platform::sql::SqlError;
using platform::sql::SqlValue;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The connection is a member of the derived class, so it is destroyed before the base's temporary
// folder, which holds the file it has open.
class StatementTest : public sqltest::DatabaseTest {
protected:
    void SetUp() override { db.openReadOnly(buildCatalogue()); }
    Connection db;
};

struct BindCase {
    const char* name;
    SqlValue value;
    const char* type;   // typeof() of the bound parameter
    const char* quoted; // quote() of it
};

TEST_F(StatementTest, BindsEachValueByItsType)
{
    // The edge cases are in the numbers. -9007199254740993 is one past 2^53 in size, so a detour
    // through double would change its last digit. 5.0 binds as an integer because it is whole, but
    // 1e19 is also whole and stays real because a signed 64-bit integer ends near 9.22e18. The
    // JSON string "5" stays text although it looks like a number.
    const BindCase cases[] = {
        {"int", SqlValue(5), "integer", "5"},
        {"negative int64", SqlValue(std::int64_t{-9007199254740993}), "integer", "-9007199254740993"},
        {"unsigned", SqlValue(42u), "integer", "42"},
        {"bool", SqlValue(true), "integer", "1"},
        {"whole real", SqlValue(5.0), "integer", "5"},
        {"negative whole real", SqlValue(-3.0), "integer", "-3"},
        {"fraction", SqlValue(12.5), "real", "12.5"},
        {"real past 64 bits", SqlValue(1e19), "real", "1.0e+19"},
        {"text", SqlValue("Größe"), "text", "'Größe'"},
        {"text with quote", SqlValue(std::string("it's")), "text", "'it''s'"},
        {"empty text", SqlValue(""), "text", "''"},
        {"null", SqlValue(), "null", "NULL"},
        {"nullptr", SqlValue(nullptr), "null", "NULL"},
        {"json integer", SqlValue::fromJson(Value::parse("5")), "integer", "5"},
        {"json real", SqlValue::fromJson(Value::parse("0.25")), "real", "0.25"},
        {"json string", SqlValue::fromJson(Value("5")), "text", "'5'"},
        {"json false", SqlValue::fromJson(Value(false)), "integer", "0"},
        {"json null", SqlValue::fromJson(Value()), "null", "NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both uses of ?1 name the same parameter, so one value satisfies the count. SQLite
        // reports the type itself, which shows what was really bound.
        const auto rows = db.query("SELECT typeof(?1) AS type, quote(?1) AS quoted", {c.value});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].text("type"), c.type);
        EXPECT_EQ(rows[0].text("quoted"), c.quoted);
    }
}

TEST_F(StatementTest, WholeNumbersMatchTextColumnsAsIntegers)
{
    // The products table keeps article numbers as text: 5 must compare as "5".
    for (const SqlValue& five : {SqlValue(5), SqlValue(5.0), SqlValue::fromJson(Value::parse("5")), SqlValue("5")}) {
        // The column has TEXT affinity, so SQLite turns a bound integer 5 into '5' before
        // comparing. A value bound as the real 5.0 would become '5.0' and miss row 7.
        const auto rows = db.query("SELECT id FROM products WHERE article = ?", {five});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].at("id").integer(), 7);
    }
}

TEST_F(StatementTest, RefusesValuesWithoutAnSqlForm)
{
    // No statement is involved here: the conversion itself throws. The largest unsigned 64-bit
    // number is refused as out of range, since an SQLite integer is signed.
    EXPECT_THROW(SqlValue::fromJson(Value::array({1, 2})), std::invalid_argument);
    EXPECT_THROW(SqlValue::fromJson(Value::object()), std::invalid_argument);
    EXPECT_THROW(SqlValue(std::numeric_limits<std::uint64_t>::max()), std::out_of_range);
}

TEST_F(StatementTest, ParameterCountMustMatch)
{
    // No value, one too few and one too many. SQLite reads an unbound parameter as NULL, so
    // without the count check the short lists would quietly yield NULL.
    for (const auto& values : {std::vector<SqlValue>{}, std::vector<SqlValue>{1}, std::vector<SqlValue>{1, 2, 3}}) {
        try {
            db.query("SELECT ? + ?", values);
            ADD_FAILURE() << values.size() << " values accepted for 2 parameters";
        } catch (const SqlError& e) {
            EXPECT_EQ(e.code(), SQLITE_RANGE);
            EXPECT_THAT(e.what(), HasSubstr("2 parameters"));
        }
    }
    EXPECT_EQ(db.query("SELECT ? + ?", {2, 3}).at(0).at(0).integer(), 5);
}

TEST_F(StatementTest, RowsByNameAndByIndex)
{
    // Product 1 has a price and product 6 has none, so one query covers a real and a stored NULL.
    // The alias replaces the column name in the result.
    const auto rows = db.query("SELECT id, article, price_a, item_historical AS historical, NULL AS absent "
                               "FROM products WHERE id IN (1, 6) ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    const auto& row = rows[0];
    EXPECT_THAT(row.columns(), ElementsAre("id", "article", "price_a", "historical", "absent"));
    EXPECT_EQ(row.size(), 5u);
    EXPECT_EQ(row.at("id").integer(), 1);
    EXPECT_EQ(row.at(1).text(), "12345");
    EXPECT_EQ(row.at("price_a").number(), 199.5);
    EXPECT_TRUE(row.at("price_a").isReal());
    EXPECT_EQ(row.text("historical"), "no");
    EXPECT_TRUE(row.at("absent").isNull());
    EXPECT_EQ(row.text("absent"), "");
    EXPECT_TRUE(row.has("article"));
    EXPECT_FALSE(row.has("Article")) << "names are compared exactly";
    // The table has this column but the query did not select it. Indexes start at 0, so with five
    // columns 5 is the first one out of range.
    EXPECT_THROW(row.at("color_code"), std::out_of_range);
    EXPECT_THROW(row.at(5), std::out_of_range);
    EXPECT_TRUE(rows[1].at("price_a").isNull());

    // Stored as REAL although written as 210: reads back as a real.
    const auto priced = db.query("SELECT price_a FROM products WHERE id = 2");
    EXPECT_TRUE(priced.at(0).at(0).isReal());
    // The text form of a real keeps its fraction, so 210 comes back as "210.0" and not as "210".
    EXPECT_EQ(priced.at(0).text("price_a"), "210.0");
}

TEST_F(StatementTest, RowAsJsonKeepsTypesAndColumnOrder)
{
    // The column name id appears twice, but a JSON object holds it once, at its first position.
    // Both columns contain 1, so this does not settle which of the two values wins.
    const auto rows = db.query("SELECT id, text_short, price_a, NULL AS gone, id AS id FROM products WHERE id = 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(platform::toJson(rows[0].toJson()),
              R"({"id":1,"text_short":"MÜLLER Brausethermostat","price_a":199.5,"gone":null})");
}

TEST_F(StatementTest, NoRowsIsAnEmptyList)
{
    EXPECT_TRUE(db.query("SELECT * FROM products WHERE id = ?", {1000}).empty());
}

TEST_F(StatementTest, InListBindsOneParameterPerValue)
{
    EXPECT_EQ(placeholders(0), "");
    EXPECT_EQ(placeholders(1), "?");
    EXPECT_EQ(placeholders(3), "?, ?, ?");

    // Duplicates bind twice and still yield the row once; unknown keys yield nothing.
    const std::vector<SqlValue> keys = {"headline", "sap.A407.100.name", "headline", "no.such.key"};
    // The placeholders and the values are both counted from keys, which keeps the two in step.
    // ORDER BY fixes which row is rows[0].
    const auto rows = db.query("SELECT `key`, `value` FROM translations WHERE `key` IN (" +
                                   placeholders(keys.size()) + ") ORDER BY `key`",
                               keys);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text("value"), "Produktsuche");
    EXPECT_EQ(rows[1].text("value"), "Brausethermostate");

    // An empty list is valid SQL and matches nothing.
    EXPECT_TRUE(db.query("SELECT * FROM translations WHERE `key` IN (" + placeholders(0) + ")").empty());
}

TEST_F(StatementTest, InListPastTheParameterLimitIsAnEngineError)
{
    // One more than this connection allows, asked at run time so that the test holds for any
    // configured limit.
    const auto count = static_cast<std::size_t>(db.maxParameters()) + 1;
    std::vector<SqlValue> keys(count, SqlValue("headline"));
    try {
        db.query("SELECT * FROM translations WHERE `key` IN (" + placeholders(count) + ")", keys);
        FAIL() << "no error";
    } catch (const SqlError& e) {
        // The whole message is compared, so the engine's text must arrive without anything added.
        EXPECT_STREQ(e.what(), "too many SQL variables");
    }
    // Exactly at the limit the query works. The keys are all the same, so a single row matches.
    keys.pop_back();
    EXPECT_EQ(db.query("SELECT * FROM translations WHERE `key` IN (" + placeholders(count - 1) + ")", keys).size(),
              1u);
}

TEST_F(StatementTest, LimitAndRowCap)
{
    EXPECT_EQ(db.query("SELECT id FROM products ORDER BY id LIMIT ?", {3}).size(), 3u);
    EXPECT_EQ(db.query("SELECT id FROM products LIMIT 1").size(), 1u);
    // The third argument caps the rows without a LIMIT in the SQL. A cap of 0 gives no rows; it
    // does not mean unlimited.
    const auto capped = db.query("SELECT id FROM products ORDER BY id", {}, 2);
    ASSERT_EQ(capped.size(), 2u);
    EXPECT_EQ(capped[1].at(0).integer(), 2);
    EXPECT_EQ(db.query("SELECT id FROM products", {}, 0).size(), 0u);
}

TEST_F(StatementTest, PreparedStatementRunsAgainWithNewBindings)
{
    auto statement = db.prepare("SELECT `value` FROM translations WHERE `key` = ?");
    EXPECT_EQ(statement.parameterCount(), 1);
    // Parameter positions start at 1, unlike column indexes. The binding survives a fetch, so the
    // second fetch below finds the same row without binding again.
    statement.bind(1, "headline");
    EXPECT_EQ(statement.fetch().at(0).text("value"), "Produktsuche");
    EXPECT_EQ(statement.fetch().size(), 1u) << "a second run starts from the beginning";
    statement.bind(1, "button.search");
    EXPECT_EQ(statement.fetch().at(0).text("value"), "Suchen");
    // Comparing a key with NULL is true for no row, hence the empty result.
    statement.clearBindings();
    EXPECT_TRUE(statement.fetch().empty()) << "a cleared parameter is NULL";
    EXPECT_THROW(statement.bind(2, 1), SqlError);
    // Empty and NULL texts both come out as the empty text.
    const auto rows = db.query("SELECT `value` FROM translations WHERE `key` IN ('empty', 'missing-value')");
    // There is no ORDER BY, and none is needed: both rows are expected to read as the empty text.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text("value"), "");
    EXPECT_EQ(rows[1].text("value"), "");
}

TEST_F(StatementTest, ErrorsWhileSteppingReachTheCaller)
{
    // A runtime error only shows once the statement runs.
    try {
        // The smallest 64-bit integer has no positive counterpart, so abs() overflows. The value
        // is a parameter, so the SQL prepares without complaint and fails only when stepped.
        db.query("SELECT abs(?)", {std::numeric_limits<std::int64_t>::min()});
        FAIL() << "no error";
    } catch (const SqlError& e) {
        EXPECT_STREQ(e.what(), "integer overflow");
    }
}

} // namespace
