/*
 * Splits one fuzz input into paths and URLs and throws a Violation, through FUZZ_CHECK, when the
 * platform's path functions contradict each other. filePath takes a selector byte, a first text
 * and the rest; both texts go through checkNormalized, the rest also through checkResolveInside in
 * a folder the selector picks, and through checkUrl twice, bare and behind a scheme prefix. The
 * small helpers restate the path rules on plain strings, so a check need not rely only on the
 * functions it tests.
 */
#include "targets/FuzzCheck.h"
#include "targets/FuzzInput.h"
#include "targets/FuzzRuntime.h"
#include "targets/Targets.h"

#include "platform/file/FilePath.h"

#include <QStringDecoder>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

namespace fuzzing {

namespace {

namespace file = platform::file;

bool hasNul(std::string_view s)
{
    return s.find('\0') != std::string_view::npos;
}

bool validUtf8(std::string_view s)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call. ConvertInitialBom keeps a leading byte order mark as a character.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // The decoder works lazily: only the conversion to QString runs it, so hasError() means
    // nothing before this line.
    const QString ignored = decoder(QByteArrayView(s.data(), qsizetype(s.size())));
    return !decoder.hasError();
}

std::vector<std::string_view> names(std::string_view path)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // `<=` lets a trailing slash yield a last empty name: "a/" gives "a" and "", and an empty path
    // gives one empty name.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        out.push_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return out;
}

// Only names: no empty step, no "." or "..".
bool plainNames(std::string_view path)
{
    // One leading slash is the root, not an empty step. "/" alone still leaves an empty name and
    // so is not plain.
    const auto steps = names(file::isAbsolute(path) ? path.substr(1) : path);
    for (std::string_view n : steps)
        if (n.empty() || n == "." || n == "..") return false;
    return true;
}

bool below(std::string_view path, std::string_view folder)
{
    // "/" already ends in its slash; the general test would look for a second one and refuse "/a".
    if (folder == "/") return path.size() > 1 && path.front() == '/';
    // The length test comes first, which keeps the index in range and refuses the folder itself.
    // The slash test refuses siblings: "/fuzz/rooted" has 'e' where "/fuzz/root" needs '/'.
    return path.size() > folder.size() + 1 && path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
}

void checkNormalized(std::string_view path)
{
    const std::string n = file::normalize(path);
    if (hasNul(path)) {
        FUZZ_CHECK(n.empty(), "a path with a NUL normalised to " + printable(n));
        return;
    }
    FUZZ_CHECK(n.empty() == path.empty(), printable(path) + " -> " + printable(n));
    if (n.empty()) return;
    // Normalising must be idempotent, or two spellings of one path could compare as different.
    FUZZ_CHECK(file::normalize(n) == n, printable(path) + " -> " + printable(n) + " -> " + printable(file::normalize(n)));
    FUZZ_CHECK(file::isAbsolute(n) == file::isAbsolute(path), printable(path) + " -> " + printable(n));
    // "/" and "." are the two results whose split holds an empty or "." step, so they skip the
    // step rules.
    if (n != "/" && n != ".") {
        const auto steps = names(file::isAbsolute(n) ? std::string_view(n).substr(1) : std::string_view(n));
        bool leading = true; // a relative path keeps the ".." steps it cannot resolve, all in front
        for (std::string_view s : steps) {
            FUZZ_CHECK(!s.empty() && s != ".", printable(path) + " -> " + printable(n));
            if (s == "..") {
                FUZZ_CHECK(leading && !file::isAbsolute(n), printable(path) + " -> " + printable(n));
            } else {
                leading = false;
            }
        }
    }
    // Nothing to collapse: every character stays.
    if (plainNames(path) && validUtf8(path))
        FUZZ_CHECK(n == path, printable(path) + " -> " + printable(n));
}

