/*
 * Saves four environment variables, points each at its own path below the temporary folder, and
 * puts them back on destruction.
 */
#include "support/TemporaryHome.h"

namespace testsupport {

TemporaryHome::TemporaryHome()
{
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
        _saved.emplace_back(name, qgetenv(name));
        qputenv(name, _dir.filePath(name).toLocal8Bit());
    }
}

TemporaryHome::~TemporaryHome()
{
    for (const auto& [name, value] : _saved) {
        // Null means the variable was not set before.
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    }
}

} // namespace testsupport
