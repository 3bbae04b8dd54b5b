#include "platform/sql/CaseFold.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

using platform::sql::detail::CaseFold;

namespace {

// The folding of one code point as a whole string folds it.
QList<uint> foldedAsString(char32_t c)
{
    const auto one = QChar::fromUcs4(c);
    return QStringView(one).toString().toCaseFolded().toUcs4();
}

TEST(CaseFoldTest, FoldsEveryCodePointAsQStringDoes)
{
    // LIKE folds text one code point at a time; that is only the same as
    // folding the whole string if no code point folds to several.
    const CaseFold& fold = CaseFold::instance();
    int mismatches = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const auto expected = foldedAsString(c);
        if (expected.size() != 1 || expected[0] != fold(c)) {
            if (++mismatches <= 10) ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(CaseFoldTest, SmallPreimagesAreEveryTwoByteCodePointThatFoldsAlike)
{
    const CaseFold& fold = CaseFold::instance();
    const struct {
        char32_t folded;
        std::vector<char32_t> preimages;
    } cases[] = {
        {U'a', {U'A', U'a'}},
        {U's', {U'S', U's', U'ſ'}},     // long s; the Kelvin sign folds to "k" from outside
        {U'σ', {U'Σ', U'ς', U'σ'}},
        {U'ß', {U'ß'}},                 // "ẞ" lies outside the table
        {U'ⱥ', {U'Ⱥ'}},                  // a small code point folding to a large one
        {U'İ', {U'İ'}},
        {U'A', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.folded));
        std::vector<char32_t> found;
        for (const auto& [folded, cp] : fold.smallPreimages(c.folded)) {
            EXPECT_EQ(folded, c.folded);
            found.push_back(cp);
        }
        EXPECT_EQ(found, c.preimages);
    }
}

} // namespace
