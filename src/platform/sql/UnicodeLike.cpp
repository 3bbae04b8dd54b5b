// LIKE with Unicode case folding. The engine's built-in LIKE folds only the
// ASCII letters; this one folds both sides with QString::toCaseFolded (the
// simple, one-to-one folding), so "Ü" matches "ü" and "ẞ" matches "ß".
// "%" matches any run of characters, "_" exactly one character (code point),
// and with ESCAPE the escape character makes the next one literal; as in the
// engine's LIKE, an escape at the very end of the pattern matches nothing.
#include "platform/sql/Handle.h"
#include "platform/sql/SqlError.h"

#include <QList>
#include <QString>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::sql::detail {

namespace {

struct Token {
    enum Kind : unsigned char { Literal, One, Any } kind;
    char32_t ch = 0;
};

// A parsed and folded pattern, kept by the engine between rows while the
// pattern argument stays the same.
struct Pattern {
    std::vector<Token> tokens;
    bool hasEscape = false;
    char32_t escape = 0;
    bool matchesNothing = false;
};

QList<uint> ucs4(const unsigned char* text, int bytes)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text), bytes).toUcs4();
}

void addLiteral(Pattern& pattern, char32_t ch)
{
    const char32_t one[1] = {ch};
    for (uint folded : QString::fromUcs4(one, 1).toCaseFolded().toUcs4())
        pattern.tokens.push_back({Token::Literal, static_cast<char32_t>(folded)});
}

std::unique_ptr<Pattern> compile(const QList<uint>& source, bool hasEscape, char32_t escape)
{
    auto pattern = std::make_unique<Pattern>();
    pattern->hasEscape = hasEscape;
    pattern->escape = escape;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const auto ch = static_cast<char32_t>(source[i]);
        if (hasEscape && ch == escape) {
            if (++i == source.size()) {
                pattern->matchesNothing = true;
                break;
            }
            addLiteral(*pattern, static_cast<char32_t>(source[i]));
        } else if (ch == U'%') {
            if (pattern->tokens.empty() || pattern->tokens.back().kind != Token::Any)
                pattern->tokens.push_back({Token::Any});
        } else if (ch == U'_') {
            pattern->tokens.push_back({Token::One});
        } else {
            addLiteral(*pattern, ch);
        }
    }
    return pattern;
}

bool matches(const Pattern& pattern, const QList<uint>& text)
{
    if (pattern.matchesNothing) return false;
    const auto& tokens = pattern.tokens;
    std::size_t p = 0;
    qsizetype t = 0;
    std::size_t anyAt = std::string::npos;
    qsizetype anyText = 0;
    while (t < text.size()) {
        if (p < tokens.size() &&
            (tokens[p].kind == Token::One ||
             (tokens[p].kind == Token::Literal && tokens[p].ch == static_cast<char32_t>(text[t])))) {
            ++p;
            ++t;
        } else if (p < tokens.size() && tokens[p].kind == Token::Any) {
            anyAt = p++;
            anyText = t;
        } else if (anyAt != std::string::npos) {
            // Let the last "%" swallow one more character and try again.
            p = anyAt + 1;
            t = ++anyText;
        } else {
            return false;
        }
    }
    while (p < tokens.size() && tokens[p].kind == Token::Any) ++p;
    return p == tokens.size();
}

void like(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    try {
        // x LIKE y ESCAPE z calls like(y, x, z): the pattern comes first.
        const unsigned char* patternText = sqlite3_value_text(argv[0]);
        const int patternBytes = sqlite3_value_bytes(argv[0]);
        const unsigned char* text = sqlite3_value_text(argv[1]);
        const int textBytes = sqlite3_value_bytes(argv[1]);

        sqlite3* db = sqlite3_context_db_handle(context);
        if (patternBytes > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
            sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
            return;
        }

        bool hasEscape = false;
        char32_t escape = 0;
        if (argc == 3) {
            const unsigned char* escapeText = sqlite3_value_text(argv[2]);
            if (!escapeText) return; // ESCAPE NULL: the result is NULL
            const auto escapeChars = ucs4(escapeText, sqlite3_value_bytes(argv[2]));
            if (escapeChars.size() != 1) {
                sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
                return;
            }
            hasEscape = true;
            escape = static_cast<char32_t>(escapeChars[0]);
        }
        if (!patternText || !text) return; // NULL in, NULL out

        auto* cached = static_cast<Pattern*>(sqlite3_get_auxdata(context, 0));
        std::unique_ptr<Pattern> fresh;
        if (!cached || cached->hasEscape != hasEscape || cached->escape != escape) {
            fresh = compile(ucs4(patternText, patternBytes), hasEscape, escape);
            cached = fresh.get();
        }
        const auto folded = QString::fromUtf8(reinterpret_cast<const char*>(text), textBytes).toCaseFolded().toUcs4();
        const bool result = matches(*cached, folded);
        sqlite3_result_int(context, result ? 1 : 0);
        // Handed over last: the engine may free it at once.
        if (fresh) sqlite3_set_auxdata(context, 0, fresh.release(), [](void* p) { delete static_cast<Pattern*>(p); });
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (...) {
        sqlite3_result_error(context, "LIKE failed", -1);
    }
}

} // namespace

void registerUnicodeLike(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (int argc : {2, 3}) {
        const int rc = sqlite3_create_function_v2(db, "like", argc, flags, nullptr, like, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) throwError(db, rc);
    }
}

} // namespace platform::sql::detail
