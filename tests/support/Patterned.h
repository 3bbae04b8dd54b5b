#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// A body whose every byte depends on its offset and on a seed, so that a
// lost, doubled or reordered chunk, or another file's bytes, show.
inline std::string patterned(std::size_t size, unsigned seed = 0)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 251 + seed * 17) & 0xFF);
    return s;
}

} // namespace testsupport
