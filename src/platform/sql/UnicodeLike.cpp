// LIKE with Unicode case folding. The engine's built-in LIKE folds only the
// ASCII letters; this one folds both sides as QString::toCaseFolded does (the
// simple, one-to-one folding), so "Ü" matches "ü" and "ẞ" matches "ß". The
// pattern is parsed once per statement and kept by the engine between rows
// while the pattern argument stays the same; rows are matched over their
// UTF-8 bytes as they are (LikePattern).
#include "platform/sql/Handle.h"
#include "platform/sql/LikePattern.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/Utf8Decode.h"

#include <sqlite3.h>

#include <memory>
#include <new>
#include <optional>
#include <string_view>

namespace platform::sql::detail {

namespace {

std::string_view textOf(const unsigned char* text, int bytes)
{
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes)};
}

// The one code point of an ESCAPE argument; none when it has more or none.
std::optional<char32_t> singleCodePoint(const unsigned char* text, int bytes)
{
    const unsigned char* end = text + bytes;
    const unsigned char* s = skipByteOrderMark(text, end);
    if (s == end) return std::nullopt;
    const CodePoint c = decodeUtf8(s, end);
    if (s + c.length != end) return std::nullopt;
    return c.value;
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

        std::optional<char32_t> escape;
        if (argc == 3) {
            const unsigned char* escapeText = sqlite3_value_text(argv[2]);
            if (!escapeText) return; // ESCAPE NULL: the result is NULL
            escape = singleCodePoint(escapeText, sqlite3_value_bytes(argv[2]));
            if (!escape) {
                sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
                return;
            }
        }
        if (!patternText || !text) return; // NULL in, NULL out

        // A constant pattern with a changing escape argument must not reuse
        // a pattern parsed for another escape.
        auto* cached = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0));
        std::unique_ptr<LikePattern> fresh;
        if (!cached || cached->escape() != escape) {
            fresh = std::make_unique<LikePattern>(textOf(patternText, patternBytes), escape);
            cached = fresh.get();
        }
        const bool result = cached->matches(textOf(text, textBytes));
        sqlite3_result_int(context, result ? 1 : 0);
        // Handed over last: the engine may free it at once.
        if (fresh)
            sqlite3_set_auxdata(context, 0, fresh.release(), [](void* p) { delete static_cast<LikePattern*>(p); });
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
