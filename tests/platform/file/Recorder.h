#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"
#include "platform/file/FileError.h"
#include "platform/file/FileOperation.h"
#include "platform/file/FileStream.h"
#include "support/EventLoop.h"
#include "support/FileTree.h"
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
using Tree = testsupport::FileTree;

} // namespace filetest
