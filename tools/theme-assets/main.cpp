// Draws the theme's pictures into the install directories of the build:
//
//   kol-theme-assets --font=FILE ROOT...
//
// writes ROOT/assets/theme/velmo/{sd,hd,scale,fixed} below every ROOT,
// replacing what was there. FILE is the typeface the key labels of the code
// keyboard are set in. The output depends on nothing but the program and the
// typeface, so every run writes the same bytes.
#include "ThemeArtwork.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    QString fontFile;
    QStringList roots;
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg.startsWith("--font=")) fontFile = arg.mid(7);
        else roots.push_back(arg);
    }
    if (fontFile.isEmpty() || roots.isEmpty()) {
        err << "usage: kol-theme-assets --font=FILE ROOT...\n";
        return 2;
    }
    const int id = QFontDatabase::addApplicationFont(fontFile);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        err << "cannot load the typeface " << fontFile << "\n";
        return 1;
    }
    const auto all = themeartwork::pictures(families.front());
    for (const QString& root : roots) {
        QString error;
        if (!themeartwork::writeFolders(root, all, &error)) {
            err << error << "\n";
            return 1;
        }
    }
    return 0;
}
