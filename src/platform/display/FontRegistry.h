#pragma once

#include "platform/display/TextFormat.h"

#include <QFont>
#include <QStringList>

#include <compare>
#include <map>
#include <string>
#include <vector>

namespace platform::display {

// The fonts texts are set in: fonts embedded with the app, registered from
// their files under the names the app's look refers to them by, and the
// device's installed families. Needs a QGuiApplication; UI thread only.
//
// A font list ("Arial,_sans,_serif") is tried name by name:
// - a registered name gives its embedded face;
// - "_sans", "_serif" and "_typewriter" give the device's generic sans-serif,
//   serif and monospaced families;
// - any other name gives the installed family of that name; Arial, Times New
//   Roman and Courier New fall back to the metric-compatible Liberation
//   families when they are not installed, so texts measure alike everywhere.
// Names that give no font are skipped; a list that gives none at all is set
// in the generic sans-serif family.
//
// Asking the font database whether a family is installed goes through the
// system's font matching, which is slow next to laying out a short label, so
// a font list is resolved once and its fonts are kept by list, size and style
// flags; registering or unregistering a font drops what was kept.
class FontRegistry {
public:
    // The one registry of the process (the font database is process-wide).
    static FontRegistry& instance();

    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // Loads a font file (a path or a Qt resource path) and registers its face
    // under `name`, replacing an earlier registration of that name. False
    // when the file cannot be read as a font; nothing changes then.
    bool registerFont(const std::string& name, const std::string& filePath);
    bool isRegistered(const std::string& name) const;
    // Drops the registration and the face it loaded.
    void unregisterFont(const std::string& name);

    // The families a font list resolves to, in the order they are tried.
    QStringList families(const std::string& fontList) const;

    // The font of a format at its pixel size, with weight, slant and underline.
    QFont font(const TextFormat& format) const;
    // The same for a font list and the style flags alone.
    QFont font(const std::string& fontList, int pixelSize, bool bold, bool italic, bool underline) const;

private:
    FontRegistry() = default;

    struct Face {
        int id = -1;
        QString family;
        int weight = QFont::Normal;
        bool italic = false;
    };
    // One name of a font list, resolved.
    struct Resolved {
        QString family;
        const Face* face = nullptr;
    };
    struct FontKey {
        std::string fontList;
        int pixelSize;
        bool bold, italic, underline;
        auto operator<=>(const FontKey&) const = default;
    };
    // Valid until the next call that registers, unregisters or resolves.
    const std::vector<Resolved>& resolve(const std::string& fontList) const;
    std::vector<Resolved> resolveUncached(const std::string& fontList) const;
    QString genericFamily(QFont::StyleHint hint) const;
    void forgetResolved();

    std::map<std::string, Face, std::less<>> _faces;
    mutable std::map<int, QString> _generic;
    mutable std::map<std::string, std::vector<Resolved>, std::less<>> _resolved;
    mutable std::map<FontKey, QFont> _fonts;
};

} // namespace platform::display
