/*
 * Compares the path and URL functions with tables of expected results, treating a path as text
 * whose dot steps are resolved from the names alone. A path that names no file comes back as an
 * empty string from normalize() and resolve(), and as nullopt from the functions that return an
 * optional. The app and app-storage schemes map to directories of the current runtime, so their
 * tests create a FakeRuntime first, and one test checks what happens when there is none.
 */
#include "platform/file/FilePath.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

using namespace platform::file;
using testsupport::FakeRuntime;

TEST(FilePath, NormalizeResolvesDotStepsLexically)
{
    // At the root ".." has no effect, while a relative path keeps the steps it cannot resolve: in
    // "a/../../b" the first ".." cancels "a" and the second stays, giving "../b". A relative path
    // that cancels out becomes ".", but an empty one stays empty. "..x" is an ordinary name.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/a/b/../c", "/a/c"},
        {"/a//b/./c/", "/a/b/c"},
        {"/a/b/..", "/a"},
        {"/..", "/"},
        {"/../../a", "/a"},
        {"/a/../../b", "/b"},
        {"/..x/y", "/..x/y"},
        {"a/../../b", "../b"},
        {"a/..", "."},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize(c.in), c.out) << c.in;
}

TEST(FilePath, ResolveJoinsAndAbsoluteReplaces)
{
    EXPECT_EQ(resolve("/base/build", "application/data/resources.xml"), "/base/build/application/data/resources.xml");
    EXPECT_EQ(resolve("/base/build/", "./a/../b"), "/base/build/b");
    // An absolute second argument discards the base, so resolve() does not keep a path within a
    // folder; resolveInside() does.
    EXPECT_EQ(resolve("/base/build", "/etc/passwd"), "/etc/passwd");
}

TEST(FilePath, InsideTestsSurviveDotDotAndPrefixTricks)
{
    // Both paths are normalised and compared by whole names: "/a/bc" begins with the text "/a/b"
    // but is not in that folder, and "/a/b/../../../etc" is really "/etc". `inside` is strict, so
    // a folder is not inside itself; `sameOrInside` adds that one case.
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
        bool sameOrInside;
    } cases[] = {
        {"/a/b/c", "/a/b", true, true},
        {"/a/b/c/d.txt", "/a/b/", true, true},
        {"/a/b", "/a/b", false, true},
        {"/a/b/", "/a/b", false, true},
        {"/a/bc", "/a/b", false, false},
        {"/a/bc/d", "/a/b", false, false},
        {"/a/b/../bc/x", "/a/b", false, false},
        {"/a/b/../../a/b/x", "/a/b", true, true},
        {"/a/b/c/../..", "/a/b", false, false},
        {"/a/b/./c", "/a/./b", true, true},
        {"/a", "/", true, true},
        {"/", "/", false, true},
        {"/a/b/../../../etc", "/a/b", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isInside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
        EXPECT_EQ(isSameOrInside(c.path, c.folder), c.sameOrInside) << c.path << " in " << c.folder;
    }
}

TEST(FilePath, ResolveInsideRefusesWhatLeavesTheFolder)
{
    EXPECT_EQ(resolveInside("/t/build", "a/b.png"), std::optional<std::string>("/t/build/a/b.png"));
    // Steps up are allowed as long as the result stays in the folder.
    EXPECT_EQ(resolveInside("/t/build", "a/../b.png"), std::optional<std::string>("/t/build/b.png"));
    // "../build2/x" shares the text "/t/build" with the folder yet lies beside it. The empty
    // string, "." and "a/.." give the folder itself, which is refused because the result must lie
    // below it.
    for (const char* bad : {"../x", "a/../../x", "../build2/x", "/etc/passwd", "", ".", "a/.."})
        EXPECT_EQ(resolveInside("/t/build", bad), std::nullopt) << bad;
}

TEST(FilePath, ANulMakesAPathNameNoFile)
{
    using namespace std::string_literals;
    // The s suffix keeps the full length of the literal, where a plain C string would end at its
    // first NUL. C file calls stop there too: "/root/..\0" would act as "/root/..", although its
    // last name is not "..". The checks below try the path in both argument positions.
    for (const std::string& path : {"..\0"s, "/root/..\0"s, "a\0b"s, "\0"s, "/root/a\0/../.."s}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(normalize(path), "");
        EXPECT_EQ(resolve("/root", path), "");
        EXPECT_EQ(resolve(path, "a"), "");
        EXPECT_EQ(resolveInside("/root", path), std::nullopt);
        EXPECT_EQ(resolveInside(path, "a"), std::nullopt);
        EXPECT_FALSE(isInside(path, "/root"));
        EXPECT_FALSE(isInside("/root/a", path));
        EXPECT_FALSE(isSameOrInside(path, "/root"));
        EXPECT_FALSE(isSameOrInside("/root", path));
    }
}

