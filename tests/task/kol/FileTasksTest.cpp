/*
 * Runs two file tasks against real files in a test tree: one removes a list of paths, the other
 * merges one folder into another. A test lays out files, creates the task, attaches an event log,
 * starts the run and pumps the event loop, then compares events, progress counts, files on disk
 * and task state. Faults injected into the file layer make a chosen step fail, and a gate holds a
 * worker inside a step so that a stop lands at a known point. The removal task ends in a stopped
 * state and can be run again, while the move task kills itself after completing or failing.
 */
#include "task/kol/DirectoryMoveTask.h"
#include "task/kol/StackFileRemovalTask.h"

#include "support/install/CatalogueFixture.h"
#include "platform/core/ManualClock.h"
#include "platform/file/FaultInjector.h"
#include "platform/file/FilePath.h"
#include "support/FileTree.h"
#include "support/EventLoop.h"
#include "support/FakeRuntime.h"
#include "support/Gate.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

using application::task::Task;
using cataloguetest::TaskEvents;
using task::kol::DirectoryMoveTask;
using task::kol::MoveProgress;
using task::kol::RemovalProgress;
using task::kol::StackFileRemovalTask;
using FaultOp = platform::file::FileOp;
using Listing = std::vector<std::string>;
namespace fs = platform::file;

namespace {

class FileTasksTest : public testing::Test {
protected:
    // Runs before the members are destroyed, so a worker still held at the gate is let go even
    // when a failed ASSERT leaves a test before its own open().
    ~FileTasksTest() override { gate.open(); }

    bool runToEnd(const std::shared_ptr<Task>& t, TaskEvents& events)
    {
        events.attach(*t);
        t->run();
        // A stopped run logs "stop" with neither "complete" nor "error", and a finished move logs
        // no "stop", so the wait needs both conditions.
        return testsupport::pumpUntil([&] { return events.ended() || events.has("stop"); });
    }
    std::vector<RemovalProgress> removals(const TaskEvents& events) const
    {
        std::vector<RemovalProgress> out;
        for (const auto& e : events.entries) {
            // The pointer form of any_cast gives null for another payload type, so events without
            // removal progress are passed over instead of throwing.
            if (auto* p = std::any_cast<RemovalProgress>(&e.data)) out.push_back(*p);
        }
        return out;
    }
    std::vector<MoveProgress> moves(const TaskEvents& events) const
    {
        std::vector<MoveProgress> out;
        for (const auto& e : events.entries) {
            if (auto* p = std::any_cast<MoveProgress>(&e.data)) out.push_back(*p);
        }
        return out;
    }
    std::vector<std::string> paths(std::initializer_list<const char*> rel) const
    {
        std::vector<std::string> out;
        for (const char* r : rel) out.push_back(tree.path(r));
        return out;
    }
    // Holds the file workers at the first step on a path that contains `part`.
    void holdAt(FaultOp op, std::string part)
    {
        // The hook returns 0, which injects no error: once the gate opens, the held step carries
        // on as usual. The match is by substring, so "/s/e1" would also catch "/s/e10" in a longer
        // list.
        fs::FaultInjector::setHook([this, op, part](FaultOp o, const std::string& path) {
            if (o == op && path.find(part) != std::string::npos) gate.arrive();
            return 0;
        });
    }

