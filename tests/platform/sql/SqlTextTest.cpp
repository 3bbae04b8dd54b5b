#include "SqlFixture.h"

#include "platform/sql/Connection.h"
#include "platform/sql/SqlText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using platform::sql::Connection;
using platform::sql::isPlainName;
using platform::sql::quoteIdentifier;
using platform::sql::SqlError;
using ::testing::HasSubstr;

namespace {

class IdentifierTest : public sqltest::DatabaseTest {};

TEST_F(IdentifierTest, PlainNames)
{
    for (const char* name : {"products", "table_matrix", "T2", "_", "A407"}) EXPECT_TRUE(isPlainName(name)) << name;
    for (const char* name : {"", "a b", "a-b", "a.b", "a`b", "a\"b", "a;", "größe", "x--", "a\tb"})
        EXPECT_FALSE(isPlainName(name)) << name;
}

TEST_F(IdentifierTest, QuotedNameNamesThatTableAndNothingElse)
{
    EXPECT_EQ(quoteIdentifier("products"), "`products`");
    EXPECT_EQ(quoteIdentifier("odd`name"), "`odd``name`");
    EXPECT_EQ(quoteIdentifier(""), "``");

    Connection db;
    db.openReadOnly(buildCatalogue());
    const auto rows = db.query("SELECT label FROM " + quoteIdentifier("odd`name"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("label"), "backquoted");
    EXPECT_EQ(db.query("SELECT count(*) FROM " + quoteIdentifier("products")).at(0).at(0).integer(), 8);

    // A name that tries to end the quote only names a table that does not exist.
    try {
        db.query("SELECT * FROM " + quoteIdentifier("products` WHERE 1 --"));
        FAIL() << "no error";
    } catch (const SqlError& e) {
        EXPECT_THAT(e.what(), HasSubstr("no such table: products` WHERE 1 --"));
    }
    // A quoted column name that matches no column is an error, never a text value.
    EXPECT_THROW(db.query("SELECT " + quoteIdentifier("nope") + " FROM products"), SqlError);
}

} // namespace
