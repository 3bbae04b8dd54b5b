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

TEST_F(LikeTest, CatalogueLanguages)
{
    const struct {
        const char* text;
        const char* pattern;
        std::int64_t result;
    } cases[] = {
        // German
        {"STRAẞE", "straße", 1},
        {"Straße", "STRAẞE", 1},
        {"Straße", "strasse", 0},    // no "ß" to "ss"
        {"STRASSE", "%ß%", 0},
        {"ß", "_", 1},
        {"Äpfel und Öfen", "%äPFEL%öfen", 1},
        {"Äpfel", "apfel", 0},       // no accents stripped
        {"Größe XL", "%GRÖßE x_", 1},
        {"Größe XL", "%grösse%", 0},
        // French, Spanish, Italian, Dutch
        {"ÉCOLE ÎLE ÇA", "école île ça", 1},
        {"école", "ECOLE", 0},
        {"AÑO", "año", 1},
        {"PERCHÉ", "%ché", 1},
        {"IJSSEL", "ijssel", 1},
        // Polish, Czech, Hungarian
        {"ŁÓDŹ", "łódź", 1},
        {"łódź", "lodz", 0},
        {"ŘÍČNÍ ŽÁBA", "%čn_ ž%", 1},
        {"ŐSZI SZŰRŐ", "ősz% szűrő", 1},
        {"Ő", "ö", 0},
        // Turkish: no language-specific folding, so "İ" and "ı" stay apart
        {"İSTANBUL", "i%", 0},
        {"İSTANBUL", "İstanbul", 1},
        {"ılık", "ILIK", 0},
        {"I", "i", 1},
        // Greek: capital, small and final sigma fold alike
        {"ΣΟΦΟΣ", "σοφος", 1},
        {"σοφοσ", "ΣΟΦΟΣ", 1},
        {"ΆΝΟΙΞΗ", "άνοιξη", 1},
        {"Ωμέγα", "%ΜΈΓΑ", 1},
        // Russian
        {"ЁЛКА МОСКВА", "%ёлка москва%", 1},
        {"Смеситель", "СМЕСИТЕЛЬ", 1},
        // Code points outside two-byte UTF-8 that fold into it or into ASCII
        {"300 K", "%300 k", 1},      // KELVIN SIGN
        {"Ohm Ω", "%ω", 1},          // OHM SIGN
        {"ſtraße", "STRASSE", 0},
        {"ſtraße", "Straße", 1},     // long s
        {"Ⱥ", "ⱥ", 1},               // folds out of two-byte UTF-8
        // Mixed ASCII and other scripts, the literal after "%" far into the text
        {"Thermostat 1/2\" € 129,00 – Смеситель ΣΟΦΟΣ", "%€ 129%смеситель%ς", 1},
        {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxKELVIN", "%kelvin", 1},
        {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxK", "%k", 1},
        {"ääääääääääääääääääääääääääääääääääääääää", "%äää_", 1},
        {"жжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжa", "%A", 1},
        {"жжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжa", "%Ж", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
        EXPECT_EQ(like(c.text, c.pattern), c.result);
    }
}

TEST_F(LikeTest, TextThatIsNotWellFormedUtf8)
{
    // Read as QString::fromUtf8 reads it: every byte that does not begin a
    // complete, shortest sequence is one U+FFFD character.
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::string text;
        std::string pattern;
        std::int64_t result;
    } cases[] = {
        {"M\xFCller", "M_ller", 1},              // a Latin-1 "ü"
        {"M\xFCller", "m%LLER", 1},
        {"M\xFCller", "%ü%", 0},
        {"M\xFCller", "M" + replacement + "ller", 1},
        {"abc\xC3", "abc_", 1},                  // cut off at the end
        {"\xE2\x82", "__", 1},                   // two bytes of a three-byte sequence
        {"\xE2\x82", "_", 0},
        {"\xE2\x82x", "__X", 1},
        {"\xC0\x80", "__", 1},                   // overlong NUL
        {"\xED\xA0\x80", "___", 1},              // an encoded surrogate
        {"\xF4\x90\x80\x80", "____", 1},         // beyond U+10FFFF
        {"\xF0\x9F\x98\x80", "_", 1},            // a well-formed four-byte sequence
        {"\xEF\xBF\xBE", "_", 1},                // a non-character is a character
        {std::string("a\0b", 3), "a_b", 1},
        {std::string("a\0b", 3), "a", 0},
        {"xxxxxxxxxxxxxxxx\x80xxxxxxxx", "%" + replacement + "%", 1},
        {"xxxxxxxxxxxxxxxx\xC3xxxxxxxx", "%" + replacement + "x%", 1},
        {"xxxxxxxxxxxxxxxxéxxxxxxxx", "%" + replacement + "%", 0},
        {"xxxxxxxxxxxxxxxxa\x80xxxxxxxxxxxxxxxxxx", "%A" + replacement + "%", 1},
        {"xxxxxxxxxxxxxxxxa\xC3xxxxxxxxxxxxxxxxxx", "%a" + replacement + "x%", 1},
        // A byte order mark counts only where it is no character: first.
        {"\xEF\xBB\xBF" "abc", "abc", 1},
        {"abc", "\xEF\xBB\xBF" "abc", 1},
        {"\xEF\xBB\xBF", "", 1},
        {"a\xEF\xBB\xBF" "b", "ab", 0},
        {"a\xEF\xBB\xBF" "b", "a_b", 1},
        {"a\xEF\xBB\xBF" "b", "a\xEF\xBB\xBF" "b", 1},
        {"ab", "a\xEF\xBB\xBF" "b", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " LIKE " + c.pattern);
        EXPECT_EQ(like(c.text, c.pattern), c.result);
    }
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
        {"a_c", "a\\_c", "\\", 1},
        {"abc", "a\\_c", "\\", 0},
        {"Ü%Ö", "ü\\%ö", "\\", 1},
        {"Ü!Ö", "ü\\%ö", "\\", 0},
        {"É", "éé", "é", 1},      // an escaped escape, folded like any literal
        {"É", "Éé", "é", 0},      // "É" is no escape: the "é" after it is a lone one
        {"ÉÉ", "Éé", "é", 0},
        {"xÉ", "%é%", "é", 0},    // escaped "%" is literal
        {"x%", "%é%", "é", 1},
        {"", "", "!", 1},
        {"a", "", "!", 0},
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
    for (const char* escape : {"", "ab", "üx", "\xEF\xBB\xBF"}) { // a byte order mark is no character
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
