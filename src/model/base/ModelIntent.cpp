#include "model/base/ModelIntent.h"

#include "platform/file/FilePath.h"

#include <QFileInfo>
#include <QString>

namespace model::base {

bool ModelIntent::sourceExists() const
{
    if (!source) return true;
    const std::string& s = *source;
    const auto colon = s.find(':');
    const std::string_view scheme = colon == std::string::npos ? std::string_view(s) : std::string_view(s).substr(0, colon);
    if (scheme != "file" && scheme != "app" && scheme != "app-storage") return true;
    const auto path = platform::file::fromUrl(s);
    if (!path) return false;
    return QFileInfo::exists(QString::fromStdString(*path));
}

} // namespace model::base
