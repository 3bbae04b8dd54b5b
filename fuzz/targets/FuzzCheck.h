#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace fuzzing {

// A broken invariant. The libFuzzer entry turns it into a crash (a finding);
// the replay test into a failure that names the reproducer.
class Violation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

[[noreturn]] void fail(const char* file, int line, const std::string& what);

// Bytes as a C string literal would show them: printable ASCII as it is,
// everything else as \xNN, at most `limit` bytes.
std::string printable(std::string_view bytes, std::size_t limit = 200);

} // namespace fuzzing

// The message is built only when the condition fails.
#define FUZZ_CHECK(condition, message)                                                                        \
    do {                                                                                                      \
        if (!(condition)) ::fuzzing::fail(__FILE__, __LINE__, std::string(#condition) + " -- " + (message)); \
    } while (false)
