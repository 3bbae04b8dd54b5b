#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace application::core {

// A three-part version number ("1.2.3") with comparisons that answer in words.
class Version final {
public:
    static constexpr const char* VERSION_EQUAL = "equal";
    static constexpr const char* VERSION_OLDER = "older";
    static constexpr const char* VERSION_NEWER = "newer";

    Version() = default;
    // A non-empty text is applied with setVersionCode.
    explicit Version(const std::optional<std::string>& code);
    explicit Version(const char* code) : Version(std::optional<std::string>(code)) {}

    // A text of exactly three parts joined by "." sets the three numbers; any
    // other text changes nothing. Each part is read as a number (blanks around
    // it ignored, not a number gives 0), truncated and kept as an unsigned
    // 32-bit value, so "-1" gives 4294967295.
    Version& setVersionCode(const std::optional<std::string>& code);
    // "1.0.0"
    std::string getVersionCode() const;

    // What this version is relative to the other: "equal", "older" when the
    // other is greater (major first, then minor, then build), else "newer".
    std::string compareVersion(const Version& other) const;
    std::string compareMajor(const Version& other) const;
    std::string compareMinor(const Version& other) const;
    std::string compareBuild(const Version& other) const;
    // "older" when b is greater than a, "newer" when smaller, else "equal".
    static std::string compareBuildStatic(double a, double b);

    // Any part above 0.
    bool valid() const;
    std::string toString() const;

    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
};

} // namespace application::core
