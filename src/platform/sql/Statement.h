#pragma once

#include "platform/sql/Row.h"
#include "platform/sql/SqlValue.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace platform::sql {

namespace detail {
struct Handle;
}

// One prepared statement of a Connection. It may outlive the connection's
// close(): it then fails with SqlError instead of touching a closed database.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // The number of positional parameters ("?" or "?N").
    int parameterCount() const;

    // Binds the parameter at a 1-based position. An integer binds as an
    // integer; so does a real that holds a whole number within the 64-bit
    // range, so 5.0 never turns into "5.0" against a text column; other reals
    // bind as reals, text as UTF-8 text, null as NULL.
    void bind(int position, const SqlValue& value);
    // Binds the values in order to positions 1..n; the count must equal
    // parameterCount(), otherwise SqlError (SQLITE_RANGE) and nothing is bound.
    void bindAll(const std::vector<SqlValue>& values);
    // Sets every parameter back to NULL.
    void clearBindings();

    // Runs the statement from its start with the bound parameters and returns
    // its rows; with `maxRows`, stops after that many. The statement is reset
    // afterwards, so it holds no read lock and can run again; the bindings stay.
    std::vector<Row> fetch(std::optional<std::size_t> maxRows = std::nullopt);

private:
    friend class Connection;
    Statement(std::shared_ptr<detail::Handle> handle, sqlite3_stmt* statement);
    void check() const;
    [[noreturn]] void fail(int rc) const;

    std::shared_ptr<detail::Handle> _handle;
    sqlite3_stmt* _statement = nullptr;
};

} // namespace platform::sql
