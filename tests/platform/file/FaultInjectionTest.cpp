/*
 * Makes chosen file calls fail and checks what the synchronous functions, FileStream and the move
 * and delete operations report, and what they leave on disk. Rules, hook and free-space figure are
 * static state of FaultInjector, so they are set before the call under test, and reset() is called
 * before normal disk access or the next case's rule. The cancel tests use the hook as a probe
 * instead: it returns 0, so nothing fails, and holds the worker at a known entry until the test
 * opens a Gate.
 */
#include "platform/file/FaultInjector.h"
#include "platform/file/FileOperation.h"
#include "platform/file/FileStream.h"
#include "platform/file/FileSystem.h"
#include "Recorder.h"
#include "support/EventLoop.h"
#include "support/Gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>

using namespace platform;
using namespace platform::file;
using filetest::Recorder;
using testsupport::Gate;
using testsupport::pumpUntil;
using Listing = std::vector<std::string>;

namespace {

class FaultTest : public ::testing::Test {
protected:
    ScopedFaults faults;
    filetest::Tree tree;

    // Hidden entries are included because the file under test starts with a dot; without the flag
    // a leftover with such a name would go unnoticed. An empty `rel` lists the root of the tree.
    std::vector<std::string> entriesOf(const std::string& rel = {}) const
    {
        std::vector<std::string> out;
        for (const QString& n : QDir(QString::fromStdString(tree.path(rel)))
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            out.push_back(n.toStdString());
        return out;
    }

    // Gives the error number the operation ended with, or 0 for success, so results compare
    // directly with errno constants.
    static int run(FileOperation& op) { return filetest::runOperation(op); }
};

} // namespace

TEST_F(FaultTest, EverySynchronousFailureIsReturned)
{
    struct Case {
        const char* what;
        FileOp op;
        // Wrapped in a lambda so that the call happens inside the loop, after the rule is
        // installed, and not while the table is built.
        std::function<Error()> call;
    };
    const std::string file = tree.path("file.txt");
    const Case cases[] = {
        {"read: open", FileOp::Open, [&] { return readText(file).error(); }},
        {"read: read", FileOp::Read, [&] { return readText(file).error(); }},
        {"write: open", FileOp::Open, [&] { return writeText(file, "new").error(); }},
        {"write: write", FileOp::Write, [&] { return writeText(file, "new").error(); }},
        {"write: close", FileOp::Close, [&] { return writeText(file, "new").error(); }},
        {"empty: open", FileOp::Open, [&] { return createEmpty(file).error(); }},
        {"delete", FileOp::Delete, [&] { return deleteFile(file).error(); }},
        {"mkdir", FileOp::MakeDirectory, [&] { return makeDirectories(tree.path("new/dir")).error(); }},
        {"free space", FileOp::FreeSpace, [&] { return freeSpace(tree.path()).error(); }},
    };
    for (const auto& c : cases) {
        // Put back for each case, since a write that fails after opening the file may already have
        // changed it.
        tree.put("file.txt", "old");
        FaultInjector::reset();
        FaultInjector::failOn(c.op, EACCES);
        const Error e = c.call();
        EXPECT_EQ(e.number, EACCES) << c.what;
        EXPECT_EQ(e.text, "Permission denied") << c.what;
    }
    FaultInjector::reset();
    EXPECT_TRUE(exists(file));
    // The failed call left no half-built path: even the first level, "new", is missing.
    EXPECT_FALSE(exists(tree.path("new")));
}

// A failed close counts like a failed write, although the bytes have been handed over by then: the
// old file may give way only after the close has succeeded.
TEST_F(FaultTest, FailedReplaceAtAnyStepKeepsTheOldFile)
{
    for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Close}) {
        // Must succeed to set up the round, which is why the previous round removes its rule
        // before ending.
        ASSERT_TRUE(replaceFile(tree.path(".tolvotoken"), "old token"));
        FaultInjector::failOn(op, ENOSPC);
        const Status st = replaceFile(tree.path(".tolvotoken"), "new token");
        FaultInjector::reset();
        EXPECT_EQ(st.error().number, ENOSPC);
        EXPECT_EQ(tree.get(".tolvotoken"), "old token");
        EXPECT_EQ(entriesOf(), std::vector<std::string>{".tolvotoken"}); // no temporary left
    }
}

