#pragma once

#include <stdexcept>
#include <string>

namespace platform::sql {

// An error of the database engine, or a misuse of a connection or statement
// that the engine would report the same way. `what()` is the engine's own
// message ("no such table: items"); `code()` is its extended result code.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, const std::string& message) : std::runtime_error(message), _code(code) {}
    int code() const { return _code; }

private:
    int _code;
};

} // namespace platform::sql
