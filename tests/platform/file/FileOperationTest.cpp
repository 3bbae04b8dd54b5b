/*
 * Runs deletes and moves on a test tree and compares the error number and a listing of what is
 * left, where a folder ends in "/" and a file reads "path=content". The fixture's helpers build
 * one operation, run it to its end and return its error number, while tests about events or
 * cancelling build the operation and a Recorder themselves. Operations go through one queue in
 * order, so running a last one on a missing path and getting its ENOENT shows that those started
 * earlier are over.
 */
#include "platform/file/FileOperation.h"
#include "Recorder.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

using namespace platform;
using namespace platform::file;
using filetest::Recorder;
using testsupport::pumpUntil;
using Listing = std::vector<std::string>;

namespace {

class FileOperationTest : public ::testing::Test {
protected:
    filetest::Tree tree;

    static int run(FileOperation& op) { return filetest::runOperation(op); }
    // The operation is a local object, so this relies on run() returning only after it has ended.
    // The result is 0 or an errno value.
    int remove(const std::string& rel, bool recursive)
    {
        DeleteOperation op(tree.path(rel), recursive);
        return run(op);
    }
    // The default options do not overwrite: an existing target gives EEXIST.
    int move(const std::string& from, const std::string& to, MoveOptions options = {})
    {
        MoveOperation op(tree.path(from), tree.path(to), options);
        return run(op);
    }
};

} // namespace

TEST_F(FileOperationTest, DeletesFilesAndWholeTreesWithoutFollowingLinks)
{
    tree.put("outside/keep.txt", "k");
    tree.put("build/a/x.xml", "x");
    tree.put("build/a/b/c/y.png", "y");
    tree.put("build/.hidden", "h");
    // The link points out of the folder being deleted, so a delete that followed it would take
    // keep.txt along.
    ASSERT_TRUE(QFile::link(QString::fromStdString(tree.path("outside")), QString::fromStdString(tree.path("build/a/link"))));
    tree.put("single.txt", "s");

    EXPECT_EQ(remove("single.txt", false), 0);
    // The trailing slash matters: on POSIX systems "link/" resolves to the folder behind the link,
    // so it must not reach the system call as it stands.
    EXPECT_EQ(remove("build/a/link/", true), 0); // the link goes, not what it points to
    EXPECT_EQ(tree.get("outside/keep.txt"), "k");
    // Made again because the call above removed it. This time the link is an entry met during a
    // recursive delete and not the path given.
    ASSERT_TRUE(QFile::link(QString::fromStdString(tree.path("outside")), QString::fromStdString(tree.path("build/a/link"))));
    EXPECT_EQ(remove("build", true), 0);
    EXPECT_EQ(tree.listing(), (Listing{"outside/", "outside/keep.txt=k"}));
}

TEST_F(FileOperationTest, DeleteFailuresAreErrorEvents)
{
    tree.put("full/x", "x");
    QDir().mkpath(QString::fromStdString(tree.path("empty")));
    // A missing path is an error even for a recursive delete, and without the recursive flag only
    // an empty folder can go.
    EXPECT_EQ(remove("missing", true), ENOENT);
    EXPECT_EQ(remove("full", false), ENOTEMPTY);
    EXPECT_EQ(remove("empty", false), 0);
    EXPECT_EQ(tree.listing(), (Listing{"full/", "full/x=x"}));
}

TEST_F(FileOperationTest, MovesFilesAndFoldersCreatingTargetParents)
{
    tree.put("temp/pdf/a.pdf", "pdf");
    tree.put("temp/build/app/data/resources.xml", "r");
    EXPECT_EQ(move("temp/pdf/a.pdf", "cache/1/2/a.pdf"), 0);
    EXPECT_EQ(move("temp/build", "build"), 0);
    // The emptied "temp/pdf" stays: moving a file out does not remove the folder it came from.
    EXPECT_EQ(tree.listing(), (Listing{"build/", "build/app/", "build/app/data/", "build/app/data/resources.xml=r", "cache/",
                                       "cache/1/", "cache/1/2/", "cache/1/2/a.pdf=pdf", "temp/", "temp/pdf/"}));
}

TEST_F(FileOperationTest, OverwriteRules)
{
    // The options are overwrite, then merge. With {true, false} the target is swapped as a whole:
    // in "folder over folder replaces", t/y is gone and only t/x is left. For a missing source the
    // old target survives although overwriting is allowed.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files; // path, content; a trailing "/" makes a folder
        MoveOptions options;
        int error;
        Listing after;
    } cases[] = {
        {"existing target without overwrite", {{"s", "new"}, {"t", "old"}}, {}, EEXIST, {"s=new", "t=old"}},
        {"file over file", {{"s", "new"}, {"t", "old"}}, {true, false}, 0, {"t=new"}},
        {"file over folder", {{"s", "new"}, {"t/x", "old"}}, {true, false}, 0, {"t=new"}},
        {"folder over file", {{"s/x", "new"}, {"t", "old"}}, {true, true}, 0, {"t/", "t/x=new"}},
        {"folder over folder replaces", {{"s/x", "new"}, {"t/y", "old"}}, {true, false}, 0, {"t/", "t/x=new"}},
        {"folder into itself", {{"s/x", "a"}}, {true, true}, EINVAL, {"s/", "s/x=a"}},
        {"missing source", {{"t", "old"}}, {true, true}, ENOENT, {"t=old"}},
    };
    for (const auto& c : cases) {
        filetest::Tree t;
        for (const auto& [p, content] : c.files) t.put(p, content);
        // This case is picked by its text in the table, since its target must lie below the
        // source. Rewording that entry alone would turn it into a plain move to "t".
        const std::string target = std::string(c.what) == "folder into itself" ? t.path("s/inner") : t.path("t");
        MoveOperation op(t.path("s"), target, c.options);
        EXPECT_EQ(run(op), c.error) << c.what;
        EXPECT_EQ(t.listing(), c.after) << c.what;
    }
}

