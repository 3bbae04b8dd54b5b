/*
 * Wraps QFile, QSaveFile, std::filesystem and a few system calls so that their failures come back
 * as Error values. Where an operation asks FaultInjector, an injected fault is returned like a
 * real one. errno is cleared before Qt calls so that a number found afterwards was set during the
 * call. writeWhole() is the shared body of writeText() and createEmpty() and writes in place,
 * while replaceFile() works on a temporary file until its commit.
 */
#include "platform/file/FileSystem.h"

#include "platform/file/FaultInjector.h"
#include "platform/file/detail/PathText.h"
#include "platform/file/detail/SystemError.h"

#include <QFile>
#include <QSaveFile>
#include <QStorageInfo>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform::file {

Error Error::fromNumber(int number)
{
    return Error{number, std::generic_category().message(number)};
}

namespace {

QString q(const std::string& s)
{
    return detail::pathText(s);
}

Status writeWhole(const std::string& path, std::string_view content)
{
    if (auto fault = FaultInjector::check(FileOp::Open, path)) return *fault;
    // Tested before opening so that a directory is reported as EISDIR, whatever number the open
    // would leave.
    if (isDirectory(path)) return Error::fromNumber(EISDIR);
    QFile f(q(path));
    errno = 0;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return detail::errorOf(f);
    if (auto fault = FaultInjector::check(FileOp::Write, path)) return *fault;
    errno = 0;
    // The file is unbuffered, so a short count shows here rather than at the close; empty content
    // passes as 0 against 0.
    if (f.write(content.data(), static_cast<qint64>(content.size())) != static_cast<qint64>(content.size()))
        return detail::errorOf(f);
    // Asked before the close but returned after it, so an injected fault still leaves the file
    // closed.
    auto fault = FaultInjector::check(FileOp::Close, path);
    errno = 0;
    f.close();
    if (fault) return *fault;
    if (f.error() != QFileDevice::NoError) return detail::errorOf(f);
    return {};
}

} // namespace

bool exists(const std::string& path)
{
    std::error_code ec;
    // A lookup that fails for another reason than a missing path, such as a parent folder that may
    // not be searched, also gives false.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

Result<std::string> readBytes(const std::string& path)
{
    if (auto fault = FaultInjector::check(FileOp::Open, path)) return *fault;
    if (isDirectory(path)) return Error::fromNumber(EISDIR);
    QFile f(q(path));
    errno = 0;
    if (!f.open(QIODevice::ReadOnly)) return detail::errorOf(f);
    if (auto fault = FaultInjector::check(FileOp::Read, path)) return *fault;
    errno = 0;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return detail::errorOf(f);
    return bytes.toStdString();
}

Result<std::string> readText(const std::string& path)
{
    auto bytes = readBytes(path);
    if (!bytes) return bytes.error();
    // Goes through UTF-16 and back, so the text can be longer than the file: a lone byte FF comes
    // out as the three bytes EF BF BD.
    return QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size())).toStdString();
}

Status writeText(const std::string& path, std::string_view content)
{
    return writeWhole(path, content);
}

Status createEmpty(const std::string& path)
{
    return writeWhole(path, {});
}

Status replaceFile(const std::string& path, std::string_view content, Access access)
{
    if (auto fault = FaultInjector::check(FileOp::Open, path)) return *fault;
    if (isDirectory(path)) return Error::fromNumber(EISDIR);
    // QSaveFile writes beside the target and renames over it on commit,
    // after flushing the data to disk.
    QSaveFile f(q(path));
    errno = 0;
    if (!f.open(QIODevice::WriteOnly)) return detail::errorOf(f);
    // Set on the temporary before any content is written; the rename keeps it.
    if (access == Access::OwnerOnly && ::fchmod(f.handle(), S_IRUSR | S_IWUSR) != 0) {
        // Taken before cancelWriting(), whose own system calls could overwrite errno.
        Error e = Error::fromNumber(errno);
        f.cancelWriting();
        return e;
    }
    errno = 0;
    auto fault = FaultInjector::check(FileOp::Write, path);
    if (fault || f.write(content.data(), static_cast<qint64>(content.size())) != static_cast<qint64>(content.size())) {
        Error e = fault ? *fault : detail::errorOf(f);
        f.cancelWriting();
        return e;
    }
    // QSaveFile syncs on commit but does not report a failed sync; a data
    // write that never reached the disk must not replace the old file.
    errno = 0;
    // Hands Qt's buffer to the system first, because fsync() covers only what the system already
    // has; in the other order buffered bytes would be left out.
    if (!f.flush()) {
        Error e = detail::errorOf(f);
        f.cancelWriting();
        return e;
    }
    if (::fsync(f.handle()) != 0) {
        Error e = Error::fromNumber(errno);
        f.cancelWriting();
        return e;
    }
    if (auto closeFault = FaultInjector::check(FileOp::Close, path)) {
        f.cancelWriting();
        return *closeFault;
    }
    errno = 0;
    if (!f.commit()) return detail::errorOf(f);
    return {};
}

