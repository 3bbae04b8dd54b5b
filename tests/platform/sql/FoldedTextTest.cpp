// Folding UTF-8 text and counting in it must give what the same work gives
// through QStrings, which is how the text was weighed before and what the
// LIKE's folding matches.
#include "platform/sql/FoldedText.h"

#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using platform::sql::caseFolded;
using platform::sql::countOccurrences;

namespace {

std::string qtFolded(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toCaseFolded().toStdString();
}

std::size_t qtOccurrences(const std::string& haystack, const std::string& needle)
{
    const QString text = QString::fromStdString(haystack).toCaseFolded();
    const QString word = QString::fromStdString(needle).toCaseFolded();
    if (word.isEmpty()) return 0;
    std::size_t count = 0;
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size())) ++count;
    return count;
}

std::string utf8(char32_t c)
{
    return QString::fromUcs4(&c, 1).toStdString();
}

} // namespace

TEST(FoldedText, FoldsAsQStringDoes)
{
    const std::vector<std::string> cases = {
        "",
        "Armatur HEISSWASSER",
        "Straße STRASSE \u1E9E",                  // capital sharp s folds to ß
        "\u212A\u017F",                           // Kelvin sign and long s fold to ASCII
        "\u023A\u023E",                           // two bytes fold to three
        "\xEF\xBB\xBF" "BOM at the start",        // dropped, as fromUtf8 drops it
        "in the \xEF\xBB\xBF middle",             // kept
        "bad \xFF byte, cut \xC3",                // each becomes U+FFFD
        "overlong \xC0\xAF and surrogate \xED\xA0\x80",
        "\xF0\x9F\x98\x80 \xF0\x90\x90\x80",      // four-byte code points, one with a folding
        "ÄÖÜ äöü ΣΑΣ Жук",
    };
    for (const auto& text : cases) EXPECT_EQ(caseFolded(text), qtFolded(text)) << text;
}

TEST(FoldedText, FoldsEveryCodePointAsQStringDoes)
{
    int mismatches = 0;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string text = utf8(c);
        if (caseFolded(text) != qtFolded(text) && ++mismatches <= 10) ADD_FAILURE() << "U+" << std::hex << unsigned(c);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(FoldedText, CountsWithoutOverlap)
{
    struct Case {
        const char* haystack;
        const char* needle;
        std::size_t count;
    };
    for (const auto& c : std::vector<Case>{{"aaaa", "aa", 2},
                                           {"aaa", "aa", 1},
                                           {"abcabc", "abc", 2},
                                           {"ab", "abc", 0},
                                           {"", "a", 0},
                                           {"abc", "", 0}}) {
        EXPECT_EQ(countOccurrences(c.haystack, c.needle), c.count) << c.haystack << " / " << c.needle;
    }
}

// Generated texts over letters whose folding meets (ß, ẞ, the Kelvin sign,
// long s, Σ and its final form, a four-byte letter, a broken byte): counting
// in folded UTF-8 finds what counting in folded QStrings finds.
TEST(FoldedText, CountsAsQStringsDo)
{
    const std::vector<std::string> letters = {"a", "A", "s", "S", "k", "K", "\u00DF", "\u1E9E", "\u212A", "\u017F",
                                              "\u03A3", "\u03C2", "\u03C3", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8",
                                              "\xFF", " "};
    std::mt19937 random(11);
    const auto word = [&](int most) {
        std::string text;
        for (int n = int(random() % unsigned(most)) + 1; n > 0; --n) text += letters[random() % letters.size()];
        return text;
    };
    for (int n = 0; n < 3000; ++n) {
        const std::string haystack = word(24);
        const std::string needle = word(3);
        // The weighing folds its tokens with the same function.
        ASSERT_EQ(countOccurrences(caseFolded(haystack), caseFolded(needle)), qtOccurrences(haystack, needle))
            << haystack << " / " << needle;
    }
}
