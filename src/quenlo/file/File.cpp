/*
 * Fixes a path as one absolute string at construction, which every later query hands to the
 * platform's file functions.
 */
#include "quenlo/file/File.h"

#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"

#include <QDir>

namespace quenlo::file {

File::File(std::string_view nativePath)
{
    if (platform::file::isAbsolute(nativePath)) {
        _path = platform::file::normalize(nativePath);
    } else {
        // The working directory is read once, here, so changing it later does not move an existing
        // File.
        _path = platform::file::resolve(QDir::currentPath().toStdString(), nativePath);
    }
}

std::optional<File> File::fromText(std::string_view text)
{
    auto path = platform::file::toNativePath(text);
    if (!path) return std::nullopt;
    return File(*path);
}

std::string File::url() const
{
    return platform::file::toUrl(_path);
}

bool File::exists() const
{
    return platform::file::exists(_path);
}

bool File::isDirectory() const
{
    return platform::file::isDirectory(_path);
}

} // namespace quenlo::file
