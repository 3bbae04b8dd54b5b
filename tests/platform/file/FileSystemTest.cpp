/*
 * Checks the synchronous file functions against a real temporary folder: text and byte access,
 * folders, listings, times, free space and atomic-style replacement. Results are values that carry
 * either the content or an Error with the system's errno, and the tests compare that number. Where
 * a failure is hard to provoke by permissions, FileSizeLimit lowers the process's own file size
 * limit for a scope. That limit and the umask belong to the whole process, so they are put back
 * after use.
 */
#include "platform/file/FileSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <string>

using namespace platform::file;

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    // Plain joining: rel is taken to be relative and may name something that doesn't exist.
    std::string path(const std::string& rel) const { return dir.path().toStdString() + "/" + rel; }
    void put(const std::string& rel, const std::string& content)
    {
        // Cuts at the last slash, so "d/a.xml" makes "d" first. For a bare name the parent is the
        // temporary folder itself, which makeDirectories accepts as existing. A failed ASSERT here
        // leaves only this helper; the test goes on.
        ASSERT_TRUE(makeDirectories(path(rel).substr(0, path(rel).rfind('/'))));
        ASSERT_TRUE(writeText(path(rel), content));
    }
    // Deletes the folder and its content when the fixture goes, so tests needn't tidy up.
    QTemporaryDir dir;
};

} // namespace

TEST_F(FileSystemTest, WriteThenReadUtf8AndTruncate)
{
    const std::string text = "Größe: 5 €\n<prefs/>";
    ASSERT_TRUE(writeText(path("a.txt"), text));
    EXPECT_TRUE(exists(path("a.txt")));
    EXPECT_FALSE(isDirectory(path("a.txt")));
    // The "?" stands in for a failed read. It matters most where an empty text is expected below:
    // a fallback of "" would hide the failure.
    EXPECT_EQ(readText(path("a.txt")).valueOr("?"), text);
    ASSERT_TRUE(writeText(path("a.txt"), "x"));
    EXPECT_EQ(readText(path("a.txt")).valueOr("?"), "x");
    // createEmpty on an existing file empties it and doesn't leave the old content.
    ASSERT_TRUE(createEmpty(path("a.txt")));
    EXPECT_EQ(readText(path("a.txt")).valueOr("?"), "");
    ASSERT_TRUE(createEmpty(path(".nomedia")));
    EXPECT_TRUE(exists(path(".nomedia")));
}

