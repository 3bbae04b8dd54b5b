/*
 * Runs BuildInstallTask against the fixture's service and a disk with injected faults, and checks
 * the events it sends, its progress and what is left on disk. A run passes through the request
 * (step 1), the download into temp (2), the removals (3) and the merge with the manifest (4). A
 * failure in the first two steps must leave the old catalogue untouched, while a later one must
 * leave no valid catalogue. The matrix covers single failures and user stops, the tests after it
 * cover free space and success, and the last one kills the task at chosen points and restarts the
 * app object. Faults are set after the old catalogue is installed, so that they hit only the run
 * under test.
 */
#include "support/install/InstallerFixture.h"

#include "support/catalogue/CatalogueFaults.h"

#include <cmath>

using namespace cataloguetest;
using application::task::Task;
using platform::file::FaultInjector;
using FaultOp = platform::file::FileOp;
namespace patches = testsupport::catalogue::patches;

namespace {

// What the disk must hold after a run.
enum class Disk {
    // The installed catalogue and its manifest byte for byte, temp empty.
    Old,
    // No manifest, build directory and temp empty.
    Wiped,
    // No manifest; a new app object finds no valid catalogue.
    NoValidCatalogue,
};

// One disturbance of an installation, with the events and the disk state it must end in.
struct MatrixCase {
    const char* name;
    // Faults and holds, set once the old catalogue is installed; may act
    // on the run (a user stop) through `during`.
    std::function<void(InstallerFixture&)> arrange;
    // Called right after the start, if set. It returns false when the awaited point was never
    // reached, which fails the test instead of letting an undisturbed run pass.
    std::function<bool(InstallerFixture&, Install&)> during;
    // Compared in exact order: an ordinary failure sends "stop" before "error", a critical one
    // sends its error before "stop", and a user stop sends "stop" alone.
    Strings outcome;
    Disk disk;
    // Install another market's catalogue instead of the update.
    bool otherMarket = false;
};

void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.name; }

// The table's functions are not members of the fixture, so the parts they need are opened up here,
// by using-declarations and by small accessors.
class MatrixTest : public InstallerFixture, public testing::WithParamInterface<MatrixCase> {
public:
    using InstallerFixture::failFirst;
    using InstallerFixture::holdAt;
    CatalogueService& catalogue() { return *service; }
    std::string temp() const { return tempDir(); }
    std::string build() const { return buildDir(); }
    std::string manifestFile() const { return manifest(); }
    testsupport::Gate& theGate() { return gate; }
    bool driveUntil(const std::function<bool()>& done) { return drive(done); }
};

// A path limits the fault to that file. The fill function is called without a test and must not be
// empty.
CatalogueFault fault(RequestKind kind, std::function<void(CatalogueFault&)> fill, std::string path = {})
{
    CatalogueFault f;
    f.kind = kind;
    f.path = std::move(path);
    fill(f);
    return f;
}

// A user stop once the condition holds.
std::function<bool(InstallerFixture&, Install&)> stopWhen(std::function<bool(MatrixTest&, Install&)> condition)
{
    return [condition](InstallerFixture& fx, Install& run) {
        // The cast holds because these functions are called only from MatrixTest, which passes
        // itself as the fixture.
        auto& t = static_cast<MatrixTest&>(fx);
        if (!t.driveUntil([&] { return condition(t, run); })) return false;
        run.task->stop();
        // Opened only after the stop; otherwise the held disk operation could finish and the run
        // move on before the stop reaches it.
        t.theGate().open();
        return true;
    };
}

// The update to revision 2 has to download this file, or the faults set on it would never take
// effect and the rows expecting an error would fail.
const char* const ONE_FILE = "application/templates/home.xml";

