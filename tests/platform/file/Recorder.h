#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"
#include "platform/file/FileError.h"
#include "platform/file/FileOperation.h"
#include "platform/file/FileStream.h"
#include "support/EventLoop.h"
#include "support/EventRecorder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace filetest {

// An event of the file layer with its payload, whichever of the file
// layer's payloads it carries.
struct FileEvent {
    std::string type;
    platform::file::Error error;
    platform::file::StreamProgress progress;
    platform::file::OutputProgress output;

    static FileEvent of(platform::Event& e)
    {
        FileEvent entry{e.type(), {}, {}, {}};
        if (auto* err = e.dataAs<platform::file::Error>()) entry.error = *err;
        if (auto* p = e.dataAs<platform::file::StreamProgress>()) entry.progress = *p;
        if (auto* o = e.dataAs<platform::file::OutputProgress>()) entry.output = *o;
        return entry;
    }
};

// Records the events of one dispatcher in order, with their payloads, until
// the recorder goes (its listeners go with it).
struct Recorder : testsupport::BasicRecorder<FileEvent> {
    using Entry = FileEvent;
    using BasicRecorder::BasicRecorder;

    const Entry* last(const std::string& type) const { return lastEntry(type); }
};

// Runs an operation to its end and answers the error number (0 for
// "complete"), checking that it reports once and never from inside start().
inline int runOperation(platform::file::FileOperation& op)
{
    using platform::file::FileOperation;
    Recorder rec(op, {FileOperation::EVENT_COMPLETE, FileOperation::EVENT_ERROR});
    op.start();
    EXPECT_TRUE(rec.entries.empty());
    EXPECT_TRUE(op.isRunning());
    if (!testsupport::pumpUntil([&] { return !rec.entries.empty(); })) return -1;
    EXPECT_EQ(rec.entries.size(), 1u);
    EXPECT_FALSE(op.isRunning());
    return rec.entries[0].type == "complete" ? 0 : rec.entries[0].error.number;
}

// A temporary folder with helpers to lay out and read back files.
struct Tree {
    QTemporaryDir dir;

    std::string path(const std::string& rel = {}) const
    {
        return rel.empty() ? dir.path().toStdString() : dir.path().toStdString() + "/" + rel;
    }
    void put(const std::string& rel, const QByteArray& content) const
    {
        const QString p = QString::fromStdString(path(rel));
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
    QByteArray get(const std::string& rel) const
    {
        QFile f(QString::fromStdString(path(rel)));
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        return f.readAll();
    }
    // Every file below `rel` as "relative/path=content", sorted; folders as "relative/path/".
    std::vector<std::string> listing(const std::string& rel = {}) const
    {
        std::vector<std::string> out;
        walk(QString::fromStdString(path(rel)), QString(), out);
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

} // namespace filetest
