#pragma once

#include "platform/sql/Row.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/SqlValue.h"
#include "platform/sql/Statement.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sql {

namespace detail {
struct Handle;
}

// A connection to one SQLite file; closed until opened, closed again when
// destroyed. Every failure of the engine is thrown as SqlError with the
// engine's message. Several connections may read one file at once.
//
// Each connection's LIKE folds letter case for all of Unicode as
// QString::toCaseFolded does, so "müller" LIKE "MÜLLER" holds (the engine's
// own LIKE folds only ASCII letters). Because of that, LIKE does not use an
// index and PRAGMA case_sensitive_like has no effect.
class Connection {
public:
    Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Opens an existing file for reading only; any write fails. An open
    // connection is closed first.
    void openReadOnly(const std::string& path);
    // Opens a file for reading and writing, creating it when missing (for
    // building database files, as the tests do from SQL text).
    void openReadWrite(const std::string& path);
    // Closes the connection; nothing happens when it is closed.
    void close();
    bool isOpen() const;
    // The file last opened; empty before the first open.
    const std::string& path() const { return _path; }

    // Prepares one statement; text after it other than blanks and comments is
    // an error, so a second statement never slips through unseen.
    Statement prepare(std::string_view sql);
    // Prepares one statement, binds `parameters` to its positions in order
    // (their count must match), runs it and returns its rows (at most
    // `maxRows` when given).
    std::vector<Row> query(std::string_view sql, const std::vector<SqlValue>& parameters = {},
                           std::optional<std::size_t> maxRows = std::nullopt);
    // Runs a script of any number of statements without parameters.
    void execute(std::string_view script);

    // The most positional parameters one statement may have on this connection.
    int maxParameters() const;

private:
    void open(const std::string& path, int flags);
    void requireOpen() const;

    std::shared_ptr<detail::Handle> _handle;
    std::string _path;
};

} // namespace platform::sql