TEST(FilePath, PathsKeepEveryCharacterAndNormaliseOnce)
{
    // These are the three UTF-8 bytes of the mark. A decoder that dropped them would turn the
    // relative path below into the absolute "/etc/passwd".
    const std::string bom = "\xEF\xBB\xBF";
    // A leading byte-order mark is part of the first name: the path stays relative.
    EXPECT_EQ(normalize(bom + "/etc/passwd"), bom + "/etc/passwd");
    EXPECT_EQ(normalize(bom + bom + "x"), bom + bom + "x");
    EXPECT_EQ(normalize(bom + "//etc/./passwd/"), bom + "/etc/passwd");
    // The mark counts as one name: the first ".." cancels it and the second is left over.
    EXPECT_EQ(normalize(bom + "/../../etc"), "../etc");
    // Bytes that are no UTF-8 stay as they are too.
    EXPECT_EQ(normalize("/a/\xFF\xFE//b"), "/a/\xFF\xFE/b");
    EXPECT_EQ(resolve("/root", bom + "/etc/passwd"), "/root/" + bom + "/etc/passwd");
    EXPECT_EQ(resolveInside("/root", bom + "/etc/passwd"), std::optional<std::string>("/root/" + bom + "/etc/passwd"));
    // For the same reason the second ".." climbs out of "/root", and the result would be "/x".
    EXPECT_EQ(resolveInside("/root", bom + "/../../x"), std::nullopt);
    EXPECT_FALSE(isInside(bom + "/etc/passwd", "/etc"));
    EXPECT_EQ(toUrl("/a/" + bom + "b"), "file:///a/%EF%BB%BFb");

    for (const std::string path : {"/a/b/../c", "a/../../b", "/../..x/./y/", "./", "../..", "a//b/../..", "/",
                                   "\xEF\xBB\xBF/../a", "\xC3\xBC/./\xE2\x82\xAC", "..."}) {
        // A normalised path must come out unchanged when normalised again: "/../..x/./y/" becomes
        // "/..x/y", and there the "..x" must not be taken for a step up.
        const std::string once = normalize(path);
        EXPECT_EQ(normalize(once), once) << path;
    }
}

TEST(FilePath, RelativePathBetweenFolders)
{
    EXPECT_EQ(relativePath("/t/temp/build", "/t/temp/build/a/x.xml"), "a/x.xml");
    EXPECT_EQ(relativePath("/t/temp/build", "/t/temp/build"), ".");
    // Only "/t" is shared, so two steps up leave temp/build before the path goes down to build/a.
    EXPECT_EQ(relativePath("/t/temp/build", "/t/build/a"), "../../build/a");
    // Names are compared whole, so "bc" is a sibling of "b" and not a continuation of it.
    EXPECT_EQ(relativePath("/a/b", "/a/bc"), "../bc");
    // The base is normalised first: "/a/b/../c" is "/a/c", which leaves just "d".
    EXPECT_EQ(relativePath("/a/b/../c", "/a/c/d"), "d");
}

TEST(FilePath, FileUrlsArePercentEncodedAndRoundTrip)
{
    // Encoding works byte by byte: the space becomes one escape, the two UTF-8 bytes of ü become
    // two.
    EXPECT_EQ(toUrl("/tmp/a b/ü.txt"), "file:///tmp/a%20b/%C3%BC.txt");
    // Raw "%", "#" and "?" have a meaning of their own in a URL, so without escapes these names
    // would be cut short or misread on the way back.
    for (const char* path : {"/tmp/a b/ü.txt", "/tmp/100%/x#y?z.pdf", "/tmp/日本/Größe & Maß.xml", "/",
                             "/tmp/\xEF\xBF\xBF\xEF\xBF\xBE\xEF\xBB\xBF.txt"}) {
        const std::string url = toUrl(path);
        EXPECT_EQ(url.find(' '), std::string::npos) << url;
        EXPECT_EQ(fromUrl(url), std::optional<std::string>(path)) << url;
    }
}

