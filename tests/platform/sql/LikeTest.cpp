#include "SqlFixture.h"

#include "platform/sql/Connection.h"
#include "platform/sql/SqlText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

using platform::sql::Connection;
using platform::sql::escapeLike;
using platform::sql::SqlError;
using platform::sql::SqlValue;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

class LikeTest : public sqltest::DatabaseTest {
protected:
    void SetUp() override { db.openReadOnly(buildCatalogue()); }

    // Ids of the products whose short text contains `word` literally.
    std::vector<std::int64_t> containing(const std::string& word, Connection& connection)
    {
        std::vector<std::int64_t> ids;
        for (const auto& row : connection.query(
                 "SELECT id FROM products WHERE text_short LIKE ? ESCAPE '\\' ORDER BY id", {"%" + escapeLike(word) + "%"}))
            ids.push_back(*row.at("id").integer());
        return ids;
    }
    std::vector<std::int64_t> containing(const std::string& word) { return containing(word, db); }

    // `text LIKE pattern`: 1, 0 or none for NULL.
    std::optional<std::int64_t> like(const SqlValue& text, const SqlValue& pattern)
    {
        return db.query("SELECT ? LIKE ?", {text, pattern}).at(0).at(0).integer();
    }
    std::optional<std::int64_t> like(const SqlValue& text, const SqlValue& pattern, const SqlValue& escape)
    {
        return db.query("SELECT ? LIKE ? ESCAPE ?", {text, pattern, escape}).at(0).at(0).integer();
    }

    Connection db;
};

TEST_F(LikeTest, EscapesWildcardsAndTheEscapeCharacter)
{
    EXPECT_EQ(escapeLike("50%"), "50\\%");
    EXPECT_EQ(escapeLike("a_b"), "a\\_b");
    EXPECT_EQ(escapeLike("C:\\Temp"), "C:\\\\Temp");
    EXPECT_EQ(escapeLike("plain Größe"), "plain Größe");
    EXPECT_EQ(escapeLike("100%!", '!'), "100!%!!");
    EXPECT_THROW(escapeLike("x", '\0'), std::invalid_argument);
    EXPECT_THROW(escapeLike("x", static_cast<char>(0xC3)), std::invalid_argument);
}

TEST_F(LikeTest, SearchWordsMatchLiterally)
{
    const struct {
        const char* word;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {"50%", {3}},           // not "5 Liter"
        {"%", {3}},             // only the text holding a percent sign
        {"a_b", {5}},           // not "axb"
        {"_", {5}},             // only the text holding an underscore
        {"C:\\Temp", {7}},      // the backslash itself
        {"\\", {7}},
        {"thermostat", {1, 2}}, // ASCII letters in any case
        {"", {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_THAT(containing(c.word), ElementsAreArray(c.ids));
    }
}

TEST_F(LikeTest, FoldsCaseForAllOfUnicode)
{
    const struct {
        const char* word;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {"müller", {1}},    // stored "MÜLLER"
        {"MÜLLER", {1}},
        {"öko", {3, 4}},    // "ÖKO" and "Öko"
        {"GRÖSSE", {}},     // one-to-one folding: "ß" is not "SS"
        {"GRÖßE", {2}},
        {"straße", {8}},    // stored with the capital "ẞ"
        {"wasser", {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_THAT(containing(c.word), ElementsAreArray(c.ids));
    }
}

TEST_F(LikeTest, PatternRules)
{
    const struct {
        const char* text;
        const char* pattern;
        std::int64_t result;
    } cases[] = {
        {"Müller", "M_ller", 1},     // "_" is one character, not one byte
        {"Müller", "M__ller", 0},
        {"😀x", "_X", 1},            // also outside the 16-bit range
        {"Äpfel", "ä%", 1},
        {"Äpfel", "%EL", 1},
        {"Äpfel", "%p%f%", 1},
        {"Äpfel", "%x%", 0},
        {"abcabd", "%ab_", 1},       // the "%" backtracks
        {"abcab", "%abd", 0},
        {"", "%", 1},
        {"", "_", 0},
        {"Σ", "ς", 1},               // final and capital sigma fold alike
        {"İ", "i", 0},               // no language-specific folding
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
        EXPECT_EQ(like(c.text, c.pattern), c.result);
    }
    EXPECT_EQ(like(12345, "123%"), 1) << "numbers are compared as their text";
}

TEST_F(LikeTest, EscapeClause)
{
    const struct {
        const char* text;
        const char* pattern;
        const char* escape;
        std::int64_t result;
    } cases[] = {
        {"50%", "50!%", "!", 1},
        {"500", "50!%", "!", 0},
        {"a!b", "a!!b", "!", 1},
        {"ÜX", "üx", "x", 0},     // "x" is the escape here, so the pattern ends in a lone escape
        {"Ü%", "üx%", "x", 1},    // a letter as escape character is not folded away
        {"abc", "abc!", "!", 0},  // an escape at the end matches nothing
        {"a%", "aß%", "ß", 1},    // a non-ASCII escape character
        {"a_", "a%_", "%", 1},    // an escape that is also a wildcard is only the escape
        {"ab", "a%_", "%", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern + " ESCAPE " + c.escape);
        EXPECT_EQ(like(c.text, c.pattern, c.escape), c.result);
    }
}

TEST_F(LikeTest, NullsAndBadEscapes)
{
    EXPECT_EQ(like(SqlValue(), "%"), std::nullopt);
    EXPECT_EQ(like("x", SqlValue()), std::nullopt);
    EXPECT_EQ(like("x", "x", SqlValue()), std::nullopt);
    for (const char* escape : {"", "ab", "üx"}) {
        SCOPED_TRACE(escape);
        try {
            like("x", "x", escape);
            ADD_FAILURE() << "accepted";
        } catch (const SqlError& e) {
            EXPECT_THAT(e.what(), HasSubstr("ESCAPE expression must be a single character"));
        }
    }
}

TEST_F(LikeTest, EveryConnectionHasTheUnicodeLike)
{
    Connection second;
    second.openReadOnly(db.path());
    EXPECT_THAT(containing("ÖKO", second), ElementsAreArray({3, 4}));
    EXPECT_THAT(containing("öko", db), ElementsAreArray({3, 4}));

    // A connection that builds a file has it too.
    Connection writer;
    writer.openReadWrite(dir.filePath("w.sqlite").toStdString());
    EXPECT_EQ(writer.query("SELECT 'ÜBER' LIKE 'über%'").at(0).at(0).integer(), 1);
}

TEST_F(LikeTest, SamePatternOverManyRows)
{
    // The pattern is prepared once per statement and reused row by row; a
    // changing escape argument must not reuse a pattern built for another.
    const auto rows = db.query("SELECT id, '50%' LIKE '50' || e || '%' ESCAPE e AS hit FROM "
                               "(SELECT 1 AS id, '!' AS e UNION ALL SELECT 2, '#' UNION ALL SELECT 3, '!') ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) EXPECT_EQ(row.at("hit").integer(), 1) << *row.at("id").integer();
    const auto many = db.query("SELECT count(*) FROM products, products AS p2 WHERE p2.text_short LIKE ?", {"%ö%"});
    EXPECT_EQ(many.at(0).at(0).integer(), 8 * 3);
}

} // namespace
