/*
 * Runs a prepared SQLite statement and copies its rows out. Parameters are set first through bind
 * or bindAll, then fetch steps the statement and turns each result into a Row that no longer
 * depends on the engine's memory. Binding and fetching pass through check(), so a moved-from
 * statement or one whose connection is closed throws SqlError before the engine is called. Engine
 * failures go through fail() to throwError, which takes code and message from the connection.
 */
#include "platform/sql/Statement.h"

#include "platform/sql/Handle.h"
#include "platform/sql/SqlError.h"

#include <sqlite3.h>

#include <cmath>
#include <utility>

namespace platform::sql {

namespace detail {

void throwError(sqlite3* db, int rc)
{
    // Without a connection only the general text for rc is available. With one, its last error is
    // read, so this must run before another call on that connection replaces it.
    if (!db) throw SqlError(rc, sqlite3_errstr(rc));
    throw SqlError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

} // namespace detail

Statement::Statement(std::shared_ptr<detail::Handle> handle, sqlite3_stmt* statement)
    : _handle(std::move(handle)), _statement(statement)
{
}

Statement::Statement(Statement&& other) noexcept
    : _handle(std::move(other._handle)), _statement(std::exchange(other._statement, nullptr))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The old statement is finalized while its handle is still held. The source is left with a
        // null statement, which check() rejects and sqlite3_finalize ignores.
        sqlite3_finalize(_statement);
        _handle = std::move(other._handle);
        _statement = std::exchange(other._statement, nullptr);
    }
    return *this;
}

Statement::~Statement()
{
    // Also valid after the connection was closed: the engine keeps a closed
    // connection's memory until its last statement is finalized.
    sqlite3_finalize(_statement);
}

void Statement::check() const
{
    if (!_statement || !_handle || !_handle->db)
        throw SqlError(SQLITE_MISUSE, "the statement's connection is closed");
}

void Statement::fail(int rc) const
{
    detail::throwError(_handle->db, rc);
}

int Statement::parameterCount() const
{
    check();
    return sqlite3_bind_parameter_count(_statement);
}

void Statement::bind(int position, const SqlValue& value)
{
    check();
    int rc = SQLITE_OK;
    const auto& v = value.variant();
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        rc = sqlite3_bind_int64(_statement, position, *i);
    } else if (auto* d = std::get_if<double>(&v)) {
        // -2^63 <= d < 2^63, both bounds exact in a double.
        constexpr double limit = 9223372036854775808.0;
        // 5.0 binds as 5 and 5.5 stays a real. The range test comes before the cast, because
        // converting a double outside the 64-bit range is undefined.
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -limit && *d < limit)
            rc = sqlite3_bind_int64(_statement, position, static_cast<std::int64_t>(*d));
        else
            rc = sqlite3_bind_double(_statement, position, *d);
    } else if (auto* s = std::get_if<std::string>(&v)) {
        // SQLITE_TRANSIENT makes the engine copy the text, so the value may go away after the
        // call.
        rc = sqlite3_bind_text64(_statement, position, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
        rc = sqlite3_bind_null(_statement, position);
    }
    if (rc != SQLITE_OK) fail(rc);
}

void Statement::bindAll(const std::vector<SqlValue>& values)
{
    const int count = parameterCount();
    if (static_cast<std::size_t>(count) != values.size())
        throw SqlError(SQLITE_RANGE, "the statement has " + std::to_string(count) + " parameters but " +
                                         std::to_string(values.size()) + " values were given");
    for (int i = 0; i < count; ++i) bind(i + 1, values[static_cast<std::size_t>(i)]);
}

void Statement::clearBindings()
{
    check();
    sqlite3_clear_bindings(_statement);
}

namespace {

SqlValue columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return SqlValue(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        // The pointer is fetched before the byte count, because sqlite3_column_text may convert
        // the value and change its length. The string takes its length from the count, so embedded
        // zero bytes survive.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return SqlValue(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
    }
    case SQLITE_BLOB: {
        // A blob of length zero comes back as a null pointer and becomes empty text.
        auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return SqlValue(std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
    }
    default:
        return {};
    }
}

} // namespace

std::vector<Row> Statement::fetch(std::optional<std::size_t> maxRows)
{
    check();
    sqlite3_reset(_statement);
    // Reset also on the way out by an exception, so no read lock is left behind.
    struct ResetOnExit {
        sqlite3_stmt* statement;
        ~ResetOnExit() { sqlite3_reset(statement); }
    } resetOnExit{_statement};

    const int columnCount = sqlite3_column_count(_statement);
    auto names = std::make_shared<std::vector<std::string>>();
    names->reserve(static_cast<std::size_t>(columnCount));
    for (int c = 0; c < columnCount; ++c) {
        const char* name = sqlite3_column_name(_statement, c);
        if (!name) throw SqlError(SQLITE_NOMEM, "out of memory");
        names->emplace_back(name);
    }
    std::shared_ptr<const std::vector<std::string>> columns = std::move(names);

    std::vector<Row> rows;
    // With maxRows 0 the statement is never stepped, so a writing statement changes nothing.
    while (!maxRows || rows.size() < *maxRows) {
        const int rc = sqlite3_step(_statement);
        if (rc == SQLITE_DONE) break;
        // The exception is built before resetOnExit resets the statement, so it carries the
        // message of the failed step.
        if (rc != SQLITE_ROW) fail(rc);
        std::vector<SqlValue> values;
        values.reserve(static_cast<std::size_t>(columnCount));
        for (int c = 0; c < columnCount; ++c) values.push_back(columnValue(_statement, c));
        rows.emplace_back(columns, std::move(values));
    }
    return rows;
}

} // namespace platform::sql