void checkResolveInside(std::string_view folder, std::string_view relative)
{
    const auto r = file::resolveInside(folder, relative);
    if (hasNul(relative) || hasNul(folder)) {
        // The message reads *r only when the check fails, which is when r holds a value.
        FUZZ_CHECK(!r, "resolved with a NUL: " + printable(*r));
        return;
    }
    const std::string root = file::normalize(folder);
    if (r) {
        FUZZ_CHECK(below(*r, root), printable(relative) + " in " + printable(root) + " -> " + printable(*r));
        FUZZ_CHECK(file::normalize(*r) == *r, printable(*r));
        FUZZ_CHECK(file::isInside(*r, folder), printable(*r));
        for (std::string_view s : names(std::string_view(*r).substr(1)))
            FUZZ_CHECK(s != "..", printable(*r));
    } else if (!file::isAbsolute(relative) && !relative.empty() && plainNames(relative) && validUtf8(relative)) {
        // Refusing is a correct answer for absolute, empty, dotted or badly encoded input; only a
        // plain relative path must resolve.
        FUZZ_CHECK(false, "a plain relative path refused: " + printable(relative) + " in " + printable(root));
    }
    // Inside is strict: a folder does not lie inside itself.
    FUZZ_CHECK(!file::isInside(folder, folder), printable(folder));
}

void checkUrl(std::string_view url)
{
    auto& rt = runtime();
    const auto path = file::fromUrl(url);
    if (!path) return;
    FUZZ_CHECK(file::isAbsolute(*path) && !hasNul(*path), printable(url) + " -> " + printable(*path));
    FUZZ_CHECK(file::normalize(*path) == *path, printable(url) + " -> " + printable(*path));
    // The scheme as the URL reader saw it.
    const QString scheme = QUrl(QString::fromUtf8(url.data(), qsizetype(url.size())), QUrl::TolerantMode).scheme().toLower();
    std::optional<file::UrlScheme> kind;
    std::string root;
    if (scheme == QLatin1String("app")) {
        kind = file::UrlScheme::App;
        root = rt.installDirectory();
    } else if (scheme == QLatin1String("app-storage")) {
        kind = file::UrlScheme::AppStorage;
        root = rt.storageDirectory();
    }
    // Other schemes, "file" among them, have no root of their own, so the checks above are all
    // that apply.
    if (!kind) return;
    FUZZ_CHECK(*path == root || below(*path, root), printable(url) + " names " + printable(*path) + " outside " + printable(root));
    // And back: the path's URL names the same path.
    const auto again = file::toUrl(*path, *kind);
    FUZZ_CHECK(again, printable(*path) + " has no URL of its scheme");
    // Both sides are optionals and path holds a value, so a URL that cannot be read back also
    // fails here.
    FUZZ_CHECK(file::fromUrl(*again) == path, printable(url) + " -> " + printable(*path) + " -> " + printable(*again));
}

} // namespace

// The input: a selector byte, a first text (a path, or the folder to resolve
// in) and the rest (a path, a relative path or a URL).
void filePath(std::string_view input)
{
    auto& rt = runtime();
    FuzzInput in(input);
    const std::uint8_t selector = in.byte();
    const std::string first(in.text());
    const std::string rest(in.rest());

    checkNormalized(first);
    checkNormalized(rest);

    // Folders are absolute: a relative one is taken against the working directory.
    const std::string folders[] = {"/fuzz/root", rt.installDirectory(), "/", file::isAbsolute(first) ? first : "/fuzz"};
    checkResolveInside(folders[selector % 4], rest);

    checkUrl(rest);
    const char* schemes[] = {"app:", "app-storage:", "file://", "app:/", "app-storage:/", "file:"};
    checkUrl(schemes[(selector / 4) % 6] + rest);

    const bool inside = file::isInside(first, rest);
    FUZZ_CHECK(!inside || file::isSameOrInside(first, rest), printable(first) + " in " + printable(rest));
}

} // namespace fuzzing
