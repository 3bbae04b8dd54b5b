#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPainter;

// The theme's pictures, drawn with QPainter: every name the theme prepares,
// the loader frames and the code keyboard's skins. Each is drawn at its
// design size for "sd" and at twice that for "hd"; "gradient-gray", whose
// regions are the same in both definitions, is drawn once for "fixed".
// The same input gives the same bytes.
namespace themeartwork {

enum class Folder { Definition, Fixed };

struct Picture {
    QString name;
    // Design size: the "sd" size in pixels.
    int width;
    int height;
    Folder folder;
    // Draws into a painter whose units are design pixels.
    std::function<void(QPainter&, double w, double h)> draw;
};

// Every picture; `glyphFamily` is the family the key labels are set in.
std::vector<Picture> pictures(const QString& glyphFamily);

// Writes the "sd", "hd", "scale" (empty) and "fixed" folders below
// `root`/assets/theme/velmo, replacing what was there. False (with a
// message) when a file cannot be written.
bool writeFolders(const QString& root, const std::vector<Picture>& all, QString* error);

} // namespace themeartwork
