// The connection's LIKE against a plain reference on generated texts and
// patterns: the reference decodes both sides into QStrings, folds them with
// QString::toCaseFolded and matches code point lists, which is simple enough
// to trust and slow enough that the connection does not use it.
#include "SqlFixture.h"

#include "platform/sql/Connection.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using platform::sql::Connection;

namespace {

namespace reference {

struct Token {
    enum Kind { Literal, One, Any } kind;
    uint ch = 0;
};

QList<uint> folded(uint ch)
{
    const auto one = QChar::fromUcs4(static_cast<char32_t>(ch));
    return QStringView(one).toString().toCaseFolded().toUcs4();
}

bool like(const std::string& text, const std::string& patternText, std::optional<uint> escape)
{
    const QList<uint> source = QString::fromUtf8(patternText.data(), qsizetype(patternText.size())).toUcs4();
    std::vector<Token> tokens;
    auto literal = [&](uint ch) {
        for (uint f : folded(ch)) tokens.push_back({Token::Literal, f});
    };
    for (qsizetype i = 0; i < source.size(); ++i) {
        const uint ch = source[i];
        if (escape && ch == *escape) {
            if (++i == source.size()) return false;
            literal(source[i]);
        } else if (ch == '%') {
            if (tokens.empty() || tokens.back().kind != Token::Any) tokens.push_back({Token::Any});
        } else if (ch == '_') {
            tokens.push_back({Token::One});
        } else {
            literal(ch);
        }
    }
    const QList<uint> t = QString::fromUtf8(text.data(), qsizetype(text.size())).toCaseFolded().toUcs4();

    // Tokens from p on match the text from i on.
    std::vector<std::vector<signed char>> memo(tokens.size() + 1, std::vector<signed char>(t.size() + 1, -1));
    auto match = [&](auto& self, std::size_t p, qsizetype i) -> bool {
        signed char& known = memo[p][i];
        if (known >= 0) return known;
        bool result;
        if (p == tokens.size())
            result = i == t.size();
        else if (tokens[p].kind == Token::Any)
            result = self(self, p + 1, i) || (i < t.size() && self(self, p, i + 1));
        else
            result = i < t.size() && (tokens[p].kind == Token::One || tokens[p].ch == t[i]) && self(self, p + 1, i + 1);
        known = result;
        return result;
    };
    return match(match, 0, 0);
}

} // namespace reference

// Pieces of text, each with variants that differ in case only (mostly):
// letters of the catalogue languages, characters whose folding crosses
// between UTF-8 lengths, bytes that are not well-formed, wildcards.
const std::vector<std::vector<std::string>> pieces = {
    {"a", "A"}, {"b", "B"}, {"k", "K", "\u212A"}, {"s", "S", "\u017F"}, {"x"}, {"xxxxxxxxxxxxxxxxxx"},
    {" "}, {"ß", "ẞ"}, {"ä", "Ä"}, {"é", "É"}, {"ł", "Ł"}, {"ő", "Ő"}, {"i", "I"}, {"İ"}, {"ı"},
    {"σ", "Σ", "ς"}, {"ж", "Ж"}, {"Ⱥ", "ⱥ"}, {"€"}, {"😀"}, {"\xEF\xBB\xBF"}, {"\xEF\xBF\xBD"},
    {"\x80"}, {"\xC3"}, {"\xE2\x82"}, {"\xF5"}, {"\xC0\x80"}, {"\xED\xA0\x80"}, {"%"}, {"_"}, {"!"},
    {std::string(1, '\0')},
};

struct Generated {
    std::string text;
    std::vector<std::size_t> pieceIds;
};

class Generator {
public:
    explicit Generator(unsigned seed) : _random(seed) {}

    Generated text()
    {
        Generated g;
        const std::size_t count = below(26);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t id = below(pieces.size());
            g.pieceIds.push_back(id);
            g.text += variant(id);
        }
        return g;
    }

    // A pattern cut out of `from`, letters in other cases, some replaced by
    // "_", with "%" around and between; or random pieces and wildcards.
    std::string pattern(const Generated& from)
    {
        std::string pattern;
        if (chance(4) || from.pieceIds.empty()) {
            const Generated g = text();
            for (std::size_t id : g.pieceIds) {
                if (chance(4)) pattern += chance(2) ? "%" : "_";
                pattern += variant(id);
            }
            return pattern;
        }
        const std::size_t n = from.pieceIds.size();
        const std::size_t first = below(n);
        const std::size_t last = first + below(n - first + 1);
        if (first > 0 || chance(5)) pattern += "%";
        for (std::size_t i = first; i < last; ++i) {
            const std::size_t id = from.pieceIds[i];
            if (chance(8)) pattern += "%";
            if (chance(7) && id != 5) // the long run is many characters
                pattern += "_";
            else
                pattern += variant(id);
        }
        if (last < n || chance(5)) pattern += "%";
        if (chance(15)) pattern += "!";
        return pattern;
    }

private:
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(_random); }
    bool chance(std::size_t oneIn) { return below(oneIn) == 0; }
    const std::string& variant(std::size_t id) { return pieces[id][below(pieces[id].size())]; }

    std::mt19937 _random;
};