TEST_F(FileSystemTest, InvalidUtf8IsReplacedNotPassedOn)
{
    QFile f(QString::fromStdString(path("bad.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The literal is split because a hex escape takes as many hex digits as follow: "\xffb" would
    // be read as one escape.
    f.write("a\xff" "b");
    f.close();
    // The byte 0xFF can't occur in UTF-8; it comes back as U+FFFD, encoded EF BF BD, with its
    // neighbours intact.
    EXPECT_EQ(readText(path("bad.txt")).valueOr("?"), "a\xEF\xBF\xBD" "b");
}

TEST_F(FileSystemTest, ReadBytesGivesTheFileUnchanged)
{
    // The length is given since the text contains a zero byte, at which the constructor from a
    // plain literal would stop after 2 of the 6 bytes.
    const std::string bytes("a\xff\0b\r\n", 6);
    ASSERT_TRUE(writeText(path("bytes.bin"), bytes));
    // The bytes include an invalid 0xFF and a CR LF pair, so neither the repair that readText does
    // nor a newline conversion may happen here.
    EXPECT_EQ(readBytes(path("bytes.bin")).valueOr("?"), bytes);
}

TEST_F(FileSystemTest, ALeadingByteOrderMarkStaysPartOfThePath)
{
    // "\uFEFF/tmp/..." is a relative path whose first name starts with the
    // mark; it must not reach the absolute file without it.
    const std::string bom = "\xEF\xBB\xBF";
    put("data.txt", "secret");
    EXPECT_FALSE(readText(bom + "/" + path("data.txt")));
    const auto read = readText(bom + path("data.txt"));
    ASSERT_FALSE(read);
    // The path is looked up below the working directory, where no folder is named by the mark
    // alone.
    EXPECT_EQ(read.error().number, ENOENT);
    EXPECT_FALSE(writeText(bom + path("written.txt"), "x"));
    EXPECT_FALSE(replaceFile(bom + path("data.txt"), "overwritten"));
    // Asks for the path without the mark: the refused write mustn't have landed there either.
    EXPECT_FALSE(exists(path("written.txt")));
    EXPECT_EQ(readText(path("data.txt")).valueOr("?"), "secret");
}

TEST_F(FileSystemTest, FailuresCarryTheSystemErrorNumber)
{
    put("file", "x");
    ASSERT_TRUE(makeDirectories(path("dir")));
    // The calls run while the table is being built, so all the errors exist before the first
    // comparison. None of the calls may change what a later row relies on.
    struct Case {
        const char* what;
        Error error;
        int number;
    } cases[] = {
        {"read missing", readText(path("missing")).error(), ENOENT},
        {"read directory", readText(path("dir")).error(), EISDIR},
        {"read bytes of missing", readBytes(path("missing")).error(), ENOENT},
        {"read bytes of directory", readBytes(path("dir")).error(), EISDIR},
        {"write into missing folder", writeText(path("no/such/x"), "x").error(), ENOENT},
        {"write over directory", writeText(path("dir"), "x").error(), EISDIR},
        {"delete missing", deleteFile(path("missing")).error(), ENOENT},
        {"delete directory", deleteFile(path("dir")).error(), EISDIR},
        {"mkdir through a file", makeDirectories(path("file/sub")).error(), ENOTDIR},
        {"list missing", listDirectory(path("missing")).error(), ENOENT},
        {"list a file", listDirectory(path("file")).error(), ENOTDIR},
        {"creation time of missing", creationTime(path("missing")).error(), ENOENT},
        {"free space of missing", freeSpace(path("missing")).error(), ENOENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.number, c.number) << c.what << ": " << c.error.text;
        // The number alone isn't enough: a message must come with it for users and logs.
        EXPECT_FALSE(c.error.text.empty()) << c.what;
    }
    EXPECT_EQ(Error::fromNumber(ENOSPC).text, "No space left on device");
}

TEST_F(FileSystemTest, DeleteRemovesFilesAndLinksButNotWhatTheyPointTo)
{
    put("target/keep.txt", "k");
    put("f.txt", "x");
    ASSERT_TRUE(QFile::link(QString::fromStdString(path("target")), QString::fromStdString(path("link"))));
    ASSERT_TRUE(deleteFile(path("f.txt")));
    EXPECT_FALSE(exists(path("f.txt")));
    // The link points to a directory, yet this succeeds, while deleting a real directory gives
    // EISDIR. The type has to be taken from the link itself and not from its target.
    ASSERT_TRUE(deleteFile(path("link")));
    EXPECT_FALSE(exists(path("link")));
    EXPECT_TRUE(exists(path("target/keep.txt")));
}

TEST_F(FileSystemTest, MakeDirectoriesCreatesParentsAndAcceptsExisting)
{
    ASSERT_TRUE(makeDirectories(path("a/b/c")));
    EXPECT_TRUE(isDirectory(path("a/b/c")));
    EXPECT_TRUE(makeDirectories(path("a/b/c")));
    put("a/file", "x");
    // Existing is fine only for a directory; success therefore promises that the path can be used
    // as one.
    EXPECT_FALSE(makeDirectories(path("a/file")));
}

TEST_F(FileSystemTest, ListingIsSortedByNameAndMarksOnlyRealDirectories)
{
    for (const char* name : {"b.xml", "a.xml", "Z.png", "ä.txt", ".hidden"}) put(std::string("d/") + name, "x");
    ASSERT_TRUE(makeDirectories(path("d/sub")));
    ASSERT_TRUE(QFile::link(QString::fromStdString(path("d/sub")), QString::fromStdString(path("d/linkdir"))));
    auto list = listDirectory(path("d"));
    ASSERT_TRUE(list);
    std::vector<std::string> names;
    for (const auto& e : *list) {
        names.push_back(e.name);
        EXPECT_EQ(e.path, path("d/" + e.name));
        // linkdir leads to a directory but is reported as none, so code that descends into
        // directories doesn't follow links out of the tree or into a loop.
        EXPECT_EQ(e.isDirectory, e.name == "sub") << e.name;
    }
    // The order is by bytes and not by language: '.' is 0x2E, 'Z' 0x5A, 'a' 0x61, and "ä" starts
    // with 0xC3 and so comes last.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Z.png", "a.xml", "b.xml", "linkdir", "sub", "ä.txt"}));
    // The fallback has one entry, so a failed listing can't pass for an empty one.
    EXPECT_TRUE(listDirectory(path("d/sub")).valueOr({{"x", "x", false}}).empty());
}

TEST_F(FileSystemTest, CreationTimeIsBirthTimeOrModificationTime)
{
    put("old.txt", "x");
    const auto before = creationTime(path("old.txt"));
    ASSERT_TRUE(before);
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Both values are milliseconds since the epoch; a minute of slack allows for slow machines and
    // coarse file times.
    EXPECT_LE(std::abs(now - *before), 60'000);

    // Backdate the modification time: where the file system keeps a birth
    // time, the creation time stays; otherwise it follows the modification time.
    QFile f(QString::fromStdString(path("old.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Ten days back, 864,000,000 ms, far outside that minute, so the two possible outcomes can't
    // be confused.
    const QDateTime past = QDateTime::fromMSecsSinceEpoch(now - 86'400'000LL * 10);
    ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    f.close();
    const auto after = creationTime(path("old.txt"));
    ASSERT_TRUE(after);
    // Asks the file system at run time, since the right answer below depends on where the
    // temporary folder lies.
    const bool hasBirthTime = QFileInfo(f).birthTime().isValid();
    if (hasBirthTime) EXPECT_EQ(*after, *before);
    else EXPECT_EQ(*after, past.toMSecsSinceEpoch());
}

TEST_F(FileSystemTest, FreeSpaceOfTheVolume)
{
    auto free = freeSpace(dir.path().toStdString());
    ASSERT_TRUE(free) << free.error().text;
    EXPECT_GT(*free, 0u);
}

namespace {

// Files may grow to `bytes` at most while it lives: a real write failure
// (EFBIG) that no permission trick can give a root process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limit is kept whole; only the soft limit of a copy is lowered. The hard limit
        // stays, which lets an unprivileged process raise the soft one again.
        getrlimit(RLIMIT_FSIZE, &_old);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it leaves
        // the write to fail with EFBIG, which is the error wanted here.
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = _old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler, so there is no moment in which the low limit
        // could meet a fatal signal.
        setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldHandler);
    }

private:
    rlimit _old{};
    void (*_oldHandler)(int) = nullptr;
};

} // namespace

TEST_F(FileSystemTest, ReplaceSwapsInTheNewContentAndLeavesNoTemporary)
{
    ASSERT_TRUE(replaceFile(path("preferences.xml"), "<a/>"));
    EXPECT_EQ(readText(path("preferences.xml")).valueOr("?"), "<a/>");
    ASSERT_TRUE(replaceFile(path("preferences.xml"), "<b>ü</b>"));
    EXPECT_EQ(readText(path("preferences.xml")).valueOr("?"), "<b>ü</b>");
    // Hidden entries are listed as well, so a leftover temporary with a leading dot would be
    // found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"preferences.xml"});
}

TEST_F(FileSystemTest, FailedReplaceKeepsTheOldFileWhole)
{
    ASSERT_TRUE(replaceFile(path("build-manifest.json"), "{\"market\":\"de\"}"));
    {
        // 64 KiB against a limit of 4096 bytes fails partway through the data and not at opening.
        // The block ends before the checks so that they run without the limit.
        FileSizeLimit limit(4096);
        const Status st = replaceFile(path("build-manifest.json"), std::string(64 * 1024, 'x'));
        ASSERT_FALSE(st);
        EXPECT_EQ(st.error().number, EFBIG) << st.error().text;
    }
    EXPECT_EQ(readText(path("build-manifest.json")).valueOr("?"), "{\"market\":\"de\"}");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"build-manifest.json"});

    EXPECT_EQ(replaceFile(path("no/such/folder/x"), "x").error().number, ENOENT);
    ASSERT_TRUE(makeDirectories(path("d")));
    EXPECT_EQ(replaceFile(path("d"), "x").error().number, EISDIR);
}

TEST_F(FileSystemTest, OwnerOnlyReplaceLeavesAFileOnlyTheOwnerCanReadWhateverItWasBefore)
{
    const auto modeOf = [](const std::string& p) {
        struct stat st {};
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this lambda
        // returns the mode.
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        // Keeps the permission bits and drops the file type, which st_mode also holds.
        return st.st_mode & 07777;
    };
    // Fixes the mask so that the default mode is predictable: 0666 without 022 is 0644, whatever
    // the caller's shell had set.
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(replaceFile(path("open"), "a"));
    EXPECT_EQ(modeOf(path("open")), 0644u) << "the default stays the process's";
    ASSERT_TRUE(replaceFile(path("open"), "b", Access::OwnerOnly));
    EXPECT_EQ(modeOf(path("open")), 0600u) << "an earlier file's mode does not carry over";
    ASSERT_TRUE(replaceFile(path("new"), "c", Access::OwnerOnly));
    EXPECT_EQ(modeOf(path("new")), 0600u);
    ::umask(oldMask);
    EXPECT_EQ(readText(path("new")).valueOr("?"), "c");
}

TEST_F(FileSystemTest, PlainWriteReportsTheSameFailure)
{
    FileSizeLimit limit(4096);
    // The same size and limit as for the failed replace; only the error is checked, as a plain
    // write makes no promise here about the file's content.
    const Status st = writeText(path("big"), std::string(64 * 1024, 'x'));
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().number, EFBIG);
}
