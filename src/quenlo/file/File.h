#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quenlo::file {

// A reference to a local file or folder by its absolute native path. It may
// name something that does not exist (yet).
class File {
public:
    // `nativePath` is normalised; a relative one is taken against the
    // current working directory.
    explicit File(std::string_view nativePath);

    // An absolute native path or a file URL ("file:", "app:", "app-storage:");
    // nothing for anything else.
    static std::optional<File> fromText(std::string_view text);

    const std::string& nativePath() const { return _path; }
    // The "file:" URL of the path.
    std::string url() const;
    bool exists() const;
    bool isDirectory() const;

    bool operator==(const File&) const = default;

private:
    std::string _path;
};

} // namespace quenlo::file