TEST_F(FileOperationTest, MergeMoveIntoAnExistingTree)
{
    // Downloaded tree in temp, installed catalogue in build.
    tree.put("temp/build/a/x.xml", "new x");
    tree.put("temp/build/a/b/y.png", "y");
    // Two entries change kind: "a/f" is a file arriving over a folder, and "c" a folder arriving
    // over a file. The incoming one wins and the old one goes whole, including f/old.txt.
    tree.put("temp/build/a/f", "file replaces folder");
    tree.put("temp/build/c/z.xml", "z");
    tree.put("temp/build/top.json", "top");
    tree.put("build/a/x.xml", "old x");
    // Has no counterpart in the source, so the merge leaves it alone, as it does other/k.
    tree.put("build/a/z.xml", "kept");
    tree.put("build/a/f/old.txt", "old");
    tree.put("build/c", "folder replaces file");
    tree.put("build/other/k", "kept too");

    EXPECT_EQ(move("temp/build", "build", {true, true}), 0);
    EXPECT_EQ(tree.listing("build"), (Listing{"a/", "a/b/", "a/b/y.png=y", "a/f=file replaces folder", "a/x.xml=new x",
                                              "a/z.xml=kept", "c/", "c/z.xml=z", "other/", "other/k=kept too",
                                              "top.json=top"}));
    // The emptied source folders go with the move; nothing was renamed aside and left.
    EXPECT_EQ(tree.listing("temp"), Listing{});
}

TEST_F(FileOperationTest, CancelledOrDisposedOperationsSendNothing)
{
    tree.put("a/x", "x");
    tree.put("b/y", "y");
    // Held by shared pointers so that `del` can be released below while its work may still be
    // queued or running.
    auto move = std::make_shared<MoveOperation>(tree.path("a"), tree.path("moved"));
    auto del = std::make_shared<DeleteOperation>(tree.path("b"), true);
    Recorder moveRec(*move, {FileOperation::EVENT_COMPLETE, FileOperation::EVENT_ERROR});
    Recorder delRec(*del, {FileOperation::EVENT_COMPLETE, FileOperation::EVENT_ERROR});
    move->start();
    move->cancel();
    // cancel() ends the running state at once, without waiting for the worker.
    EXPECT_FALSE(move->isRunning());
    del->start();
    del->dispose();
    del.reset();

    // Operations run in order: once a later one has completed, the earlier ones are over.
    DeleteOperation sentinel(tree.path("none"), false);
    EXPECT_EQ(run(sentinel), ENOENT);
    testsupport::pumpPending();
    EXPECT_TRUE(moveRec.entries.empty());
    EXPECT_TRUE(delRec.entries.empty());
    // Whatever the cancelled work managed before it saw the cancel, nothing was lost.
    EXPECT_NE(tree.get("a/x") == "x", tree.get("moved/x") == "x");

    // A cancelled operation can be started again; it finishes the job.
    if (tree.get("a/x") == "x") {
        EXPECT_EQ(run(*move), 0);
    }
    EXPECT_EQ(tree.get("moved/x"), "x");
}

TEST_F(FileOperationTest, StartingTwiceIsMisuse)
{
    DeleteOperation op(tree.path("none"), false);
    op.start();
    // Misuse is thrown at the caller directly and not sent as an error event.
    EXPECT_THROW(op.start(), std::logic_error);
    op.cancel();
    // After the cancel the object may be started again, even if its first round is still in the
    // queue.
    EXPECT_EQ(run(op), ENOENT);
}

TEST_F(FileOperationTest, WorkThatThrowsEndsInAnError)
{
    struct Throwing : FileOperation {
        // An exception that leaves a thread function ends the program, so the base class has to
        // catch it: it becomes an error with EIO and the exception's text.
        Throwing() : FileOperation([](const std::atomic<bool>&) -> Status { throw std::runtime_error("work failed"); }) {}
    } op;
    Recorder rec(op, {FileOperation::EVENT_COMPLETE, FileOperation::EVENT_ERROR});
    EXPECT_EQ(run(op), EIO);
    // One entry means the error came once and no completion was sent along with it.
    ASSERT_EQ(rec.entries.size(), 1u);
    EXPECT_EQ(rec.entries[0].error.text, "work failed");
    // The tree queue goes on.
    EXPECT_EQ(remove("none", false), ENOENT);
}