// The rows follow the order of the steps. Up to the end of the download the new files lie in temp
// only, so the old catalogue survives; from the removals on the build directory itself changes,
// and a failure has to end without a valid catalogue.
std::vector<MatrixCase> matrix()
{
    const Strings error = {"stop", "error"};
    const Strings critical = {"event-error-critical", "stop"};
    return {
        // Steps 1 and 2: the old catalogue stays.
        {"clearing temp fails", [](InstallerFixture& f) {
             static_cast<MatrixTest&>(f).failFirst(FaultOp::Delete, static_cast<MatrixTest&>(f).temp());
         }, {}, error, Disk::Old},
        {"the request fails", [](InstallerFixture& f) {
             static_cast<MatrixTest&>(f).catalogue().addFault(fault(RequestKind::FileOperations, [](CatalogueFault& c) { c.status = 500; }));
         }, {}, error, Disk::Old},
        {"the reply is HTML", [](InstallerFixture& f) {
             static_cast<MatrixTest&>(f).catalogue().addFault(
                 fault(RequestKind::FileOperations, [](CatalogueFault& c) { c.body = CatalogueFault::Body::Html; }));
         }, {}, error, Disk::Old},
        {"the reply names a path outside", [](InstallerFixture& f) {
             static_cast<MatrixTest&>(f).catalogue().addFault(
                 fault(RequestKind::FileOperations, [](CatalogueFault& c) { c.patch = patches::filePath("../outside.xml"); }));
         }, {}, error, Disk::Old},
        {"the reply downloads over http", [](InstallerFixture& f) {
             static_cast<MatrixTest&>(f).catalogue().addFault(
                 fault(RequestKind::FileOperations, [](CatalogueFault& c) { c.patch = patches::base("http://127.0.0.1/x/"); }));
         }, {}, error, Disk::Old},
        {"the download folder is there already", [](InstallerFixture& f) {
             auto& t = static_cast<MatrixTest&>(f);
             t.catalogue().addFault(fault(RequestKind::FileOperations, [](CatalogueFault& c) { c.transport.held = true; }));
         },
         [](InstallerFixture& f, Install&) {
             auto& t = static_cast<MatrixTest&>(f);
             // The folder may be made only once the request is waiting, since by then temp has
             // been cleared. Made any earlier, it would be removed by that clearing and the run
             // would succeed.
             if (!t.driveUntil([&] { return t.catalogue().server().heldCount() == 1; })) return false;
             QDir().mkpath(QString::fromStdString(t.temp() + "/build"));
             t.catalogue().server().releaseHeld();
             return true;
         }, error, Disk::Old},
        {"the download folder cannot be made", [](InstallerFixture& f) {
             auto& t = static_cast<MatrixTest&>(f);
             t.failFirst(FaultOp::MakeDirectory, t.temp() + "/build");
         }, {}, error, Disk::Old},
        {"a file gives 404", [](InstallerFixture& f) {
             static_cast<MatrixTest&>(f).catalogue().addFault(fault(RequestKind::File, [](CatalogueFault& c) {
                 c.status = 404;
                 // 0 keeps the fault for all attempts. With a single use the retry would succeed,
                 // as AFailedTransferRetriedSucceeds shows.
                 c.times = 0;
             }, ONE_FILE));
         }, {}, error, Disk::Old},
        {"a file drops through every retry", [](InstallerFixture& f) {
             static_cast<MatrixTest&>(f).catalogue().addFault(fault(RequestKind::File, [](CatalogueFault& c) {
                 c.transport.dropAfter = 10;
                 c.times = 0;
             }, ONE_FILE));
         }, {}, error, Disk::Old},
        {"a file arrives short", [](InstallerFixture& f) {
             static_cast<MatrixTest&>(f).catalogue().addFault(fault(RequestKind::File, [](CatalogueFault& c) {
                 // The header announces far more bytes than the file has, so the transfer ends
                 // short of its length.
                 c.transport.contentLength = 1000000;
                 c.times = 0;
             }, ONE_FILE));
         }, {}, error, Disk::Old},
        {"a file stalls", [](InstallerFixture& f) {
             static_cast<MatrixTest&>(f).catalogue().addFault(fault(RequestKind::File, [](CatalogueFault& c) {
                 c.transport.stallAfter = 10;
                 c.times = 0;
             }, ONE_FILE));
         }, {}, error, Disk::Old},
        {"a write fails", [](InstallerFixture& f) {
             auto& t = static_cast<MatrixTest&>(f);
             // The closing slash limits the fault to files below the download folder, so the
             // writes fail as if the disk were full.
             FaultInjector::failOn(FaultOp::Write, ENOSPC, t.temp() + "/build/");
         }, {}, error, Disk::Old},
        {"a user stop while temp is cleared", [](InstallerFixture& f) {
             static_cast<MatrixTest&>(f).holdAt(FaultOp::Delete, "/temp");
         },
         stopWhen([](MatrixTest& t, Install&) { return t.theGate().arrived(); }), {"stop"}, Disk::Old},
        {"a user stop during the request", [](InstallerFixture& f) {
             static_cast<MatrixTest&>(f).catalogue().addFault(
                 fault(RequestKind::FileOperations, [](CatalogueFault& c) { c.transport.held = true; }));
         },
         stopWhen([](MatrixTest& t, Install&) { return t.catalogue().server().heldCount() == 1; }), {"stop"}, Disk::Old},
        {"a user stop during the download", [](InstallerFixture& f) {
             static_cast<MatrixTest&>(f).catalogue().addFault(fault(RequestKind::File, [](CatalogueFault& c) {
                 c.transport.held = true;
                 c.times = 0;
             }, ONE_FILE));
         },
         stopWhen([](MatrixTest& t, Install&) { return t.catalogue().server().heldCount() == 1; }), {"stop"}, Disk::Old},
        // Steps 3 to 5: no valid catalogue is left.
        {"clearing the other market's catalogue fails", [](InstallerFixture& f) {
             auto& t = static_cast<MatrixTest&>(f);
             // Another market replaces the catalogue as a whole, so the build directory itself is
             // deleted. As that fails, the row asks only that no valid catalogue is found.
             t.failFirst(FaultOp::Delete, t.build());
         }, {}, critical, Disk::NoValidCatalogue, true},
        {"a delete fails", [](InstallerFixture& f) {
             auto& t = static_cast<MatrixTest&>(f);
             // The update has to remove this file for the fault to act. Only the first delete
             // fails, so the clearing that follows can still empty the directory.
             t.failFirst(FaultOp::Delete, t.build() + "/application/templates/order-tracking.xml");
         }, {}, critical, Disk::Wiped},
        {"a move fails", [](InstallerFixture& f) {
             auto& t = static_cast<MatrixTest&>(f);
             t.failFirst(FaultOp::Move, t.temp() + "/build/application");
         }, {}, critical, Disk::Wiped},
        {"the manifest cannot be written", [](InstallerFixture& f) {
             auto& t = static_cast<MatrixTest&>(f);
             // The hook returns the error number to inject, or 0 to let the operation pass. The
             // comparison is by prefix, so files whose names merely begin with the manifest's path
             // fail too. The path is captured by value because the hook outlives this function.
             FaultInjector::setHook([m = t.manifestFile()](FaultOp op, const std::string& p) {
                 return (op == FaultOp::Open || op == FaultOp::Write) && p.rfind(m, 0) == 0 ? EIO : 0;
             });
         }, {}, critical, Disk::Wiped},
        {"the old manifest cannot be removed", [](InstallerFixture& f) {
             auto& t = static_cast<MatrixTest&>(f);
             // The old manifest may outlast the failure for a moment, so the row checks validity
             // and not an exact listing.
             t.failFirst(FaultOp::Delete, t.manifestFile());
         }, {}, critical, Disk::NoValidCatalogue},
    };
}

