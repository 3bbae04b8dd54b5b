#include "platform/file/FilePath.h"

#include "platform/file/detail/PathText.h"
#include "platform/runtime/Runtime.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace platform::file {

namespace {

QString q(std::string_view s)
{
    return detail::pathText(s);
}

std::string s(const QString& q)
{
    return q.toStdString();
}

// No file has a NUL in its name, and the system calls would take the path
// cut at it ("/root/..\0" opens the parent of the root).
bool hasNul(std::string_view s)
{
    return s.find('\0') != std::string_view::npos;
}

// The lexical clean-up, byte by byte, so every character of a name stays as
// it is (QDir::cleanPath rebuilds the text and drops a leading U+FEFF):
// repeated separators and "." steps go, ".." steps take the step before them
// along, ".." above the root of an absolute path goes, and a relative path
// keeps in front the ".." steps it cannot resolve.
std::string clean(std::string_view path)
{
    if (path.empty()) return {};
    const bool absolute = path.front() == '/';
    std::vector<std::string_view> steps;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view step = path.substr(start, end - start);
        if (step == "..") {
            if (!steps.empty() && steps.back() != "..") steps.pop_back();
            else if (!absolute) steps.push_back(step);
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i) out += '/';
        out += steps[i];
    }
    if (out.empty()) out = ".";
    return out;
}

// Absolute and normalised, relative arguments taken against the working directory.
std::string absolute(std::string_view path)
{
    if (isAbsolute(path)) return clean(path);
    return clean(s(QDir::currentPath()) + "/" + std::string(path));
}

bool inside(std::string_view path, std::string_view folder, bool orSame)
{
    if (path == folder) return orSame;
    if (folder == "/") return isAbsolute(path);
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
}

std::optional<std::string> schemeRoot(UrlScheme scheme)
{
    if (scheme == UrlScheme::File) return std::string("/");
    if (!Runtime::hasCurrent()) return std::nullopt;
    const auto& rt = Runtime::current();
    const std::string& dir = scheme == UrlScheme::App ? rt.installDirectory() : rt.storageDirectory();
    if (dir.empty()) return std::nullopt;
    return absolute(dir);
}

} // namespace

bool isAbsolute(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

std::string normalize(std::string_view path)
{
    if (hasNul(path)) return {};
    return clean(path);
}

std::string resolve(std::string_view base, std::string_view relative)
{
    if (hasNul(base) || hasNul(relative)) return {};
    if (isAbsolute(relative) || base.empty()) return normalize(relative);
    return clean(std::string(base) + "/" + std::string(relative));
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
    return s(QDir(q(absolute(from))).relativeFilePath(q(absolute(to))));
}

bool isInside(std::string_view path, std::string_view folder)
{
    if (hasNul(path) || hasNul(folder)) return false;
    return inside(absolute(path), absolute(folder), false);
}

bool isSameOrInside(std::string_view path, std::string_view folder)
{
    if (hasNul(path) || hasNul(folder)) return false;
    return inside(absolute(path), absolute(folder), true);
}

std::string toUrl(std::string_view path)
{
    return s(QUrl::fromLocalFile(q(absolute(path))).toString(QUrl::FullyEncoded));
}

std::optional<std::string> toUrl(std::string_view path, UrlScheme scheme)
{
    if (scheme == UrlScheme::File) return toUrl(path);
    auto root = schemeRoot(scheme);
    if (!root) return std::nullopt;
    const std::string abs = absolute(path);
    if (!inside(abs, *root, true)) return std::nullopt;
    QUrl url;
    url.setScheme(scheme == UrlScheme::App ? QStringLiteral("app") : QStringLiteral("app-storage"));
    const std::string rest = abs.substr(*root == "/" ? 0 : root->size());
    url.setPath(rest.empty() ? QStringLiteral("/") : q(rest), QUrl::DecodedMode);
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

    // Decoded here rather than by QUrl, which turns noncharacters such as
    // U+FFFF into replacement characters: a file's URL names that file.
    const QString path = q(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    if (path.contains(QChar(0))) return std::nullopt;
    const QString host = url.host();

    if (kind == UrlScheme::File) {
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) return std::nullopt;
        if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
        return clean(s(path));
    }
    if (!host.isEmpty()) return std::nullopt;
    auto root = schemeRoot(kind);
    if (!root) return std::nullopt;
    // The URL names something in its directory and nowhere else: ".." steps
    // that climb out of it make the URL invalid rather than reaching outside.
    const std::string out = clean(*root + "/" + s(path));
    if (!inside(out, *root, true)) return std::nullopt;
    return out;
}

std::optional<std::string> toNativePath(std::string_view text)
{
    if (isAbsolute(text)) {
        if (hasNul(text)) return std::nullopt;
        return normalize(text);
    }
    return fromUrl(text);
}

bool isFileUrl(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view scheme = text.substr(0, colon);
    auto is = [&](std::string_view name) {
        return scheme.size() == name.size()
            && std::equal(scheme.begin(), scheme.end(), name.begin(), [](char a, char b) {
                   return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
               });
    };
    return is("file") || is("app") || is("app-storage");
}

} // namespace platform::file