    platform::ManualClock clock;
    testsupport::FakeRuntime runtime;
    testsupport::FileTree tree;
    fs::ScopedFaults faults;
    // Shared between threads: a worker waits in arrive() while the test polls arrived() and later
    // calls open().
    testsupport::Gate gate;
};

// --- removal ------------------------------------------------------------------------

TEST_F(FileTasksTest, RemovalReportsEveryEntryAndSkipsMissingOnes)
{
    struct Case {
        const char* name;
        // No list and an empty list are separate inputs with the same expected result: a single
        // {0, 0} update and a normal completion.
        std::optional<std::vector<std::string>> list;
        // One update comes at the start and one after each entry, so n entries give n + 1 updates.
        // A missing entry counts as removed: three absent paths still run from {0, 3} to {3, 3}.
        std::vector<RemovalProgress> updates;
        Listing left;
    };
    // In none of the lists, so finding it after each case shows that the task removed nothing
    // beyond what it was given.
    tree.put("keep.txt", "k");
    const std::vector<Case> cases = {
        {"no list", std::nullopt, {{0, 0}}, {"keep.txt=k"}},
        {"an empty list", std::vector<std::string>{}, {{0, 0}}, {"keep.txt=k"}},
        {"entries that do not exist", paths({"gone-1", "gone-2", "gone-3"}), {{0, 3}, {1, 3}, {2, 3}, {3, 3}},
         {"keep.txt=k"}},
        {"a file and a folder with everything in it", paths({"f.xml", "dir", "missing"}),
         {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, {"keep.txt=k"}},
    };
    for (const auto& c : cases) {
        tree.put("f.xml", "f");
        tree.put("dir/a/b/c.png", "c");
        tree.put("dir/d.txt", "d");
        // Only the last case needs these entries on disk. The others take them away again, or they
        // would show up in the expected listing. The choice hangs on the case name, so a rename
        // must change both strings.
        if (std::string(c.name) != "a file and a folder with everything in it") {
            QFile::remove(QString::fromStdString(tree.path("f.xml")));
            QDir(QString::fromStdString(tree.path("dir"))).removeRecursively();
        }
        auto t = Task::create<StackFileRemovalTask>(c.list);
        TaskEvents events;
        ASSERT_TRUE(runToEnd(t, events)) << c.name;
        EXPECT_EQ(events.types(), (Listing{"run", "complete", "stop"})) << c.name;
        EXPECT_EQ(removals(events), c.updates) << c.name;
        EXPECT_EQ(tree.listing(), c.left) << c.name;
        EXPECT_EQ(t->state(), Task::STATE_STOP) << c.name;
    }
}

TEST_F(FileTasksTest, FiftyThousandMissingEntriesCostNoStack)
{
    std::vector<std::string> list;
    // Absent entries need no real work, so a task that went from one entry to the next by nested
    // calls would go 50000 levels deep here.
    for (int i = 0; i < 50000; ++i) list.push_back(tree.path("missing/" + std::to_string(i)));
    auto t = Task::create<StackFileRemovalTask>(list);
    TaskEvents events;
    ASSERT_TRUE(runToEnd(t, events));
    const auto updates = removals(events);
    // The starting update plus one for each of the 50000 entries.
    ASSERT_EQ(updates.size(), 50001u);
    EXPECT_EQ(updates.back(), (RemovalProgress{50000, 50000}));
    EXPECT_TRUE(events.has("complete"));
}

TEST_F(FileTasksTest, RemovalFailureLeavesTheRestForTheNextRun)
{
    // The first, a middle and the last entry, so that nothing, something and all but one are done
    // before the failure.
    for (int failing : {0, 2, 4}) {
        SCOPED_TRACE("failing entry " + std::to_string(failing));
        fs::FaultInjector::reset();
        std::vector<std::string> list;
        for (int i = 0; i < 5; ++i) {
            tree.put("r/e" + std::to_string(i), "x");
            list.push_back(tree.path("r/e" + std::to_string(i)));
        }
        fs::FaultInjector::failOn(FaultOp::Delete, EIO, "/r/e" + std::to_string(failing));
        auto t = Task::create<StackFileRemovalTask>(list);
        TaskEvents events;
        ASSERT_TRUE(runToEnd(t, events));
        EXPECT_EQ(events.types(), (Listing{"run", "error", "stop"}));
        // The failed entry is not counted. With failing = 2 the last update is {2, 5}, e0 and e1
        // are gone, e2 to e4 are still on disk and remaining() is 3.
        EXPECT_EQ(removals(events).back(), (RemovalProgress{static_cast<std::size_t>(failing), 5}));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(fs::exists(list[i]), i >= failing) << i;
        EXPECT_EQ(t->remaining(), static_cast<std::size_t>(5 - failing));

        // The next run starts with the failed entry and counts afresh.
        fs::FaultInjector::reset();
        TaskEvents again;
        ASSERT_TRUE(runToEnd(t, again));
        EXPECT_EQ(again.types(), (Listing{"run", "complete", "stop"}));
        const auto updates = removals(again);
        // The total is now what was left, not the original five: {0, 3] after a failure at entry
        // 2, {0, 1} after one at entry 4.
        EXPECT_EQ(updates.front(), (RemovalProgress{0, static_cast<std::size_t>(5 - failing)}));
        EXPECT_EQ(updates.back().removed, updates.back().total);
        EXPECT_EQ(tree.listing("r"), Listing{});
    }
}

TEST_F(FileTasksTest, AStoppedRemovalGoesOnWithWhatRemains)
{
    std::vector<std::string> list;
    for (int i = 0; i < 4; ++i) {
        tree.put("s/e" + std::to_string(i), "x");
        list.push_back(tree.path("s/e" + std::to_string(i)));
    }
    holdAt(FaultOp::Delete, "/s/e1");
    auto t = Task::create<StackFileRemovalTask>(list);
    TaskEvents events;
    events.attach(*t);
    t->run();
    // Waiting for the worker to reach e1 fixes the moment of the stop: e0 is done and e1 is under
    // way.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return gate.arrived(); }));
    t->stop();
    // Opened only after stop(), so the result of the held delete comes too late to count and must
    // not bring a further event.
    gate.open();
    testsupport::pumpPending();
    EXPECT_EQ(events.types(), (Listing{"run", "stop"}));
    EXPECT_FALSE(fs::exists(list[0]));
    EXPECT_TRUE(fs::exists(list[3]));
    // These are e1, e2 and e3. The entry in progress still counts as remaining, and the next run
    // copes whether or not its file is already gone, because missing entries are skipped.
    EXPECT_EQ(t->remaining(), 3u);

    TaskEvents again;
    ASSERT_TRUE(runToEnd(t, again));
    EXPECT_EQ(again.types(), (Listing{"run", "complete", "stop"}));
    EXPECT_EQ(removals(again).front(), (RemovalProgress{0, 3}));
    EXPECT_EQ(removals(again).back(), (RemovalProgress{3, 3}));
    EXPECT_EQ(tree.listing("s"), Listing{});
}

// --- merge-move ----------------------------------------------------------------------

struct MergeCase {
    const char* name;
    // Files are written as "path=content", the same form that the tree listing returns, where
    // folders end in a slash.
    Listing source;
    Listing target;
    // Planned moves, relative to the source and target folders.
    std::vector<std::pair<std::string, std::string>> plan;
    Listing targetAfter;
    // A folder moved whole vanishes from the source, while one merged into an existing folder
    // stays behind empty, as "a/" does in the merge fixture.
    Listing sourceAfter;
};

void lay(const testsupport::FileTree& tree, const std::string& folder, const Listing& entries)
{
    for (const auto& e : entries) {
        if (!e.empty() && e.back() == '/') {
            QDir().mkpath(QString::fromStdString(tree.path(folder + "/" + e)));
        } else {
            // Splits at the first '=', so the content may itself contain one. An entry with none
            // would become a file whose name and content are both the whole text, since npos + 1
            // wraps to 0.
            const auto eq = e.find('=');
            tree.put(folder + "/" + e.substr(0, eq), QByteArray::fromStdString(e.substr(eq + 1)));
        }
    }
}

TEST_F(FileTasksTest, TheMergeReplacesMovesWholeFoldersAndKeepsTheRest)
{
    // The plan descends only where both sides have a folder. In the merge fixture "a" exists on
    // both, so "a/b", absent from the target, goes as one move, "a/x.xml" replaces the old file
    // and "a/z.xml" is left alone. Where a file meets a folder, one move replaces the target
    // outright. The order of the moves is compared too.
    const std::vector<MergeCase> cases = {
        {"into a target that does not exist", {"a/x.xml=new", "a/b/y.png=y"}, {},
         {{"", ""}}, {"a/", "a/b/", "a/b/y.png=y", "a/x.xml=new"}, {}},
        {"the merge fixture", {"a/x.xml=new", "a/b/y.png=y"}, {"a/x.xml=old", "a/z.xml=z"},
         {{"a/b", "a/b"}, {"a/x.xml", "a/x.xml"}},
         {"a/", "a/b/", "a/b/y.png=y", "a/x.xml=new", "a/z.xml=z"}, {"a/"}},
        {"a file over a folder", {"a=file"}, {"a/inner.txt=i", "keep=k"}, {{"a", "a"}}, {"a=file", "keep=k"}, {}},
        {"a folder over a file", {"a/inner.txt=i"}, {"a=file", "keep=k"}, {{"a", "a"}}, {"a/", "a/inner.txt=i", "keep=k"},
         {}},
        {"nested folders, names with blanks and umlauts", {"x/ä b/c.txt=1", "x/ä b/d/e.txt=2", "x/new.txt=3"},
         {"x/ä b/c.txt=0", "x/ä b/old.txt=o"},
         {{"x/new.txt", "x/new.txt"}, {"x/ä b/c.txt", "x/ä b/c.txt"}, {"x/ä b/d", "x/ä b/d"}},
         {"x/", "x/new.txt=3", "x/ä b/", "x/ä b/c.txt=1", "x/ä b/d/", "x/ä b/d/e.txt=2", "x/ä b/old.txt=o"},
         {"x/", "x/ä b/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers in "dst" from the case before would change which folders can be moved whole,
        // so each case starts from an empty root.
        QDir(QString::fromStdString(tree.path())).removeRecursively();
        QDir().mkpath(QString::fromStdString(tree.path()));
        lay(tree, "src", c.source);
        if (c.source.empty()) QDir().mkpath(QString::fromStdString(tree.path("src")));
        // An empty target leaves "dst" uncreated, which is what lets the whole source go as the
        // single move {"", ""}.
        if (!c.target.empty()) lay(tree, "dst", c.target);

        auto t = Task::create<DirectoryMoveTask>(tree.path("src"), tree.path("dst"));
        std::vector<std::pair<std::string, std::string>> plan;
        // The plan is ready before run(), so it can be checked while nothing has been moved yet.
        for (const auto& [from, to] : t->plan()) {
            // relativePath gives "." for the folder itself, which the table writes as an empty
            // string.
            plan.emplace_back(fs::relativePath(tree.path("src"), from) == "." ? "" : fs::relativePath(tree.path("src"), from),
                              fs::relativePath(tree.path("dst"), to) == "." ? "" : fs::relativePath(tree.path("dst"), to));
        }
        EXPECT_EQ(plan, c.plan);
        TaskEvents events;
        ASSERT_TRUE(runToEnd(t, events));
        EXPECT_EQ(events.types(), (Listing{"run", "complete"}));
        const auto updates = moves(events);
        EXPECT_EQ(updates.front(), (MoveProgress{0, c.plan.size()}));
        EXPECT_EQ(updates.back(), (MoveProgress{c.plan.size(), c.plan.size()}));
        EXPECT_EQ(tree.listing("dst"), c.targetAfter);
        EXPECT_EQ(tree.listing("src"), c.sourceAfter);
        // It kills itself after its end.
        EXPECT_EQ(t->state(), Task::STATE_KILL);
    }
}

TEST_F(FileTasksTest, AMissingSourceGivesAnEmptyPlan)
{
    auto t = Task::create<DirectoryMoveTask>(tree.path("nothing"), tree.path("dst"));
    EXPECT_TRUE(t->plan().empty());
    TaskEvents events;
    ASSERT_TRUE(runToEnd(t, events));
    // Nothing to move is a success, not an error: a single {0, 0} update, then completion.
    EXPECT_EQ(moves(events), (std::vector<MoveProgress>{{0, 0}}));
    EXPECT_TRUE(events.has("complete"));
}

TEST_F(FileTasksTest, APlannedMoveThatFailsEndsTheRunAndKillsTheTask)
{
    for (int failing : {0, 2, 4}) {
        SCOPED_TRACE("failing move " + std::to_string(failing));
        fs::FaultInjector::reset();
        QDir(QString::fromStdString(tree.path())).removeRecursively();
        for (int i = 0; i < 5; ++i) {
            tree.put("src/d/f" + std::to_string(i), "new");
            // With "d" on both sides the plan holds five single file moves. Without these files it
            // would be one folder move, and there would be no later move to fail.
            tree.put("dst/d/f" + std::to_string(i), "old");
        }
        fs::FaultInjector::failOn(FaultOp::Move, EIO, "/src/d/f" + std::to_string(failing));
        auto t = Task::create<DirectoryMoveTask>(tree.path("src"), tree.path("dst"));
        TaskEvents events;
        ASSERT_TRUE(runToEnd(t, events));
        EXPECT_EQ(events.types(), (Listing{"run", "error"}));
        EXPECT_EQ(moves(events).back(), (MoveProgress{static_cast<std::size_t>(failing), 5}));
        for (int i = 0; i < 5; ++i) {
            // A failed move must leave the old target file in place: with failing = 2, f0 and f1
            // read "new" and f2 to f4 still read "old".
            EXPECT_EQ(tree.get("dst/d/f" + std::to_string(i)), i < failing ? "new" : "old") << i;
        }
        EXPECT_EQ(t->state(), Task::STATE_KILL);
        // A killed task ignores run(): the log, still attached, gains no second "run".
        t->run();
        EXPECT_EQ(events.types(), (Listing{"run", "error"}));
    }
}

TEST_F(FileTasksTest, AStoppedMergeGoesOnWithTheMovesNotDone)
{
    for (int i = 0; i < 4; ++i) {
        tree.put("src/d/f" + std::to_string(i), "new");
        tree.put("dst/d/f" + std::to_string(i), "old");
    }
    holdAt(FaultOp::Move, "/src/d/f1");
    auto t = Task::create<DirectoryMoveTask>(tree.path("src"), tree.path("dst"));
    TaskEvents events;
    events.attach(*t);
    t->run();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return gate.arrived(); }));
    t->stop();
    gate.open();
    testsupport::pumpPending();
    EXPECT_EQ(events.types(), (Listing{"run", "stop"}));
    // plan() shrinks as moves finish. Only f0 is done, so f1, held when the stop came, is still
    // listed with f2 and f3.
    EXPECT_EQ(t->plan().size(), 3u);
    // Takes the gate hook away so that the second run goes through without it.
    fs::FaultInjector::reset();

    TaskEvents again;
    ASSERT_TRUE(runToEnd(t, again));
    EXPECT_EQ(again.types(), (Listing{"run", "complete"}));
    EXPECT_EQ(moves(again).front(), (MoveProgress{0, 3}));
    // f1 must end up as "new" whether its move took effect during the stopped run or in this one.
    EXPECT_EQ(tree.listing("dst"), (Listing{"d/", "d/f0=new", "d/f1=new", "d/f2=new", "d/f3=new"}));
}

} // namespace