TEST(FilePath, AppAndStorageUrlsMapToTheRuntimeDirectories)
{
    // While it exists, this is the current runtime, whose directories the two schemes are resolved
    // against.
    FakeRuntime rt;
    const std::string install = rt.installDirectory();
    const std::string storage = rt.storageDirectory();

    EXPECT_EQ(fromUrl("app:/assets/theme/a.png"), std::optional<std::string>(install + "/assets/theme/a.png"));
    // One slash or three after the scheme name the same path.
    EXPECT_EQ(fromUrl("app:///assets/a.png"), std::optional<std::string>(install + "/assets/a.png"));
    EXPECT_EQ(fromUrl("app-storage:/x%20y/%C3%BC.json"), std::optional<std::string>(storage + "/x y/ü.json"));
    EXPECT_EQ(fromUrl("APP-STORAGE:/x.json"), std::optional<std::string>(storage + "/x.json"));
    // The root of the scheme is the directory itself, without a trailing slash.
    EXPECT_EQ(fromUrl("app-storage:/"), std::optional<std::string>(storage));
    EXPECT_EQ(fromUrl("app:/a/../b"), std::optional<std::string>(install + "/b"));

    const std::string file = storage + "/Größe & Maß/.tolvo token";
    const auto url = toUrl(file, UrlScheme::AppStorage);
    ASSERT_TRUE(url);
    EXPECT_EQ(*url, "app-storage:/Gr%C3%B6%C3%9Fe%20&%20Ma%C3%9F/.tolvo%20token");
    EXPECT_EQ(fromUrl(*url), std::optional<std::string>(file));
    EXPECT_EQ(toUrl(storage, UrlScheme::AppStorage), std::optional<std::string>("app-storage:/"));
    EXPECT_EQ(toUrl(install + "/a b", UrlScheme::App), std::optional<std::string>("app:/a%20b"));
    // Not in the scheme's directory: no URL of that scheme.
    EXPECT_EQ(toUrl(install + "/x", UrlScheme::AppStorage), std::nullopt);
    // With "x/y" added directly, this is a sibling whose name merely begins with that of the
    // storage directory.
    EXPECT_EQ(toUrl(storage + "x/y", UrlScheme::AppStorage), std::nullopt);
}

TEST(FilePath, MalformedOrEscapingUrlsNameNoFile)
{
    FakeRuntime rt;
    // "%2E%2E" is ".." once decoded and "%00" is a NUL, so the checks have to look at the decoded
    // path. A query, a fragment, a user name or a foreign host makes the URL name no local file.
    for (const char* bad : {"app:/../x", "app-storage:/a/../../x", "app-storage:/%2E%2E/x", "http://host/x",
                            "file://server/share/x", "file:relative/x", "file:///a?b", "file:///a#b",
                            "file:///a%00b", "app://host/x", "data.json", "", "file://user@/x"})
        EXPECT_EQ(fromUrl(bad), std::nullopt) << bad;
    // "localhost" is accepted as a host and dropped from the path.
    EXPECT_EQ(fromUrl("file://localhost/tmp/x"), std::optional<std::string>("/tmp/x"));
    // A raw space is accepted when reading, although toUrl() writes it as %20.
    EXPECT_EQ(fromUrl("file:///tmp/a b"), std::optional<std::string>("/tmp/a b"));
}

TEST(FilePath, NativePathOrUrlText)
{
    EXPECT_EQ(toNativePath("/tmp/a/../b"), std::optional<std::string>("/tmp/b"));
    EXPECT_EQ(toNativePath("file:///tmp/a%20b"), std::optional<std::string>("/tmp/a b"));
    // There is no base folder to resolve a relative path against, so it is refused.
    EXPECT_EQ(toNativePath("a/b"), std::nullopt);
    EXPECT_EQ(toNativePath("https://host/a"), std::nullopt);
    // The explicit length of 4 keeps the NUL and the "b" after it in the string.
    EXPECT_EQ(toNativePath(std::string("/a\0b", 4)), std::nullopt);
}

TEST(FilePath, AppUrlsNeedARuntime)
{
    // Guards the premise: a runtime still alive from elsewhere would give the app URL a directory
    // to map to.
    ASSERT_FALSE(platform::Runtime::hasCurrent());
    EXPECT_EQ(fromUrl("app:/x"), std::nullopt);
    EXPECT_EQ(toUrl("/x", UrlScheme::App), std::nullopt);
    EXPECT_EQ(fromUrl("file:///x"), std::optional<std::string>("/x"));
}

TEST(FilePath, FileUrlsAreToldByTheirSchemeInAnyLetterCase)
{
    // Only the scheme decides, read as a whole up to the colon and without regard to letter case.
    // "file:relative/x" therefore counts although fromUrl() finds no path in it, while "apps:",
    // "fil:", a leading space or a word without a colon do not.
    const std::pair<const char*, bool> cases[] = {
        {"file:///tmp/x.png", true},
        {"FILE:///tmp/x.png", true},
        {"File://localhost/tmp/x", true},
        {"file:", true},
        {"file:relative/x", true}, // a file URL, if one that names no path
        {"app:/assets/a.png", true},
        {"APP:/assets/a.png", true},
        {"app-storage:/cache/b.json", true},
        {"App-Storage:/cache/b.json", true},
        {"http://host/x.png", false},
        {"HTTPS://host/x.png", false},
        {"apps:/x", false},
        {"app-storages:/x", false},
        {"files:///x", false},
        {"fil:///x", false},
        {" file:///x", false},
        {"/tmp/file:x", false},
        {"file", false},
        {"app", false},
        {"relative/app:x", false},
        {"/tmp/x.png", false},
        {"data.json", false},
        {"", false},
        {":", false},
        {"app-\xC5\xBFtorage:/x", false}, // a long s is no "s", whatever Unicode case folding says
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(isFileUrl(text), expected) << '"' << text << '"';
}