// Every row starts from an installed revision 1, applies its disturbance to one run, and compares
// events, task state and disk with what was recorded before.
TEST_P(MatrixTest, EndsWithItsEventsAndLeavesTheDiskAsItMust)
{
    const MatrixCase& c = GetParam();
    // Revision 1 installed; the update to revision 2 (or another market) is tried.
    ASSERT_TRUE(install(choice()));
    // Recorded before the revision changes and before any fault is set, so it shows the untouched
    // catalogue.
    const Strings oldBuild = listing(buildDir());
    const std::string oldManifest = fileBytes(manifest());
    service->setCurrentRevision("2");
    if (c.arrange) c.arrange(*this);

    Install run;
    if (c.otherMarket) {
        start(run, {hashOf("base-installation", "standard", "at", "deu")}, "at", "deu");
    } else {
        start(run, choice());
    }
    if (c.during) {
        ASSERT_TRUE(c.during(*this, run));
    }
    ASSERT_TRUE(finish(run));
    // The gate and the faults are cleared before the disk is read, so that neither a held
    // operation nor an injected error can affect the checks or the new app object below.
    gate.open();
    FaultInjector::reset();

    EXPECT_EQ(run.outcome(), c.outcome);
    EXPECT_EQ(run.task->state(), Task::STATE_STOP);
    // Back at 0, so that another run() starts from the beginning.
    EXPECT_EQ(run.task->step(), 0u);
    EXPECT_FALSE(runtime.isKeepAwake());
    // Holds for every row, whichever step failed; only a success may leave the emptied download
    // folder behind.
    EXPECT_EQ(listing(tempDir()), Strings{}) << "temp";
    switch (c.disk) {
    case Disk::Old:
        EXPECT_EQ(listing(buildDir()), oldBuild);
        EXPECT_EQ(fileBytes(manifest()), oldManifest);
        EXPECT_TRUE(kol().build()->isValid());
        break;
    case Disk::Wiped:
        EXPECT_FALSE(platform::file::exists(manifest()));
        EXPECT_EQ(listing(buildDir()), Strings{});
        break;
    // A failed delete may leave files behind, so only the validity is checked below.
    case Disk::NoValidCatalogue: break;
    }
    if (c.disk != Disk::Old) {
        EXPECT_FALSE(kol().build()->isValid());
        // The first check asks the app object that went through the failure, the second one a new
        // object that knows only the disk. Together they rule out a catalogue that is invalid
        // merely in memory.
        makeKolApp();
        EXPECT_FALSE(kol().build()->isValid());
    }
    for (const auto& p : run.progress()) EXPECT_LE(p.percent, 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatrixTest, testing::ValuesIn(matrix()),
                         [](const testing::TestParamInfo<MatrixCase>& info) { return "case" + std::to_string(info.index); });

// --- the space check ---------------------------------------------------------------------

TEST_F(InstallerFixture, TooLittleFreeSpaceStopsBeforeTheDownload)
{
    // 60 MiB free, 20 MiB to download: 10 MiB available beside the margin.
    FaultInjector::setFreeSpace(60u * 1024 * 1024);
    CatalogueFault sizes;
    sizes.kind = RequestKind::FileOperations;
    sizes.patch = [](Value& reply) {
        bool first = true;
        for (auto& entry : reply["packages"]) {
            for (auto& op : entry["files"]) {
                if (op["a"] == "d") continue;
                // The first download takes all 20 MiB and the others 0, so the total is exact
                // whatever the number of files. Removals are passed over because they carry no
                // size.
                op["s"] = first ? 20971520 : 0;
                first = false;
            }
        }
    };
    service->addFault(sizes);
    Install run;
    start(run, choice());
    ASSERT_TRUE(finish(run));
    EXPECT_EQ(run.outcome(), (Strings{"stop", BuildInstallTask::EVENT_ERROR_DISKSPACE}));
    const auto* space = run.events.last<BuildInstallTask::DiskSpace>(BuildInstallTask::EVENT_ERROR_DISKSPACE);
    ASSERT_NE(space, nullptr);
    // 60 MiB free less a margin of 50 MiB leaves 10 MiB, that is 62914560 - 52428800 = 10485760.
    // This is less than the 20971520 required, so the run ends here.
    EXPECT_EQ(space->available, 10485760);
    EXPECT_EQ(space->required, 20971520);
    EXPECT_TRUE(service->requestsOf(RequestKind::File).empty());

    // A retry asks again and checks again.
    service->clearFaults();
    FaultInjector::setFreeSpace(std::nullopt);
    Install again;
    // The same task is run again with a second recorder, so that the outcome below holds the
    // events of the retry only.
    again.task = run.task;
    again.events.attach(*run.task, {"stop", "complete", "error"});
    run.task->run();
    ASSERT_TRUE(finish(again));
    EXPECT_EQ(again.outcome(), (Strings{"complete", "stop"}));
    EXPECT_EQ(service->requestsOf(RequestKind::FileOperations).size(), 2u);
}

TEST_F(InstallerFixture, FreeSpaceNeverCountsBelowZero)
{
    FaultInjector::setFreeSpace(1024);
    Install run;
    start(run, choice());
    ASSERT_TRUE(finish(run));
    const auto* space = run.events.last<BuildInstallTask::DiskSpace>(BuildInstallTask::EVENT_ERROR_DISKSPACE);
    ASSERT_NE(space, nullptr);
    // 1024 bytes less the margin would be negative; the event must report 0 instead.
    EXPECT_EQ(space->available, 0);
}

// --- success -------------------------------------------------------------------------------

TEST_F(InstallerFixture, AFreshInstallationHoldsExactlyTheChosenFilesAndIsKeptByTheFinalStop)
{
    Install run;
    start(run, choice());
    // Checked right after the start without driving the loop: the device has to be kept awake from
    // the beginning, and must be released once the run has ended.
    EXPECT_TRUE(runtime.isKeepAwake());
    ASSERT_TRUE(finish(run));
    EXPECT_EQ(run.outcome(), (Strings{"complete", "stop"}));
    EXPECT_FALSE(runtime.isKeepAwake());
    EXPECT_EQ(listing(buildDir()), expectedListing(choice()));
    // At most the emptied download folder is left, for the next start to clear.
    for (const auto& entry : listing(tempDir())) EXPECT_EQ(entry, "build/");
    ASSERT_TRUE(kol().build()->isValid());
    EXPECT_EQ(*kol().build()->packages, choice());
    EXPECT_TRUE(platform::file::exists(buildDir() + "/application/documents/Bäder/Übersicht 2024.jpg"));

    // The progress: steps and percents in order, the download's bytes.
    const auto progress = run.progress();
    // Must end the test when the list is empty, because front() and back() below would then be
    // undefined.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().step, 1u);
    EXPECT_EQ(progress.front().percent, 0);
    EXPECT_EQ(progress.back().step, 4u);
    EXPECT_EQ(progress.back().percent, 100);
    double last = 0;
    for (const auto& p : progress) {
        // The percent may stay the same between two reports but must not fall, also not where one
        // step passes into the next.
        EXPECT_GE(p.percent, last);
        last = p.percent;
        // The byte count is optional in a report. Where step 2 gives one, the percent stays within
        // the download's share, which ends at 80, where the removals begin.
        if (p.step == 2 && p.loaded) {
            EXPECT_LE(p.percent, 80);
        }
    }

    // A new app object on the same storage takes the catalogue.
    makeKolApp();
    EXPECT_TRUE(kol().build()->isValid());
}

TEST_F(InstallerFixture, AnUpdateOverRevisionOneEqualsAFreshRevisionTwo)
{
    ASSERT_TRUE(install(choice()));
    service->setCurrentRevision("2");
    // Forgets the requests of the first installation, so the counts below belong to the update
    // alone.
    service->server().clearRequests();
    Install run;
    start(run, choice());
    ASSERT_TRUE(finish(run));
    EXPECT_EQ(run.outcome(), (Strings{"complete", "stop"}));
    // The expected listing is that of the chosen packages at revision 2, so a file left over from
    // revision 1 would show up as a difference.
    EXPECT_EQ(listing(buildDir()), expectedListing(choice()));
    // Only what changed was downloaded: the changed and the new file, and
    // the file where a folder was.
    EXPECT_EQ(service->requestsOf(RequestKind::File).size(), 3u);
    const auto ops = service->requestsOf(RequestKind::FileOperations);
    ASSERT_EQ(ops.size(), 1u);
    // The hashes of the installed catalogue went along, which makes the service answer with the
    // changes only.
    EXPECT_EQ(ops[0].queryValues("packages-installed[]").size(), 4u);
}

TEST_F(InstallerFixture, UndersizedServerSizesKeepThePercentAtMostAHundred)
{
    CatalogueFault small;
    small.kind = RequestKind::FileOperations;
    // The announced sizes are a quarter of the real ones: a file of 400 bytes counts as 100, so
    // the loaded bytes run past the total.
    small.patch = patches::scaleSizes(0.25);
    service->addFault(small);
    Install run;
    start(run, choice());
    ASSERT_TRUE(finish(run));
    EXPECT_EQ(run.outcome(), (Strings{"complete", "stop"}));
    double highest = 0;
    bool loadedPastTotal = false;
    for (const auto& p : run.progress()) {
        EXPECT_LE(p.percent, 100);
        if (p.step == 2) highest = std::max(highest, p.percent);
        if (p.loaded && p.total && *p.loaded > *p.total) loadedPastTotal = true;
    }
    // The download goes past its usual share of 80 here, yet the check in the loop keeps it at or
    // below 100.
    EXPECT_GT(highest, 80);
    // Proves that the situation really came about; otherwise the limit of 100 would have been
    // tested on ordinary sizes.
    EXPECT_TRUE(loadedPastTotal);
}

TEST_F(InstallerFixture, AFailedTransferRetriedSucceeds)
{
    // The fault is used up by the first transfer, so the retry within the same run gets the file
    // and the user sees no error.
    CatalogueFault once;
    once.kind = RequestKind::File;
    once.path = ONE_FILE;
    once.status = 500;
    service->addFault(once);
    Install run;
    start(run, choice());
    ASSERT_TRUE(finish(run));
    EXPECT_EQ(run.outcome(), (Strings{"complete", "stop"}));
    EXPECT_EQ(listing(buildDir()), expectedListing(choice()));
}

TEST_F(InstallerFixture, ARunAfterAStopStartsAgainAtTheRequest)
{
    CatalogueFault failing;
    failing.kind = RequestKind::FileOperations;
    failing.status = 503;
    service->addFault(failing);
    Install run;
    start(run, choice());
    ASSERT_TRUE(finish(run));
    EXPECT_EQ(run.outcome(), (Strings{"stop", "error"}));
    // Emptied so that the outcome and the progress below come from the second run alone.
    run.events.entries.clear();
    run.task->run();
    ASSERT_TRUE(finish(run));
    EXPECT_EQ(run.outcome(), (Strings{"complete", "stop"}));
    // The run begins with step 1 again and sends a new request, which gives the count of 2 below.
    EXPECT_EQ(run.progress().front().step, 1u);
    EXPECT_EQ(service->requestsOf(RequestKind::FileOperations).size(), 2u);
}

TEST_F(InstallerFixture, AFirstInstallationWithoutTheStartFileFailsCritically)
{
    Install run;
    // This package does not bring the start file. With no older catalogue to supply it, the run
    // must fail critically and leave build directory, temp and manifest empty or absent.
    start(run, {hashOf("aquora", "sd")});
    ASSERT_TRUE(finish(run));
    EXPECT_EQ(run.outcome(), (Strings{"event-error-critical", "stop"}));
    EXPECT_FALSE(platform::file::exists(manifest()));
    EXPECT_EQ(listing(buildDir()), Strings{});
    EXPECT_EQ(listing(tempDir()), Strings{});
    EXPECT_FALSE(runtime.isKeepAwake());
}

TEST_F(InstallerFixture, OnlyItsOwnSubscriptionToTheAppObjectGoes)
{
    // These listeners belong to the test and not to the task. They must outlast the run, although
    // the task subscribes to the same app object.
    int updates = 0;
    kol().addEventListener(app::KolApp::EVENT_UPDATE, platform::makeListener([&](platform::Event&) { ++updates; }));
    int errors = 0;
    kol().addEventListener(app::KolApp::EVENT_ERROR, platform::makeListener([&](platform::Event&) { ++errors; }));
    failFirst(FaultOp::Delete, tempDir());
    Install run;
    start(run, choice());
    ASSERT_TRUE(finish(run));
    EXPECT_EQ(run.outcome(), (Strings{"stop", "error"}));
    // The failure reaches the app object's listener exactly once.
    EXPECT_EQ(errors, 1);
    kol().setHasUpdate(true);
    // Had the task removed all listeners of the app object at its end, this event would no longer
    // be counted.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(kol().hasEventListener(app::KolApp::EVENT_ERROR));
}

TEST_F(InstallerFixture, ArgumentsAreChecked)
{
    // The arguments are refused on creation, before any request or change on disk. A missing list
    // and an empty one are treated alike.
    EXPECT_THROW(Task::create<BuildInstallTask>(std::nullopt, "deu", Strings{"h"}), std::invalid_argument);
    EXPECT_THROW(Task::create<BuildInstallTask>("de", std::nullopt, Strings{"h"}), std::invalid_argument);
    EXPECT_THROW(Task::create<BuildInstallTask>("de", "deu", Strings{}), std::invalid_argument);
    EXPECT_THROW(Task::create<BuildInstallTask>("de", "deu", std::nullopt), std::invalid_argument);
}

// --- killed like a crash, then a restart ---------------------------------------------------------

struct KillCase {
    const char* name;
    // Kills the task from inside its "update" once this holds for it, as
    // a crash would end it at that point.
    std::function<bool(const BuildInstallTask::Progress&)> when;
    // What a restart must find. With both flags false no catalogue may be valid and the build
    // directory must be empty.
    bool oldCatalogue;
    bool newCatalogue;
};

TEST_F(InstallerFixture, AKillAtAnyStepLeavesTheOldCatalogueOrNoneOrTheNewOneNeverAMix)
{
    // The step must match exactly, while the percent is a lower bound, because the reports need
    // not hit a given value.
    auto at = [](unsigned step, double percent) {
        return [step, percent](const BuildInstallTask::Progress& p) { return p.step == step && p.percent >= percent; };
    };
    // The points follow the course of a run. Step 3 at 80 still has the old manifest, and at 81 it
    // is gone. 90.0001 lies just above 90, so a report of exactly 90 does not trigger the kill. At
    // 99 the manifest is still to be written, and at 100 the new catalogue counts.
    const std::vector<KillCase> cases = {
        {"during the request", at(1, 0), true, false},
        {"during the download",
         [](const BuildInstallTask::Progress& p) { return p.step == 2 && p.loaded && *p.loaded > 0; }, true, false},
        {"at the start of the removals", at(3, 80), true, false},
        {"after the old manifest went", at(3, 81), false, false},
        {"during the merge", at(4, 90.0001), false, false},
        {"before the manifest", at(4, 99), false, false},
        {"after the manifest", at(4, 100), false, true},
    };
    ASSERT_TRUE(install(choice()));
    const Strings oldBuild = listing(buildDir());
    service->setCurrentRevision("2");
    // Taken after the switch to revision 2, and so describes the files of the new catalogue.
    const Strings newBuild = expectedListing(choice());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Install run;
        run.task = Task::create<BuildInstallTask>("de", "deu", choice());
        bool killed = false;
        run.task->addEventListener("update", platform::makeListener([&](platform::Event& e) {
            const auto* p = e.dataAs<BuildInstallTask::Progress>();
            // The flag limits the kill to the first matching report. The pointer is null if the
            // event carries data of another type.
            if (!killed && p && c.when(*p)) {
                killed = true;
                run.task->kill();
            }
        }));
        run.task->run();
        // Also ends when the task leaves STATE_RUN by itself, so a point that is never reached
        // shows up as a failed check on the next line.
        ASSERT_TRUE(drive([&] { return killed || run.task->state() != Task::STATE_RUN; }));
        EXPECT_TRUE(killed);
        settle();
        // A kill sends no closing event, but it must still let the device sleep again.
        EXPECT_FALSE(runtime.isKeepAwake());
        // The restart: a new app object loads what is on disk.
        makeKolApp();
        bool loaded = false;
        // Registered before load(), so that the event cannot be missed.
        kol().addEventListener(app::KolApp::EVENT_LOAD_BUILD, platform::makeListener([&](platform::Event&) { loaded = true; }));
        kol().load();
        ASSERT_TRUE(drive([&] { return loaded; }));
        settle();
        const bool valid = kol().build()->isValid();
        EXPECT_EQ(valid, c.oldCatalogue || c.newCatalogue);
        if (c.oldCatalogue) {
            EXPECT_EQ(listing(buildDir()), oldBuild);
        }
        if (c.newCatalogue) {
            EXPECT_EQ(listing(buildDir()), newBuild);
        }
        if (!valid) {
            // Loading must not leave half-merged files lying about: without a valid catalogue the
            // directory has to be empty.
            EXPECT_EQ(listing(buildDir()), Strings{});
        }
        // Back to revision 1 installed for the next case.
        if (!c.oldCatalogue) {
            // The service has to offer revision 1 while it is installed again, and revision 2 once
            // more before the next case starts its update.
            service->setCurrentRevision("1");
            ASSERT_TRUE(install(choice("1")));
            service->setCurrentRevision("2");
        }
    }
}

} // namespace
