#pragma once

#include <optional>
#include <string>
#include <string_view>

// Paths are native, UTF-8, with "/" as the separator. Every function here is
// lexical: nothing touches the file system and symbolic links are not
// followed, so a containment test holds for the path as written. Paths keep
// every character as written (a byte-order mark at the start is a character
// of the first name like any other). No path holds a NUL byte: the system
// would take the path cut at it, so a NUL makes a path name no file.
namespace platform::file {

// The three kinds of file URL. "app:/x" names x below the install directory,
// "app-storage:/x" x below the storage directory (both from
// platform::Runtime), "file:///x" the native path /x.
enum class UrlScheme { File, App, AppStorage };

// Whether the text is a URL of one of those schemes: the part before its
// first ":" is "file", "app" or "app-storage", in any letter case (schemes
// are case-insensitive). Only the scheme is looked at ("file:" is one, a
// text without ":" never is); fromUrl() tells whether the rest names a path.
bool isFileUrl(std::string_view text);

bool isAbsolute(std::string_view path);

// Collapses repeated separators, drops "." steps and resolves ".." steps
// against the step before them; no trailing separator (except the root "/").
// A ".." above the root of an absolute path stays at the root; a relative
// path keeps the ".." steps it cannot resolve ("a/../../b" gives "../b").
// The empty path stays empty, and a path with a NUL gives the empty path.
// Normalising a normalised path changes nothing.
std::string normalize(std::string_view path);

// `relative` resolved against the folder `base`, normalised. An absolute
// `relative` stands for itself. The empty path when either holds a NUL.
std::string resolve(std::string_view base, std::string_view relative);

// As resolve(), but only when the result lies strictly below `folder`;
// otherwise (".." steps out of it, an absolute path elsewhere, the folder
// itself, a NUL in either) nothing.
std::optional<std::string> resolveInside(std::string_view folder, std::string_view relative);

// The path that leads from the folder `from` to `to`: "." when they are the
// same, with leading ".." steps when `to` is not below `from`. Relative
// arguments are taken against the current working directory.
std::string relativePath(std::string_view from, std::string_view to);

// Whether `path` lies strictly below `folder` once both are normalised
// ("/a/b/c" is inside "/a/b", "/a/bc" and "/a/b" itself are not). Relative
// arguments are taken against the current working directory. False when
// either holds a NUL.
bool isInside(std::string_view path, std::string_view folder);
// isInside, or the same folder.
bool isSameOrInside(std::string_view path, std::string_view folder);

// The percent-encoded "file:" URL of a native path ("file:///a%20b").
std::string toUrl(std::string_view path);
// The URL of a path with the given scheme; nothing when the path is not in
// that scheme's directory (or there is no runtime to say where it is).
std::optional<std::string> toUrl(std::string_view path, UrlScheme scheme);

// The native path a file URL names; nothing for another scheme, a malformed
// URL, a URL with a host, query or fragment, a NUL byte, or an "app" or
// "app-storage" URL that climbs out of its directory.
std::optional<std::string> fromUrl(std::string_view url);

// A text that is either an absolute native path or a file URL, as a
// normalised native path; nothing for anything else (a relative path, a web
// address).
std::optional<std::string> toNativePath(std::string_view text);

} // namespace platform::file
