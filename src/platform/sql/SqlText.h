#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::sql {

// Pieces of statement text. Values are never written into statement text:
// they are bound as parameters. Names that come from outside (a table named
// by a setting) are checked with isPlainName and written with quoteIdentifier.

// "?, ?, ?" for an IN list of `count` values; empty for none.
std::string placeholders(std::size_t count);

// A word for LIKE that matches only itself: every "%", "_" and `escape` in
// it gets `escape` in front. Use it with "... LIKE ? ESCAPE '\'" and add the
// wildcards around it: "%" + escapeLike(word) + "%". `escape` must be an
// ASCII character (std::invalid_argument otherwise).
std::string escapeLike(std::string_view word, char escape = '\\');

// An identifier in backquotes, every backquote in it doubled, so that it
// names exactly that table or column. Backquotes rather than double quotes:
// SQLite reads a double-quoted name that matches no column as a string
// literal, a backquoted one never.
std::string quoteIdentifier(std::string_view name);

// A non-empty name of ASCII letters, digits and underscores only.
bool isPlainName(std::string_view name);

} // namespace platform::sql