TEST_F(FaultTest, RulesMatchPathsAndSkipAndAHookDecidesTheRest)
{
    tree.put("a/keep", "1");
    tree.put("b/keep", "2");
    // This rule hits only paths that contain "/b/", so reading a/keep is unaffected.
    FaultInjector::failOn(FileOp::Read, EIO, "/b/");
    // The last argument is the number of matching calls to let through: with 1 the first open
    // passes and the second gives EMFILE.
    FaultInjector::failOn(FileOp::Open, EMFILE, "", 1);
    int asked = 0;
    // The && stops early for other operations, so `asked` counts deletes alone: the first gets
    // EBUSY, later ones 0, which lets the call go ahead.
    FaultInjector::setHook([&](FileOp op, const std::string&) { return op == FileOp::Delete && ++asked == 1 ? EBUSY : 0; });
    EXPECT_TRUE(readText(tree.path("a/keep"))); // first open passes
    EXPECT_EQ(readText(tree.path("a/keep")).error().number, EMFILE);
    EXPECT_EQ(deleteFile(tree.path("a/keep")).error().number, EBUSY);
    EXPECT_TRUE(deleteFile(tree.path("a/keep")));
    FaultInjector::reset();
    // The "/b/" rule would have matched this read; it passes because reset() dropped the rule.
    EXPECT_TRUE(readText(tree.path("b/keep")));
}

TEST_F(FaultTest, FreeSpaceCanBeSetForTests)
{
    FaultInjector::setFreeSpace(60ull * 1024 * 1024);
    EXPECT_EQ(freeSpace(tree.path()).valueOr(0), 60ull * 1024 * 1024);
    // The preset figure does not hide a real failure: a missing path still gives ENOENT.
    EXPECT_EQ(freeSpace(tree.path("missing")).error().number, ENOENT);
    FaultInjector::reset();
    EXPECT_NE(freeSpace(tree.path()).valueOr(0), 60ull * 1024 * 1024);
}

TEST_F(FaultTest, StreamFaultsBecomeErrorEventsAndTheStreamStillCloses)
{
    // Three chunks long, so that a fault on the second read comes while data is still left.
    tree.put("in.bin", QByteArray(3 * FileStream::READ_CHUNK, 'r'));
    struct Case {
        const char* what;
        FileOp op;
        // Matching calls that pass before the fault, so 1 means the second call fails.
        int skip;
        FileStream::Mode mode;
        std::string path;
        Listing events;
        // An empty value skips the content check at the end of the loop. "<missing>" is what the
        // tree gives for a file that does not exist.
        QByteArray fileAfter; // write cases
    } cases[] = {
        {"open for reading", FileOp::Open, 0, FileStream::Mode::Read, "in.bin", {"error", "close"}, {}},
        {"second read", FileOp::Read, 1, FileStream::Mode::Read, "in.bin", {"open", "progress", "error", "close"}, {}},
        {"open for writing", FileOp::Open, 0, FileStream::Mode::Write, "out/a.bin", {"error", "close"}, ""},
        {"folder for writing", FileOp::MakeDirectory, 0, FileStream::Mode::Write, "new/dir/a.bin", {"error", "close"}, "<missing>"},
        {"second write", FileOp::Write, 1, FileStream::Mode::Write, "out/b.bin",
         {"open", "output-progress", "drain", "error", "close"}, "first"},
        {"close", FileOp::Close, 0, FileStream::Mode::Write, "out/c.bin",
         {"open", "output-progress", "drain", "output-progress", "drain", "error", "close"}, "firstsecond"},
    };
    for (const auto& c : cases) {
        FaultInjector::reset();
        // The rule is tied to the path of the case. The folder case needs its own text, because
        // the path of the folder being made does not contain the file name.
        FaultInjector::failOn(c.op, EIO, c.op == FileOp::MakeDirectory ? "new/dir" : c.path, c.skip);
        FileStream stream;
        // COMPLETE is recorded although no case expects it: a completion sent after a fault would
        // then show up in the list comparison.
        Recorder rec(stream, {FileStream::EVENT_OPEN, FileStream::EVENT_PROGRESS, FileStream::EVENT_COMPLETE,
                              FileStream::EVENT_OUTPUT_PROGRESS, FileStream::EVENT_DRAIN, FileStream::EVENT_CLOSE,
                              FileStream::EVENT_ERROR});
        // Writes once more while the failed stream still reports itself open; the expected lists
        // and contents show that this adds neither events nor bytes. The close() that follows
        // leads to the "close" event the loop waits for.
        stream.addEventListener(FileStream::EVENT_ERROR, makeListener([&](Event&) {
            if (c.mode == FileStream::Mode::Write && stream.isOpen()) stream.write("ignored after the failure");
            stream.close();
        }));
        stream.open(tree.path(c.path), c.mode);
        if (c.mode == FileStream::Mode::Write) {
            stream.write("first");
            // Each write waits for the previous one, so the events come in a known order.
            ASSERT_TRUE(pumpUntil([&] { return rec.has("error") || rec.has("drain"); })) << c.what;
            if (!rec.has("error")) stream.write("second");
            if (c.op == FileOp::Close) {
                // Five events are open plus output-progress and drain for both writes. Waiting for
                // them means all data is out before close(), so "firstsecond" is on disk when the
                // close fails.
                ASSERT_TRUE(pumpUntil([&] { return rec.types().size() == 5; })) << c.what;
                stream.close();
            }
        }
        ASSERT_TRUE(pumpUntil([&] { return rec.has("close"); })) << c.what;
        EXPECT_EQ(rec.types(), c.events) << c.what;
        EXPECT_EQ(rec.last("error")->error.number, EIO) << c.what;
        if (c.mode == FileStream::Mode::Write && !c.fileAfter.isEmpty()) {
            EXPECT_EQ(tree.get(c.path), c.fileAfter) << c.what;
        }
    }
}

