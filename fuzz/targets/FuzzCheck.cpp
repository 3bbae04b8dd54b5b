/*
 * Throws the Violation behind a failed FUZZ_CHECK and renders raw bytes readable for its message.
 */
#include "targets/FuzzCheck.h"

#include <cstdio>

namespace fuzzing {

void fail(const char* file, int line, const std::string& what)
{
    throw Violation(std::string(file) + ":" + std::to_string(line) + ": " + what);
}

std::string printable(std::string_view bytes, std::size_t limit)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        // Unsigned, so 0xFF prints as \xFF; a negative char would widen to more digits.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            // Backslash, x, two digits and the closing NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    out += bytes.size() > limit ? "\"..." : "\"";
    return out;
}

} // namespace fuzzing