std::string hex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex().toStdString();
}

class LikeDifferentialTest : public sqltest::DatabaseTest {
protected:
    void SetUp() override
    {
        Generator generate(7411);
        std::vector<Generated> generated;
        for (int i = 0; i < 150; ++i) generated.push_back(generate.text());
        for (const auto& g : generated) texts.push_back(g.text);
        for (int i = 0; i < 60; ++i) patterns.push_back(generate.pattern(generated[std::size_t(i) % generated.size()]));
        // Also the patterns the product search makes: a word from a text.
        patterns.push_back("%xxxx%");
        patterns.push_back("%ä%");

        // Blobs cast to text carry every byte into the file as it is.
        std::string sql = "CREATE TABLE texts (id INTEGER PRIMARY KEY, body TEXT);\n"
                          "CREATE TABLE patterns (id INTEGER PRIMARY KEY, body TEXT);\n";
        for (std::size_t i = 0; i < texts.size(); ++i)
            sql += "INSERT INTO texts VALUES (" + std::to_string(i) + ", CAST(X'" + hex(texts[i]) + "' AS TEXT));\n";
        for (std::size_t i = 0; i < patterns.size(); ++i)
            sql += "INSERT INTO patterns VALUES (" + std::to_string(i) + ", CAST(X'" + hex(patterns[i]) + "' AS TEXT));\n";
        db.openReadOnly(build(sql));
    }

    using Pairs = std::set<std::pair<std::int64_t, std::int64_t>>;

    Pairs expected(std::optional<uint> escape) const
    {
        Pairs pairs;
        for (std::size_t p = 0; p < patterns.size(); ++p)
            for (std::size_t t = 0; t < texts.size(); ++t)
                if (reference::like(texts[t], patterns[p], escape)) pairs.emplace(p, t);
        return pairs;
    }

    Pairs pairsOf(const std::vector<platform::sql::Row>& rows) const
    {
        Pairs pairs;
        for (const auto& row : rows) pairs.emplace(*row.at(0).integer(), *row.at(1).integer());
        return pairs;
    }

    // The pairs of `sql` run once per pattern, bound with its id and text.
    Pairs eachPatternBound(const char* sql)
    {
        Pairs pairs;
        auto statement = db.prepare(sql);
        for (std::size_t p = 0; p < patterns.size(); ++p) {
            statement.bindAll({static_cast<std::int64_t>(p), patterns[p]});
            pairs.merge(pairsOf(statement.fetch()));
        }
        return pairs;
    }

    void expectSame(const Pairs& actual, const Pairs& wanted) const
    {
        int shown = 0;
        for (std::size_t p = 0; p < patterns.size(); ++p) {
            for (std::size_t t = 0; t < texts.size(); ++t) {
                const std::pair<std::int64_t, std::int64_t> key(p, t);
                const bool a = actual.count(key) != 0, w = wanted.count(key) != 0;
                if (a != w && shown++ < 10)
                    ADD_FAILURE() << "text " << hex(texts[t]) << " LIKE " << hex(patterns[p]) << ": " << a
                                  << ", expected " << w;
            }
        }
    }

    std::vector<std::string> texts;
    std::vector<std::string> patterns;
    Connection db;
};

TEST_F(LikeDifferentialTest, AgreesWithTheReference)
{
    const Pairs wanted = expected(std::nullopt);
    // Enough of both outcomes to mean something.
    ASSERT_GT(wanted.size(), 300u);
    ASSERT_LT(wanted.size(), texts.size() * patterns.size() / 2);
    // The pattern changes from row to row: parsed for every row.
    expectSame(pairsOf(db.query("SELECT p.id, t.id FROM patterns p, texts t WHERE t.body LIKE p.body")), wanted);
    // One pattern per statement: parsed once, reused over the rows.
    expectSame(eachPatternBound("SELECT ?1, id FROM texts WHERE body LIKE ?2"), wanted);
}

TEST_F(LikeDifferentialTest, AgreesWithTheReferenceWithEscape)
{
    const Pairs wanted = expected(uint('!'));
    ASSERT_GT(wanted.size(), 300u);
    expectSame(pairsOf(db.query("SELECT p.id, t.id FROM patterns p, texts t WHERE t.body LIKE p.body ESCAPE '!'")),
               wanted);
    expectSame(eachPatternBound("SELECT ?1, id FROM texts WHERE body LIKE ?2 ESCAPE '!'"), wanted);
}

} // namespace
