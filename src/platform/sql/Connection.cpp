/*
 * Opens and closes an SQLite connection and prepares and runs SQL on it, sharing the engine's
 * pointer with its statements through one Handle. Opening closes what was open and stores the new
 * Handle only when all setup has succeeded, so a failed open leaves the connection closed. Work on
 * the database first passes requireOpen, which query reaches through prepare.
 */
#include "platform/sql/Connection.h"

#include "platform/sql/Handle.h"

#include <sqlite3.h>

#include <climits>
#include <utility>

namespace platform::sql {

Connection::Connection() = default;

Connection::Connection(Connection&& other) noexcept : _handle(std::move(other._handle)), _path(std::move(other._path))
{
}

Connection& Connection::operator=(Connection&& other) noexcept
{
    // Moving onto itself must skip close(), which would drop the very handle about to be moved.
    if (this != &other) {
        close();
        _handle = std::move(other._handle);
        _path = std::move(other._path);
    }
    return *this;
}

Connection::~Connection()
{
    close();
}

void Connection::openReadOnly(const std::string& path)
{
    open(path, SQLITE_OPEN_READONLY);
}

void Connection::openReadWrite(const std::string& path)
{
    open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void Connection::open(const std::string& path, int flags)
{
    close();
    // Set before the attempt, so after a failed open path() names the file that was tried while
    // isOpen() is false.
    _path = path;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle that holds the message and must be closed;
        // the error is built first because closing frees that text. With no handle, only the
        // result code is left to describe.
        SqlError error(db ? sqlite3_extended_errcode(db) : rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw error;
    }
    sqlite3_extended_result_codes(db, 1);
    try {
        detail::registerUnicodeLike(db);
    } catch (...) {
        // No Handle owns `db` yet, so close() could not release it.
        sqlite3_close_v2(db);
        throw;
    }
    _handle = std::make_shared<detail::Handle>();
    _handle->db = db;
}

void Connection::close()
{
    if (!_handle) return;
    // close_v2 defers freeing until statements that are still alive are
    // finalized; they see the null `db` and refuse to run.
    sqlite3_close_v2(_handle->db);
    _handle->db = nullptr;
    _handle.reset();
}

bool Connection::isOpen() const
{
    return _handle && _handle->db;
}

void Connection::requireOpen() const
{
    if (!isOpen()) throw SqlError(SQLITE_MISUSE, "the connection is not open");
}

Statement Connection::prepare(std::string_view sql)
{
    requireOpen();
    // The engine takes the length as an int, and a negative one would mean "read up to the
    // terminator".
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) throw SqlError(SQLITE_TOOBIG, "string or blob too big");
    sqlite3* db = _handle->db;
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, &tail);
    if (rc != SQLITE_OK) detail::throwError(db, rc);
    Statement result(_handle, statement);
    if (!statement) throw SqlError(SQLITE_MISUSE, "no statement in the SQL text");

    // The engine would ignore a second statement silently; refuse it.
    const char* end = sql.data() + sql.size();
    if (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        // Compiling the rest tells blanks from SQL: "SELECT 1; -- x" leaves `next` null and
        // passes, "SELECT 1; SELECT 2" is refused, and a syntax error in the rest is reported as
        // such.
        rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, nullptr);
        sqlite3_finalize(next);
        if (rc != SQLITE_OK) detail::throwError(db, rc);
        if (next) throw SqlError(SQLITE_MISUSE, "more than one statement in the SQL text");
    }
    return result;
}

std::vector<Row> Connection::query(std::string_view sql, const std::vector<SqlValue>& parameters,
                                   std::optional<std::size_t> maxRows)
{
    Statement statement = prepare(sql);
    statement.bindAll(parameters);
    auto rows = statement.fetch(maxRows);
    statement.clearBindings();
    return rows;
}

void Connection::execute(std::string_view script)
{
    requireOpen();
    // sqlite3_exec needs a terminating zero, which a string_view need not have.
    const std::string text(script);
    char* message = nullptr;
    // Stops at the first failing statement; those before it stay in effect unless the script's own
    // transaction is rolled back.
    const int rc = sqlite3_exec(_handle->db, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        SqlError error(sqlite3_extended_errcode(_handle->db), message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throw error;
    }
}

int Connection::maxParameters() const
{
    requireOpen();
    // A negative new value leaves the limit as it is and just returns it.
    return sqlite3_limit(_handle->db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
}

} // namespace platform::sql
