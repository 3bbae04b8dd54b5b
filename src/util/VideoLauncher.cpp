#include "util/VideoLauncher.h"

#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"
#include "platform/runtime/Runtime.h"

#include <QMimeDatabase>
#include <QString>

#include <exception>

namespace util {

namespace {

// Catalogue files are downloaded; only a video goes to the platform, so a
// program or launcher file in the catalogue is never started this way. The
// platform picks the program by the file's name, so the name decides: a
// script named like a video by its content would still be run as a script.
bool isVideo(const std::string& path)
{
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
    return type.name().startsWith(QLatin1String("video/"));
}

} // namespace

bool VideoLauncher::play(const std::string& source)
{
    try {
        if (!platform::Runtime::hasCurrent()) return false;
        const auto path = platform::file::toNativePath(source);
        if (!path || !platform::file::exists(*path) || platform::file::isDirectory(*path)) return false;
        if (!isVideo(*path)) return false;
        return platform::Runtime::current().openFile(*path);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace util