Status deleteFile(const std::string& path)
{
    if (auto fault = FaultInjector::check(FileOp::Delete, path)) return *fault;
    std::error_code ec;
    const auto st = fs::symlink_status(path, ec);
    // Comes before the ec test because the library may set ec for a missing path as well.
    if (st.type() == fs::file_type::not_found) return Error::fromNumber(ENOENT);
    if (ec) return detail::errorOf(ec);
    // symlink_status() does not follow links, so a link to a directory passes this test and only
    // the link is removed.
    if (st.type() == fs::file_type::directory) return Error::fromNumber(EISDIR);
    // remove() returns false without an error when the file vanished after the check above.
    if (!fs::remove(path, ec)) return ec ? detail::errorOf(ec) : Error::fromNumber(ENOENT);
    return {};
}

Status makeDirectories(const std::string& path)
{
    if (isDirectory(path)) return {};
    if (auto fault = FaultInjector::check(FileOp::MakeDirectory, path)) return *fault;
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return detail::errorOf(ec);
    // create_directories accepts a path whose last step is a file on some
    // library versions; a directory is what was asked for.
    if (!isDirectory(path)) return Error::fromNumber(ENOTDIR);
    return {};
}

Result<std::vector<DirectoryEntry>> listDirectory(const std::string& path)
{
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return detail::errorOf(ec);
    std::vector<DirectoryEntry> out;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return detail::errorOf(ec);
        std::error_code typeEc;
        // A type that cannot be read leaves dir false; the separate error code keeps that from
        // ending the listing.
        const bool dir = it->symlink_status(typeEc).type() == fs::file_type::directory;
        out.push_back({it->path().filename().string(), it->path().string(), dir});
    }
    // A failed increment() turns the iterator into the end iterator, so the loop stops and the
    // error is picked up here.
    if (ec) return detail::errorOf(ec);
    std::sort(out.begin(), out.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return out;
}

Result<std::int64_t> creationTime(const std::string& path)
{
    // Whole milliseconds: 2 s and 345678901 ns give 2000 + 345 = 2345.
    auto ms = [](std::int64_t sec, std::int64_t nsec) { return sec * 1000 + nsec / 1000000; };
#ifdef STATX_BTIME
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &sx) == 0) {
        if (sx.stx_mask & STATX_BTIME) return ms(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
        return ms(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    }
    // ENOSYS means the kernel has no statx(), so stat() below answers with the modification time;
    // other numbers are returned as they are.
    if (errno != ENOSYS) return Error::fromNumber(errno);
#endif
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Error::fromNumber(errno);
    return ms(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

Result<std::uint64_t> freeSpace(const std::string& path)
{
    if (auto fault = FaultInjector::check(FileOp::FreeSpace, path)) return *fault;
    if (!exists(path)) return Error::fromNumber(ENOENT);
    // Placed after the existence test, so a missing path fails even with an override set.
    if (auto bytes = FaultInjector::freeSpaceOverride()) return *bytes;
    QStorageInfo info(q(path));
    if (!info.isValid() || !info.isReady()) return Error::fromNumber(EIO);
    const qint64 bytes = info.bytesAvailable();
    // A negative count must not reach the cast: -1 would become 18446744073709551615 free bytes.
    if (bytes < 0) return Error::fromNumber(EIO);
    return static_cast<std::uint64_t>(bytes);
}

} // namespace platform::file
