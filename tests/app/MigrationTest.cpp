/*
 * Runs Migration on a device's storage folder and checks which leftovers are deleted, in what
 * order, and when the complete event arrives. SetUp stores preferences, creates the entries a case
 * asks for and installs a hook that records deletes and can make them fail. The parameterized test
 * first checks the state right after migrate returns, then pumps the event loop and compares the
 * recorded order and the entries left on disk. Two separate tests cover a preferences file that
 * cannot be removed and a dispose while work is still queued.
 */
#include "app/Migration.h"

#include "application/core/Preferences.h"
#include "application/device/Device.h"
#include "platform/core/ManualClock.h"
#include "platform/file/FaultInjector.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"
#include "support/EventLoop.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using app::Migration;
using application::core::Preferences;
using application::device::Device;
using platform::Value;
namespace fs = platform::file;
using FaultOp = platform::file::FileOp;

namespace {

// AtTheEntry fails the delete of a top-level entry itself, such as "build". InsideTheFolder fails
// one file deep inside "build", so the folder has to stay although its own delete was never
// refused by the hook.
enum class Fault { None, AtTheEntry, InsideTheFolder };

struct Case {
    const char* name;
    const char* family;
    // Whether SetUp writes "init.xml". On desktop and iOS this is the one entry expected to be
    // deleted; "build" and "temp" stay there.
    bool init;
    // Whether SetUp creates "build" and "temp", each with a file inside, so that removing them
    // takes more than one delete.
    bool entries;
    Fault fault;
    // Top-level entries in the order their deletion began.
    std::vector<std::string> deleted;
    // What is still there afterwards.
    std::vector<std::string> kept;
    // Expected as soon as migrate returns, before the event loop has run.
    bool preferencesKept;
    // True when there is nothing to delete: the complete event is then sent before migrate
    // returns.
    bool synchronous;
};

class MigrationTest : public testing::TestWithParam<Case> {
protected:
    std::string storage() const { return device->storageDirectory; }
    std::string at(const std::string& name) const { return fs::resolve(storage(), name); }

    void SetUp() override
    {
        const Case& c = GetParam();
        runConfig = Value{{"device", {{"family", c.family}, {"type", "tablet"}}}};
        device = std::make_unique<Device>(runConfig, runtime);
        preferences = std::make_unique<Preferences>(runConfig, *device);
        // The file must be on disk first, because the test tells by exists() whether migrate
        // removed it.
        preferences->set("last-update-app-check", "1");
        ASSERT_TRUE(preferences->store());
        ASSERT_TRUE(preferences->exists());
        if (c.entries) {
            for (const char* dir : {"build/application/data", "temp/build"})
                ASSERT_TRUE(fs::makeDirectories(at(dir)).ok());
            ASSERT_TRUE(fs::writeText(at("build/application/data/resources.xml"), "<resources/>").ok());
            ASSERT_TRUE(fs::writeText(at("temp/build/a.pdf"), "%PDF").ok());
        }
        if (c.init) ASSERT_TRUE(fs::writeText(at("init.xml"), "<init/>").ok());
        // The public folder's catalogue is the live one on Android: never touched.
        ASSERT_TRUE(fs::makeDirectories(fs::resolve(device->publicDirectory, "build")).ok());

        const std::string root = storage();
        fs::FaultInjector::setHook([this, root, fault = c.fault](FaultOp op, const std::string& path) {
            // Searching from position 0 makes this a prefix test. The added "/" keeps out a
            // sibling folder whose name merely starts with the root's name.
            if (op != FaultOp::Delete || path.rfind(root + "/", 0) != 0) return 0;
            const std::string below = path.substr(root.size() + 1);
            // For "build/application/data" this gives "build". For "init.xml" find returns npos,
            // so the whole name is kept.
            const std::string top = below.substr(0, below.find('/'));
            if (top != "build" && top != "temp" && top != "init.xml") return 0;
            // The hook writes seenTops and tops() reads it, both under this mutex, so the deletes
            // may run on another thread.
            std::lock_guard lock(mutex);
            // Successive deletes under one entry count once: "build/application/data",
            // "build/application", "build" give a single "build". If two entries were deleted in
            // turns, the list would read "build", "temp", "build" and the comparison would fail.
            if (seenTops.empty() || seenTops.back() != top) seenTops.push_back(top);
            // The entry is noted before a fault is returned, so a failed delete still appears in
            // the expected order.
            if (fault == Fault::AtTheEntry && below == top) return EIO;
            if (fault == Fault::InsideTheFolder && below == "build/application/data/resources.xml") return EIO;
            return 0;
        });
    }

    std::vector<std::string> tops()
    {
        std::lock_guard lock(mutex);
        return seenTops;
    }

