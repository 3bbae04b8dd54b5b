#include "platform/display/FontRegistry.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include <algorithm>

namespace platform::display {

namespace {

QString trimmed(std::string_view name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size())).trimmed();
}

// Metric-compatible stand-ins for the common proprietary families.
QString metricAlias(const QString& family)
{
    static const std::pair<const char*, const char*> aliases[] = {
        {"arial", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
    };
    const QString lower = family.toLower();
    for (const auto& [from, to] : aliases)
        if (lower == QLatin1String(from)) return QString::fromLatin1(to);
    return {};
}

// Past this many kept entries the caches start over; an app sets its texts in
// a few dozen formats, so this only bounds lists that come with content.
constexpr std::size_t kMaxCached = 512;

} // namespace

FontRegistry& FontRegistry::instance()
{
    static FontRegistry registry;
    return registry;
}

bool FontRegistry::registerFont(const std::string& name, const std::string& filePath)
{
    const QString path = QString::fromStdString(filePath);
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) return false;
    const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
    if (loaded.isEmpty()) {
        QFontDatabase::removeApplicationFont(id);
        return false;
    }
    Face face;
    face.id = id;
    face.family = loaded.front();
    // The file's own weight and slant pick this face when several files
    // share one family name.
    const QRawFont raw(path, 12);
    if (raw.isValid()) {
        face.weight = raw.weight();
        // QRawFont reports some light faces (an "ExtraLight" style) as
        // normal, which would pick the family's regular face instead; the
        // font database knows the style's own weight.
        const int styleWeight = QFontDatabase::weight(face.family, raw.styleName());
        if (styleWeight > 0) face.weight = styleWeight;
        face.italic = raw.style() != QFont::StyleNormal;
    }
    unregisterFont(name);
    _faces.emplace(name, face);
    // The new face can change what any list resolves to, and its family is
    // now an installed one.
    forgetResolved();
    return true;
}

bool FontRegistry::isRegistered(const std::string& name) const
{
    return _faces.find(name) != _faces.end();
}

void FontRegistry::unregisterFont(const std::string& name)
{
    auto it = _faces.find(name);
    if (it == _faces.end()) return;
    QFontDatabase::removeApplicationFont(it->second.id);
    _faces.erase(it);
    forgetResolved();
}

void FontRegistry::forgetResolved()
{
    _resolved.clear();
    _fonts.clear();
}

QString FontRegistry::genericFamily(QFont::StyleHint hint) const
{
    auto it = _generic.find(int(hint));
    if (it != _generic.end()) return it->second;
    const char* alias = hint == QFont::Serif ? "serif" : hint == QFont::TypeWriter ? "monospace" : "sans-serif";
    QFont probe(QString::fromLatin1(alias));
    probe.setStyleHint(hint);
    QString family = QFontInfo(probe).family();
    if (family.isEmpty()) family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    _generic.emplace(int(hint), family);
    return family;
}

const std::vector<FontRegistry::Resolved>& FontRegistry::resolve(const std::string& fontList) const
{
    auto it = _resolved.find(fontList);
    if (it != _resolved.end()) return it->second;
    if (_resolved.size() >= kMaxCached) _resolved.clear();
    return _resolved.emplace(fontList, resolveUncached(fontList)).first->second;
}

std::vector<FontRegistry::Resolved> FontRegistry::resolveUncached(const std::string& fontList) const
{
    std::vector<Resolved> out;
    auto add = [&](const QString& family, const Face* face) {
        if (family.isEmpty()) return;
        for (const auto& r : out)
            if (r.family.compare(family, Qt::CaseInsensitive) == 0) return;
        out.push_back({family, face});
    };
    std::string_view rest = fontList;
    while (true) {
        const auto comma = rest.find(',');
        const std::string_view part = rest.substr(0, comma);
        const QString name = trimmed(part);
        if (!name.isEmpty()) {
            auto face = _faces.find(name.toStdString());
            if (face != _faces.end()) {
                add(face->second.family, &face->second);
            } else if (name == QLatin1String("_sans")) {
                add(genericFamily(QFont::SansSerif), nullptr);
            } else if (name == QLatin1String("_serif")) {
                add(genericFamily(QFont::Serif), nullptr);
            } else if (name == QLatin1String("_typewriter")) {
                add(genericFamily(QFont::TypeWriter), nullptr);
            } else if (QFontDatabase::hasFamily(name)) {
                add(name, nullptr);
            } else {
                const QString alias = metricAlias(name);
                if (!alias.isEmpty() && QFontDatabase::hasFamily(alias)) add(alias, nullptr);
            }
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (out.empty()) add(genericFamily(QFont::SansSerif), nullptr);
    return out;
}

QStringList FontRegistry::families(const std::string& fontList) const
{
    QStringList list;
    for (const auto& r : resolve(fontList)) list.push_back(r.family);
    return list;
}

QFont FontRegistry::font(const std::string& fontList, int pixelSize, bool bold, bool italic, bool underline) const
{
    FontKey key{fontList, pixelSize, bold, italic, underline};
    auto kept = _fonts.find(key);
    if (kept != _fonts.end()) return kept->second;

    const auto& resolved = resolve(fontList);
    QStringList list;
    for (const auto& r : resolved) list.push_back(r.family);

    QFont f;
    f.setFamilies(list);
    f.setPixelSize(std::max(1, pixelSize));
    int weight = bold ? QFont::Bold : QFont::Normal;
    bool slanted = italic;
    if (const Face* face = resolved.front().face) {
        weight = bold ? std::max(face->weight, int(QFont::Bold)) : face->weight;
        slanted = italic || face->italic;
    }
    f.setWeight(QFont::Weight(weight));
    f.setItalic(slanted);
    f.setUnderline(underline);
    // Kerning and hinting stay at Qt's defaults; the same font measures the
    // same on every run, which is what layouts rely on.
    if (_fonts.size() >= kMaxCached) _fonts.clear();
    _fonts.emplace(std::move(key), f);
    return f;
}

QFont FontRegistry::font(const TextFormat& format) const
{
    return font(format.font, format.size, format.bold, format.italic, format.underline);
}

} // namespace platform::display