TEST_F(FaultTest, FailedDeleteStopsAndLeavesTheRestForARetry)
{
    for (const char* f : {"build/a/1", "build/a/2", "build/b/3", "build/c"}) tree.put(f, "x");
    FaultInjector::failOn(FileOp::Delete, EBUSY, "", 2); // "a/1" and "a/2" go, the folder "a" fails
    DeleteOperation op(tree.path("build"), true);
    EXPECT_EQ(run(op), EBUSY);
    // Work stops at the first failure: "a" is left empty, and "b" and "c" are untouched.
    EXPECT_EQ(tree.listing("build"), (Listing{"a/", "b/", "b/3=x", "c=x"}));
    FaultInjector::reset();
    // The same object runs again and works from what is on disk now, so the entries already gone
    // do no harm.
    EXPECT_EQ(run(op), 0);
    EXPECT_FALSE(exists(tree.path("build")));
}

TEST_F(FaultTest, FailedMovesLoseNothing)
{
    struct Case {
        const char* what;
        FileOp op;
        int skip;
        MoveOptions options;
        Listing after;
    } cases[] = {
        {"whole move", FileOp::Move, 0, {}, {"s/", "s/a=1", "s/b=2", "t/", "t/a=old"}},
        {"merge, second entry", FileOp::Move, 1, {true, true}, {"s/", "s/b=2", "t/", "t/a=1"}},
        {"target folder", FileOp::MakeDirectory, 0, {}, {"s/", "s/a=1", "s/b=2", "t/", "t/a=old"}},
    };
    for (const auto& c : cases) {
        filetest::Tree t;
        t.put("s/a", "1");
        t.put("s/b", "2");
        t.put("t/a", "old");
        FaultInjector::reset();
        FaultInjector::failOn(c.op, EIO, "", c.skip);
        // The parent "t/new" has to be made before the move, which gives the MakeDirectory rule a
        // call to hit.
        const std::string target = c.op == FileOp::MakeDirectory ? t.path("t/new/deeper") : t.path("t");
        MoveOperation op(t.path("s"), target, c.options);
        // In the first case the target exists and overwriting is off, so EEXIST is reported in
        // place of the injected EIO. In the merge case "a" has already replaced "t/a" when moving
        // "b" fails, and "b" stays in the source.
        EXPECT_EQ(run(op), c.op == FileOp::Move && !c.options.overwrite ? EEXIST : EIO) << c.what;
        EXPECT_EQ(t.listing(), c.after) << c.what;
    }
}

