#pragma once

// Real picture files in a temporary folder for the blocks that load them.

#include "model/base/ModelImage.h"
#include "platform/file/FilePath.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace contenttest {

class PictureFiles {
public:
    // A PNG of that size; answers its file URL.
    std::string picture(const std::string& name, int w, int h, QRgb colour = 0xFF3366AA)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = _dir.filePath(QString::fromStdString(name));
        image.save(path, "PNG");
        return platform::file::toUrl(path.toStdString());
    }
    // A file that does not decode.
    std::string broken(const std::string& name)
    {
        const QString path = _dir.filePath(QString::fromStdString(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("no picture at all");
        return platform::file::toUrl(path.toStdString());
    }
    std::string missing(const std::string& name) const
    {
        return platform::file::toUrl(_dir.filePath(QString::fromStdString(name)).toStdString());
    }
    std::string path(const std::string& name) const
    {
        return _dir.filePath(QString::fromStdString(name)).toStdString();
    }

    // An image model with the given sources (empty: none for that definition).
    static std::shared_ptr<model::base::ModelImage> image(const std::string& sd, const std::string& hd = {})
    {
        auto m = std::make_shared<model::base::ModelImage>();
        if (!sd.empty()) m->source["sd"] = sd;
        if (!hd.empty()) m->source["hd"] = hd;
        return m;
    }

private:
    QTemporaryDir _dir;
};

} // namespace contenttest
