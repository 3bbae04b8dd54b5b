#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace testsupport {

// The standard locations (HOME and the XDG data, cache and config homes)
// below a fresh temporary folder while the object lives, so that code that
// asks QStandardPaths makes no folder in the real home.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    QString path() const { return _dir.path(); }
    QString filePath(const QString& name) const { return _dir.filePath(name); }

private:
    QTemporaryDir _dir;
    std::vector<std::pair<const char*, QByteArray>> _saved;
};

} // namespace testsupport