    platform::ManualClock clock;
    testsupport::FakeRuntime runtime;
    fs::ScopedFaults faults;
    Value runConfig;
    // Declared before preferences, which is built from it, so it is also destroyed after it.
    std::unique_ptr<Device> device;
    std::unique_ptr<Preferences> preferences;
    std::mutex mutex;
    std::vector<std::string> seenTops;
};

TEST_P(MigrationTest, DeletesTheLeftoversOneAfterAnother)
{
    const Case& c = GetParam();
    Migration migration(*device, *preferences);
    // A counter instead of a flag, so that an event sent twice is noticed.
    int completes = 0;
    migration.addEventListener(Migration::EVENT_COMPLETE, platform::makeListener([&](platform::Event&) {
                                   ++completes;
                                   // The one before has ended when the next begins; at the end none runs.
                                   EXPECT_TRUE(migration.workItem().empty());
                                   EXPECT_TRUE(migration.pending().empty());
                               }));
    migration.migrate();
    EXPECT_EQ(completes, c.synchronous ? 1 : 0);
    // The preferences go when "init.xml" is queued, before any deletion ran.
    EXPECT_EQ(preferences->exists(), c.preferencesKept);
    // With work to do, the first deletion must already be under way when migrate returns.
    if (!c.synchronous) EXPECT_FALSE(migration.workItem().empty());

    ASSERT_TRUE(testsupport::pumpUntil([&] { return completes > 0; }));
    // Pumps once more after the first event, so that a second one still queued would arrive before
    // the count is checked.
    testsupport::pumpPending();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(tops(), c.deleted);
    // Checks each name both ways: one listed in kept must exist, and one not listed must be gone
    // or never have been created.
    for (const std::string& name : {std::string("build"), std::string("temp"), std::string("init.xml")}) {
        const bool kept = std::find(c.kept.begin(), c.kept.end(), name) != c.kept.end();
        EXPECT_EQ(fs::exists(at(name)), kept) << name;
    }
    EXPECT_TRUE(fs::isDirectory(fs::resolve(device->publicDirectory, "build")));
    // A second call queues nothing more.
    migration.migrate();
    EXPECT_EQ(completes, 1);
}

// Without leftovers, "build" and "temp" of the storage folder are the live
// ones on a desktop or iOS device and must stay.
INSTANTIATE_TEST_SUITE_P(
    Migration, MigrationTest,
    testing::Values(
        Case{"DesktopNothing", "desktop", false, true, Fault::None, {}, {"build", "temp"}, true, true},
        Case{"DesktopInit", "desktop", true, true, Fault::None, {"init.xml"}, {"build", "temp"}, false, false},
        Case{"IosInitDeleteFails", "ios", true, true, Fault::AtTheEntry, {"init.xml"}, {"build", "temp", "init.xml"},
             false, false},
        Case{"AndroidAll", "android", true, true, Fault::None, {"build", "temp", "init.xml"}, {}, false, false},
        Case{"AndroidNoInit", "android", false, true, Fault::None, {"build", "temp"}, {}, true, false},
        Case{"AndroidMissingEntries", "android", false, false, Fault::None, {}, {}, true, true},
        Case{"AndroidOnlyInit", "android", true, false, Fault::None, {"init.xml"}, {}, false, false},
        Case{"AndroidEveryDeleteFails", "android", true, true, Fault::AtTheEntry, {"build", "temp", "init.xml"},
             {"build", "temp", "init.xml"}, false, false},
        Case{"AndroidFailsInsideBuild", "android", true, true, Fault::InsideTheFolder, {"build", "temp", "init.xml"},
             {"build"}, false, false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The preferences file that cannot be removed is reported and the start goes on.
class MigrationPreferencesTest : public testing::Test {
protected:
    platform::ManualClock clock;
    testsupport::FakeRuntime runtime;
    fs::ScopedFaults faults;
};

TEST_F(MigrationPreferencesTest, APreferencesFileThatStaysDoesNotStopIt)
{
    // On a desktop "init.xml" is the one leftover, and queuing it is what makes migrate try to
    // remove the preferences.
    const Value runConfig{{"device", {{"family", "desktop"}, {"type", "tablet"}}}};
    Device device(runConfig, runtime);
    Preferences preferences(runConfig, device);
    preferences.set("k", "v");
    ASSERT_TRUE(preferences.store());
    ASSERT_TRUE(fs::writeText(fs::resolve(device.storageDirectory, "init.xml"), "<init/>").ok());
    // The fault is tied to "preferences", so the delete of "init.xml" still succeeds and shows
    // that the work went on after the failure.
    fs::FaultInjector::failOn(FaultOp::Delete, EACCES, "preferences");

    Migration migration(device, preferences);
    bool complete = false;
    migration.addEventListener(Migration::EVENT_COMPLETE, platform::makeListener([&](platform::Event&) { complete = true; }));
    EXPECT_NO_THROW(migration.migrate());
    // The file is still there, which proves that the fault was really hit.
    EXPECT_TRUE(preferences.exists());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return complete; }));
    EXPECT_FALSE(fs::exists(fs::resolve(device.storageDirectory, "init.xml")));
}

TEST_F(MigrationPreferencesTest, DisposedWhileDeletingSendsNothing)
{
    const Value runConfig{{"device", {{"family", "android"}, {"type", "tablet"}}}};
    Device device(runConfig, runtime);
    Preferences preferences(runConfig, device);
    // A leftover folder gives migrate something to delete, so it does not complete before dispose
    // is called.
    ASSERT_TRUE(fs::makeDirectories(fs::resolve(device.storageDirectory, "build/x")).ok());
    auto migration = std::make_shared<Migration>(device, preferences);
    bool complete = false;
    migration->addEventListener(Migration::EVENT_COMPLETE, platform::makeListener([&](platform::Event&) { complete = true; }));
    migration->migrate();
    migration->dispose();
    // There is no event to wait for, so the loop just works off what is pending before the flag is
    // checked.
    testsupport::pumpPending();
    EXPECT_FALSE(complete);
}

} // namespace
