#pragma once

#include "platform/file/FileError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Synchronous file operations for small files and quick checks on the UI
// thread. Paths are native UTF-8 paths (see FilePath.h). Every failure comes
// back as an Error with the system's error number; nothing is thrown.
namespace platform::file {

// Whether anything stands at the path (a dangling symbolic link counts).
bool exists(const std::string& path);
// Whether the path is a directory, or a link to one.
bool isDirectory(const std::string& path);

// The whole file as UTF-8 text; byte sequences that are not UTF-8 become
// U+FFFD, so the text is always valid UTF-8.
Result<std::string> readText(const std::string& path);
// The whole file, byte for byte, for a reader that judges the bytes itself
// (an XML document must be refused, not repaired, when it is not UTF-8).
Result<std::string> readBytes(const std::string& path);

// Creates the file, or truncates it, and writes `content`. The parent folder
// must exist. A failure may leave a partial file: use replaceFile for a file
// that must never be seen broken.
Status writeText(const std::string& path, std::string_view content);

// Creates an empty file, or truncates an existing one.
Status createEmpty(const std::string& path);

// Who may read and write a file that replaceFile writes.
enum class Access {
    // A new file gets the process's default mode; a replaced one keeps its mode.
    Default,
    // Read and write for the owner only (0600), from the moment the
    // temporary file exists, whatever mode an earlier file had.
    OwnerOnly,
};

// Writes `content` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so the old file stays whole until the new one is
// complete. On failure the old file is untouched and the temporary is gone.
Status replaceFile(const std::string& path, std::string_view content, Access access = Access::Default);

// Deletes a file or a symbolic link; a directory is refused (EISDIR).
Status deleteFile(const std::string& path);

// Creates the directory and any missing parents; success when it is there
// already. A file in the way fails.
Status makeDirectories(const std::string& path);

struct DirectoryEntry {
    std::string name;
    std::string path;
    // A real directory; a symbolic link is never one here, so walking the
    // listing never leaves the tree.
    bool isDirectory = false;
};

// The entries of a directory ("." and ".." left out), sorted by name
// (byte order of the UTF-8 names), so that every listing of the same
// directory comes in the same order.
Result<std::vector<DirectoryEntry>> listDirectory(const std::string& path);

// When the file was created, in milliseconds since the Unix epoch: the
// birth time where the file system records it, otherwise the time of the
// last modification.
Result<std::int64_t> creationTime(const std::string& path);

// Bytes available to this process on the volume that holds the path.
Result<std::uint64_t> freeSpace(const std::string& path);

} // namespace platform::file
