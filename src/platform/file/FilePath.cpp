#include "platform/file/FilePath.h"

#include "platform/file/detail/PathText.h"
#include "platform/runtime/Runtime.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>

namespace platform::file {

namespace {

QString q(std::string_view s)
{
    return detail::pathText(s);
}

// No file has a NUL in its name, and the system calls would take the path
// cut at it ("/root/..\0" opens the parent of the root).
bool hasNul(std::string_view s)
{
    return s.find('\0') != std::string_view::npos;
}

std::string s(const QString& q)
{
    return q.toStdString();
}

QString cleanQ(const QString& path)
{
    if (path.isEmpty()) return path;
    QString out = QDir::cleanPath(path);
    // cleanPath keeps ".." steps above the root ("/../a"); there is nothing
    // above the root, so they go.
    while (out.startsWith(QLatin1String("/.."))) {
        if (out.size() == 3) return QStringLiteral("/");
        if (out.at(3) != QLatin1Char('/')) break; // a name such as "/..x"
        out.remove(0, 3);
    }
    return out;
}

// Absolute and normalised, relative arguments taken against the working directory.
QString absoluteQ(std::string_view path)
{
    QString p = q(path);
    if (!QDir::isAbsolutePath(p)) p = QDir::currentPath() + QLatin1Char('/') + p;
    return cleanQ(p);
}

bool insideQ(const QString& path, const QString& folder, bool orSame)
{
    if (path == folder) return orSame;
    if (folder == QLatin1String("/")) return path.startsWith(QLatin1Char('/'));
    return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

std::optional<QString> schemeRoot(UrlScheme scheme)
{
    if (scheme == UrlScheme::File) return QStringLiteral("/");
    if (!Runtime::hasInstance()) return std::nullopt;
    const auto& rt = Runtime::instance();
    const std::string& dir = scheme == UrlScheme::App ? rt.installDirectory() : rt.storageDirectory();
    if (dir.empty()) return std::nullopt;
    return absoluteQ(dir);
}

} // namespace

bool isAbsolute(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

std::string normalize(std::string_view path)
{
    if (hasNul(path)) return {};
    return s(cleanQ(q(path)));
}

std::string resolve(std::string_view base, std::string_view relative)
{
    if (hasNul(base) || hasNul(relative)) return {};
    if (isAbsolute(relative) || base.empty()) return normalize(relative);
    return s(cleanQ(q(base) + QLatin1Char('/') + q(relative)));
}

std::optional<std::string> resolveInside(std::string_view folder, std::string_view relative)
{
    if (hasNul(folder) || hasNul(relative)) return std::nullopt;
    std::string out = resolve(folder, relative);
    if (!isInside(out, folder)) return std::nullopt;
    return out;
}

std::string relativePath(std::string_view from, std::string_view to)
{
    return s(QDir(absoluteQ(from)).relativeFilePath(absoluteQ(to)));
}

bool isInside(std::string_view path, std::string_view folder)
{
    if (hasNul(path) || hasNul(folder)) return false;
    return insideQ(absoluteQ(path), absoluteQ(folder), false);
}

bool isSameOrInside(std::string_view path, std::string_view folder)
{
    if (hasNul(path) || hasNul(folder)) return false;
    return insideQ(absoluteQ(path), absoluteQ(folder), true);
}

std::string toUrl(std::string_view path)
{
    return s(QUrl::fromLocalFile(absoluteQ(path)).toString(QUrl::FullyEncoded));
}

std::optional<std::string> toUrl(std::string_view path, UrlScheme scheme)
{
    if (scheme == UrlScheme::File) return toUrl(path);
    auto root = schemeRoot(scheme);
    if (!root) return std::nullopt;
    const QString abs = absoluteQ(path);
    if (!insideQ(abs, *root, true)) return std::nullopt;
    QUrl url;
    url.setScheme(scheme == UrlScheme::App ? QStringLiteral("app") : QStringLiteral("app-storage"));
    const QString rest = abs.mid(*root == QLatin1String("/") ? 0 : root->size());
    url.setPath(rest.isEmpty() ? QStringLiteral("/") : rest, QUrl::DecodedMode);
    return s(url.toString(QUrl::FullyEncoded));
}

std::optional<std::string> fromUrl(std::string_view text)
{
    const QUrl url(q(text), QUrl::TolerantMode);
    if (!url.isValid() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty() || url.port() != -1)
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    UrlScheme kind;
    if (scheme == QLatin1String("file")) kind = UrlScheme::File;
    else if (scheme == QLatin1String("app")) kind = UrlScheme::App;
    else if (scheme == QLatin1String("app-storage")) kind = UrlScheme::AppStorage;
    else return std::nullopt;

    const QString path = url.path(QUrl::FullyDecoded);
    if (path.contains(QChar(0))) return std::nullopt;
    const QString host = url.host();

    if (kind == UrlScheme::File) {
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) return std::nullopt;
        if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
        return s(cleanQ(path));
    }
    if (!host.isEmpty()) return std::nullopt;
    auto root = schemeRoot(kind);
    if (!root) return std::nullopt;
    // The URL names something in its directory and nowhere else: ".." steps
    // that climb out of it make the URL invalid rather than reaching outside.
    const QString out = cleanQ(*root + QLatin1Char('/') + path);
    if (!insideQ(out, *root, true)) return std::nullopt;
    return s(out);
}

std::optional<std::string> toNativePath(std::string_view text)
{
    if (isAbsolute(text)) {
        if (hasNul(text)) return std::nullopt;
        return normalize(text);
    }
    return fromUrl(text);
}

} // namespace platform::file
