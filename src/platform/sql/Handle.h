#pragma once

struct sqlite3;

namespace platform::sql::detail {

// The engine's connection, shared by a Connection and its statements so that
// a statement can tell that its connection was closed. `db` is null once closed.
struct Handle {
    sqlite3* db = nullptr;
};

// Throws SqlError with the connection's last error code and message.
[[noreturn]] void throwError(sqlite3* db, int rc);

// Installs the Unicode-folding LIKE (two and three arguments) on a connection.
void registerUnicodeLike(sqlite3* db);

} // namespace platform::sql::detail
