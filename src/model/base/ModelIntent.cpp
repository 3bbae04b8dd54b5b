/*
 * Answers whether an intent's target exists, asking the file system only for file URLs that yield
 * a path.
 */
#include "model/base/ModelIntent.h"

#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"

namespace model::base {

bool ModelIntent::sourceExists() const
{
    if (!source || !platform::file::isFileUrl(*source)) return true;
    const auto path = platform::file::fromUrl(*source);
    return path && platform::file::exists(*path);
}

} // namespace model::base
