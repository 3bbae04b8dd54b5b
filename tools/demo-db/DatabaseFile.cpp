/*
 * Fills an in-memory database inside one transaction, vacuums it into a ".part" file next to the
 * target and renames that file into place.
 */
#include "demo-db/DatabaseFile.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace demodb {

void writeDatabaseFile(const std::string& path, const std::function<void(platform::sql::Connection&)>& fill)
{
    platform::sql::Connection db;
    db.openReadWrite(":memory:");
    db.execute("PRAGMA page_size = 4096;");
    db.execute("BEGIN;");
    fill(db);
    db.execute("COMMIT;");

    const std::string part = path + ".part";
    std::error_code ec;
    // VACUUM INTO fails on a file that already has content, so a leftover from an interrupted run
    // goes first.
    std::filesystem::remove(part, ec);
    db.query("VACUUM INTO ?", {part});
    db.close();
    std::filesystem::rename(part, path, ec);
    if (ec) {
        std::filesystem::remove(part);
        throw std::runtime_error("cannot write " + path + ": " + ec.message());
    }
}

} // namespace demodb
