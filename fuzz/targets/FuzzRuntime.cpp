#include "targets/FuzzRuntime.h"

#include <QDir>

namespace fuzzing {

FuzzRuntime& FuzzRuntime::instance()
{
    static FuzzRuntime runtime;
    return runtime;
}

FuzzRuntime::FuzzRuntime() : _root(QDir::tempPath() + QStringLiteral("/kol-fuzz-XXXXXX"))
{
    _applicationId = "fuzz.app";
    _applicationVersion = "2.0.0";
    auto make = [this](const char* name) {
        const QString path = _root.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        return path.toStdString();
    };
    _installDirectory = make("install");
    _storageDirectory = make("storage");
    _cacheDirectory = make("cache");
    _documentsDirectory = make("documents");
}

std::string FuzzRuntime::root() const
{
    return _root.path().toStdString();
}

} // namespace fuzzing
