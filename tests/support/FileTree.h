/*
 * Lays out files below a temporary folder that goes with the object, and reads them back singly or
 * as one sorted list of strings, so that a test can compare a whole tree at once.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {

// A temporary folder with helpers to lay out and read back files.
struct FileTree {
    QTemporaryDir dir;

    std::string path(const std::string& rel = {}) const
    {
        return rel.empty() ? dir.path().toStdString() : dir.path().toStdString() + "/" + rel;
    }
    void put(const std::string& rel, const QByteArray& content) const
    {
        const QString p = QString::fromStdString(path(rel));
        // Opening a file for writing does not create its parent folders, so they are made first.
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
    QByteArray get(const std::string& rel) const
    {
        QFile f(QString::fromStdString(path(rel)));
        // The marker tells a file that cannot be opened from an empty one.
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        return f.readAll();
    }
    // Every file below `rel` as "relative/path=content", sorted; folders as "relative/path/".
    std::vector<std::string> listing(const std::string& rel = {}) const
    {
        std::vector<std::string> out;
        walk(QString::fromStdString(path(rel)), QString(), out);
        // Sorted as whole strings once the walk is over, so the result does not hang on the order
        // of the folder walk.
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    static void walk(const QString& abs, const QString& prefix, std::vector<std::string>& out)
    {
        const auto infos = QDir(abs).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                   | QDir::System);
        for (const QFileInfo& info : infos) {
            const QString rel = prefix + info.fileName();
            // A link to a folder is not followed, as a link cycle would make the walk endless; it
            // takes the file branch.
            if (info.isDir() && !info.isSymLink()) {
                out.push_back((rel + "/").toStdString());
                walk(info.filePath(), rel + "/", out);
            } else {
                QFile f(info.filePath());
                f.open(QIODevice::ReadOnly);
                out.push_back((rel + "=" + QString::fromUtf8(f.readAll())).toStdString());
            }
        }
    }
};

} // namespace testsupport