TEST_F(FaultTest, ReplacedFolderThatCannotBeDeletedIsReportedWithTheNewContentInPlace)
{
    tree.put("s/new", "n");
    tree.put("t/old", "o");
    // The old target is first renamed to a ".replaced-" name and deleted after the new folder is
    // in place. Matching that name makes only this last clean-up fail.
    FaultInjector::failOn(FileOp::Delete, EIO, ".replaced-");
    MoveOperation op(tree.path("s"), tree.path("t"), {true, false});
    EXPECT_EQ(run(op), EIO);
    EXPECT_EQ(tree.get("t/new"), "n");
    EXPECT_EQ(tree.get(".t.replaced-0/old"), "o"); // still on disk, nothing lost
}

TEST_F(FaultTest, CancelDuringAMergeMoveStopsBetweenEntries)
{
    for (int i = 0; i < 10; ++i) tree.put("temp/build/f" + std::to_string(i), QByteArray::number(i));
    tree.put("build/f0", "old");
    Gate gate;
    // Atomic because the hook counts on the worker thread while the test reads the value on its
    // own.
    std::atomic<int> moves{0};
    FaultInjector::setHook([&](FileOp op, const std::string&) {
        if (op == FileOp::Move && ++moves == 4) gate.arrive(); // the worker waits inside its fourth move
        return 0;
    });
    MoveOperation op(tree.path("temp/build"), tree.path("build"), {true, true});
    Recorder rec(op, {FileOperation::EVENT_COMPLETE, FileOperation::EVENT_ERROR});
    op.start();
    ASSERT_TRUE(pumpUntil([&] { return gate.arrived(); }));
    // Called while the worker is held in the hook and before the gate opens, so the cancel is
    // certain to be set when the worker looks for it before the next entry.
    op.cancel();
    gate.open();

    DeleteOperation sentinel(tree.path("none"), false); // runs once the move has stopped
    EXPECT_EQ(run(sentinel), ENOENT);
    // Delivers whatever is still queued, so that an event wrongly sent by the cancelled move would
    // be recorded before the check.
    testsupport::pumpPending();
    EXPECT_TRUE(rec.entries.empty());
    EXPECT_EQ(moves.load(), 4);
    // The entry under way finished; the ones after it were not touched.
    EXPECT_EQ(tree.listing("build"), (Listing{"f0=0", "f1=1", "f2=2", "f3=3"}));
    EXPECT_EQ(tree.listing("temp/build"), (Listing{"f4=4", "f5=5", "f6=6", "f7=7", "f8=8", "f9=9"}));

    FaultInjector::reset();
    // The four files moved before the cancel stay in "build" and the remaining six join them,
    // which makes ten.
    EXPECT_EQ(run(op), 0); // started again, it moves the rest
    EXPECT_EQ(tree.listing("build").size(), 10u);
    EXPECT_FALSE(exists(tree.path("temp/build")));
}

TEST_F(FaultTest, CancelDuringARecursiveDelete)
{
    for (int i = 0; i < 6; ++i) tree.put("temp/d" + std::to_string(i) + "/x", "x");
    Gate gate;
    FaultInjector::setHook([&](FileOp op, const std::string& path) {
        // By the time the folder d2 itself is deleted, its file x is gone, and so are d0 and d1.
        // That delete still finishes after the cancel, so d3 to d5 remain.
        if (op == FileOp::Delete && path == tree.path("temp/d2")) gate.arrive();
        return 0;
    });
    DeleteOperation op(tree.path("temp"), true);
    Recorder rec(op, {FileOperation::EVENT_COMPLETE, FileOperation::EVENT_ERROR});
    op.start();
    ASSERT_TRUE(pumpUntil([&] { return gate.arrived(); }));
    op.cancel();
    gate.open();
    DeleteOperation sentinel(tree.path("none"), false);
    EXPECT_EQ(run(sentinel), ENOENT);
    EXPECT_TRUE(rec.entries.empty());
    EXPECT_EQ(tree.listing("temp"), (Listing{"d3/", "d3/x=x", "d4/", "d4/x=x", "d5/", "d5/x=x"}));
}
