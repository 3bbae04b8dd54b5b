#pragma once

#include "platform/sql/Connection.h"

#include <functional>
#include <string>

namespace demodb {

// Builds a database in memory and writes it to `path` as one compact file
// (VACUUM INTO) with a fixed page size: the same statements in the same order
// give the same bytes, with no time stamp or free page to tell two runs
// apart. The file is written beside `path` and renamed over it, so a reader
// never sees half a database. std::runtime_error or platform::sql::SqlError
// on failure.
void writeDatabaseFile(const std::string& path, const std::function<void(platform::sql::Connection&)>& fill);

} // namespace demodb
