/*
 * Runs the application object against real folders under a fake runtime's storage directory and
 * checks what it sends, stores and leaves on disk. A test first lays out the manifest and
 * catalogue, then calls make(), because the manifest is read at construction; make() also hooks up
 * the recorder that notes each event with its time. Timers follow a manual clock while deletes
 * answer through the event loop, so tests advance the one and pump the other. Fault hooks make a
 * chosen delete fail or keep it waiting, which opens the moments in between to checks. Only one
 * application object may exist at a time, so each has to be disposed before the next is made.
 */
#include "app/KolApp.h"

#include "application/core/Preferences.h"
#include "application/device/Device.h"
#include "model/ModelParser.h"
#include "model/resources/ModelResources.h"
#include "platform/core/ManualClock.h"
#include "platform/file/FaultInjector.h"
#include "platform/file/FileOperation.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"
#include "support/EventLoop.h"
#include "support/FakeRuntime.h"
#include "support/Gate.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using app::KolApp;
using application::core::Preferences;
using application::core::Version;
using application::device::Device;
using platform::Value;
using testsupport::Gate;
using testsupport::pumpUntil;
namespace fs = platform::file;
using FaultOp = platform::file::FileOp;

namespace {

// An environment variable that is set but empty counts as unset, and the folder compiled into the
// test is used.
std::string dataDir()
{
    if (const char* root = std::getenv("KOL_TEST_DATA"); root && *root) return std::string(root);
    return KOL_TEST_DATA_DIR;
}

// An event with the manual clock's time at its arrival. Comparing the doubles for equality works
// because the clock moves only by the whole milliseconds a test gives it.
struct Seen {
    std::string event;
    double at;
    bool operator==(const Seen&) const = default;
};
// GoogleTest finds this by argument lookup, so a failed comparison prints entries such as
// e-l-c@2000 instead of raw bytes.
void PrintTo(const Seen& s, std::ostream* os) { *os << s.event << "@" << s.at; }
using Events = std::vector<Seen>;

class KolAppTest : public testing::Test {
protected:
    ~KolAppTest() override
    {
        // A test that stops early can leave a delete waiting at the gate. It is let go first,
        // before the application object and the members its hook uses are torn down.
        gate.open();
        // Tests that dropped the object leave a null pointer here; others have disposed it
        // already, so dispose() has to bear a second call.
        if (kol) kol->dispose();
        // The parser's base is static and was set to this test's build folder by the application
        // object; clearing it keeps it from reaching into the next test.
        model::ModelParser::setBase(std::nullopt);
    }

    // Makes the device, the preferences and the application object from one configuration. A
    // second call in a test needs the earlier object disposed and dropped first: the constructor
    // throws while an instance exists, and the device and preferences the earlier one was given
    // are replaced here.
    std::shared_ptr<KolApp> make(const char* family = "desktop")
    {
        runConfig = Value{{"device", {{"family", family}, {"type", "tablet"}}}};
        device = std::make_unique<Device>(runConfig, runtime);
        preferences = std::make_unique<Preferences>(runConfig, *device);
        kol = std::make_shared<KolApp>(*device, *preferences, Version("1.2.0"));
        // All five names are recorded, so comparing the whole list also proves that none of the
        // other events came.
        for (const char* name : {KolApp::EVENT_LOAD_CLEANUP, KolApp::EVENT_LOAD_BUILD, KolApp::EVENT_ERROR,
                                 KolApp::EVENT_CONTENT_RESTRICTION_CHANGE, KolApp::EVENT_UPDATE}) {
            kol->addEventListener(name, platform::makeListener([this, name](platform::Event&) {
                                      events.push_back({name, clock.now()});
                                  }));
        }
        return kol;
    }

    // These paths fit the "desktop" family only. With "android" the application object keeps its
    // folders under another base, so that test asks the object instead.
    std::string base() const { return runtime.storageDirectory(); }
    std::string buildDir() const { return base() + "/build"; }
    std::string tempDir() const { return base() + "/temp"; }
    std::string manifest() const { return base() + "/build-manifest.json"; }

    // The German fixture catalogue with a manifest that names it.
    void installCatalogue(const std::string& manifestText =
                              R"({"market":"de","language":"deu","packages":["h1","h2"]})")
    {
        // Tests install the catalogue before make(), when the application object has not created
        // the folder yet.
        std::filesystem::create_directories(buildDir());
        std::filesystem::copy(dataDir() + "/model/catalogue-deu", buildDir(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(fs::writeText(manifest(), manifestText).ok());
    }
    void writeStartFile(const std::string& text)
    {
        // Replaces the start file that installCatalogue() copied, so the manifest stays valid and
        // only the catalogue's content is at fault.
        ASSERT_TRUE(fs::writeText(buildDir() + "/application/data/resources.xml", text).ok());
    }
    std::vector<std::string> entries(const std::string& dir) const
    {
        // Lists the direct children only. A folder that cannot be listed gives an empty list too,
        // so an empty answer does not prove that the folder exists; several tests check
        // isDirectory() beside it.
        std::vector<std::string> names;
        for (const auto& e : fs::listDirectory(dir).valueOr({})) names.push_back(e.name);
        return names;
    }
    bool seen(const char* event) const
    {
        for (const auto& e : events) {
            if (e.event == event) return true;
        }
        return false;
    }
    // Pumping leaves the manual clock where it is. An event that hangs on a timer therefore needs
    // clock.advance(), and one that follows a delete carries the time of the last advance.
    bool waitFor(const char* event) { return pumpUntil([&] { return seen(event); }); }
    // Waits until the app object has no delete running, then lets posted work land.
    bool settle()
    {
        const bool done = pumpUntil([&] { return !kol->hasPendingOperations(); });
        testsupport::pumpPending();
        return done;
    }

    // Faults on exactly one directory or below it (the manifest's name begins
    // like the catalogue folder's, so a plain substring rule would hit both).
    static bool under(const std::string& path, const std::string& dir)
    {
        // With the folder base/build, the path base/build/application matches and
        // base/build-manifest.json does not, because the slash is part of the compared prefix.
        return path == dir || path.rfind(dir + "/", 0) == 0;
    }
    void failDeleteUnder(const std::string& dir, int number = EIO)
    {
        fs::FaultInjector::setHook([dir, number](FaultOp op, const std::string& path) {
            return op == FaultOp::Delete && under(path, dir) ? number : 0;
        });
    }
    void holdDeleteUnder(const std::string& dir)
    {
        // The delete waits inside the hook until the gate opens; the 0 returned afterwards means
        // no fault, so it then goes through normally.
        fs::FaultInjector::setHook([this, dir](FaultOp op, const std::string& path) {
            if (op == FaultOp::Delete && under(path, dir)) gate.arrive();
            return 0;
        });
    }

    // Members are destroyed in reverse order: the application object goes before the preferences
    // and device it was made from, and those before the runtime and the clock.
    platform::ManualClock clock;
    testsupport::FakeRuntime runtime;
    fs::ScopedFaults faults;
    Gate gate;
    Value runConfig;
    std::unique_ptr<Device> device;
    std::unique_ptr<Preferences> preferences;
    std::shared_ptr<KolApp> kol;
    Events events;
};

} // namespace

TEST_F(KolAppTest, PreparesTheStorageAndIsASingleton)
{
    // The instance is static, so this also relies on every earlier test in the process having
    // disposed its object, which the fixture's destructor does.
    EXPECT_EQ(KolApp::instance(), nullptr);
    make();
    EXPECT_EQ(KolApp::instance(), kol.get());
    EXPECT_EQ(kol->directoryBase(), base());
    EXPECT_EQ(kol->directoryBuild(), buildDir());
    EXPECT_EQ(kol->directoryTemp(), tempDir());
    // The constructor makes both folders; load() has not been called yet.
    EXPECT_TRUE(fs::isDirectory(buildDir()));
    EXPECT_TRUE(fs::isDirectory(tempDir()));
    EXPECT_FALSE(fs::exists(base() + "/.nomedia"));
    EXPECT_EQ(kol->build()->file(), manifest());
    EXPECT_EQ(model::ModelParser::getBase(), buildDir());
    EXPECT_FALSE(kol->hasUpdate());
    EXPECT_FALSE(kol->installationContext);
    EXPECT_EQ(kol->notepad(), nullptr);

    try {
        // The constructor has to throw before it registers itself; the check after the block shows
        // that the first object is still the instance.
        KolApp second(*device, *preferences, Version("1.2.0"));
        FAIL() << "a second app object was made";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "SINGLETON");
    }
    EXPECT_EQ(KolApp::instance(), kol.get());

    // Without an application object there is nothing to build on.
    kol->dispose();
    EXPECT_EQ(KolApp::instance(), nullptr);
    // The dispose() above matters here. With an instance alive, the singleton rule would throw the
    // same exception type and this check could not tell the two causes apart.
    EXPECT_THROW(KolApp(), std::logic_error);
}

TEST_F(KolAppTest, OnAndroidTheBaseIsThePublicFolderWithAMediaMarker)
{
    make("android");
    EXPECT_EQ(kol->directoryBase(), device->publicDirectory);
    EXPECT_NE(kol->directoryBase(), base());
    // Android's media scanner passes over a folder that holds a .nomedia file, so the catalogue's
    // pictures stay out of the gallery.
    EXPECT_TRUE(fs::exists(kol->directoryBase() + "/.nomedia"));
    EXPECT_TRUE(fs::isDirectory(kol->directoryBase() + "/build"));
    EXPECT_TRUE(fs::isDirectory(kol->directoryBase() + "/temp"));
}

TEST_F(KolAppTest, LoadsAValidBuildAndEmptiesTemp)
{
    installCatalogue();
    // Nested folders and a loose file together show that the clean-up goes through the whole tree,
    // not just the top level.
    ASSERT_TRUE(fs::makeDirectories(tempDir() + "/build/application").ok());
    ASSERT_TRUE(fs::writeText(tempDir() + "/pdf-leftover.pdf", "%PDF").ok());
    make();
    EXPECT_EQ(kol->getLanguage(), "deu"); // the manifest is read at construction

    kol->load();
    ASSERT_TRUE(waitFor(KolApp::EVENT_LOAD_BUILD));
    // The clock never moved, hence time 0, and the single entry shows that emptying the temp
    // folder sends no event of its own.
    EXPECT_EQ(events, (Events{{"e-l-b", 0}}));
    EXPECT_TRUE(kol->build()->isValid());
    EXPECT_TRUE(fs::isDirectory(tempDir()));
    EXPECT_TRUE(entries(tempDir()).empty());
    EXPECT_TRUE(fs::exists(manifest()));
    EXPECT_EQ(entries(buildDir()), std::vector<std::string>{"application"});

    ASSERT_NE(kol->resources()->model(), nullptr);
    EXPECT_FALSE(kol->resources()->model()->navigation->empty());
    EXPECT_EQ(kol->getGlobalText("button-back"), "Zurück");          // the catalogue's text
    EXPECT_EQ(kol->getGlobalText("dialogue-button-close"), "Schließen"); // built-in, current language
    EXPECT_EQ(kol->getGlobalText("dialogue-button-close", false, "eng"), "Close");
    EXPECT_EQ(kol->getGlobalText("no-such-key"), "no-such-key");
    // With the second argument true a missing text comes back as no value; without it the key
    // itself is the answer, as in the check before.
    EXPECT_EQ(kol->getGlobalText("no-such-key", true), std::nullopt);
}

TEST_F(KolAppTest, ABrokenOrMissingBuildIsWipedAndLoadingGoesOn)
{
    // One way for a build to be unusable. Every case has to end alike: manifest gone, catalogue
    // folder empty but present, and "e-l-b" sent, because an absent build is a normal start and
    // not an error.
    struct Case {
        const char* name;
        const char* manifest; // none: no manifest
        const char* startFile; // none: the fixture's own
        bool removeStartFile;
    };
    const char* valid = R"({"market":"de","language":"deu","packages":["h1"]})";
    // The last two are well-formed files of the right kind, so parsing alone does not make a build
    // valid: it needs translations and at least one navigation item as well.
    const Case cases[] = {
        {"first run", nullptr, nullptr, false},
        {"manifest without packages", R"({"market":"de","language":"deu","packages":[]})", nullptr, false},
        {"manifest not JSON", "{market", nullptr, false},
        {"start file missing", valid, nullptr, true},
        {"start file malformed", valid, "<application file=\"resources\"><navigation>", false},
        {"start file of another kind", valid, "<application file=\"template\" type=\"content\"/>", false},
        {"no translations",
         valid,
         "<application file=\"resources\"><navigation><item type=\"home\"><text>Home</text></item></navigation>"
         "</application>",
         false},
        {"empty navigation", valid,
         "<application file=\"resources\"><navigation/><translations><text type=\"a\">b</text></translations>"
         "</application>",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // Each case starts from an empty storage, since what the previous one left would otherwise
        // count as its build.
        std::filesystem::remove_all(base());
        std::filesystem::create_directories(base());
        // Without a manifest no catalogue is copied either, so the first run starts from a bare
        // storage.
        if (c.manifest) {
            installCatalogue(c.manifest);
            if (c.startFile) writeStartFile(c.startFile);
            if (c.removeStartFile) std::filesystem::remove(buildDir() + "/application/data/resources.xml");
        }
        make();
        kol->load();
        ASSERT_TRUE(waitFor(KolApp::EVENT_LOAD_BUILD));
        // Goes past the 2000 ms of the loader notice, so a timer left running would show up. The
        // clock runs on across the cases: the first event comes at 0 and the second at 3000, each
        // 3000 before the time then read.
        clock.advance(3000);
        EXPECT_EQ(events, (Events{{"e-l-b", clock.now() - 3000}})) << "no loader notice for a quick clean-up";
        EXPECT_FALSE(kol->build()->isValid());
        // The object in memory has to forget the manifest's values too, not only the file on disk.
        EXPECT_EQ(kol->build()->market, std::nullopt);
        EXPECT_FALSE(fs::exists(manifest()));
        EXPECT_TRUE(fs::isDirectory(buildDir()));
        EXPECT_TRUE(entries(buildDir()).empty());
        EXPECT_EQ(kol->resources()->model(), nullptr);
        EXPECT_EQ(kol->getLanguage(), "eng"); // the device's, once the manifest is gone
        // The next pass makes a new object, which the singleton rule refuses while this one is
        // alive.
        kol->dispose();
        kol.reset();
    }
}

TEST_F(KolAppTest, ASlowCleanUpSendsTheLoaderEventAfter2000Ms)
{
    installCatalogue();
    writeStartFile("not xml");
    make();
    EXPECT_EQ(kol->getLanguage(), "deu"); // the manifest's, before the catalogue proves broken
    holdDeleteUnder(buildDir());
    kol->load();
    // The clock may move only once the delete is held; until then the clean-up could still finish
    // and leave nothing to be slow.
    ASSERT_TRUE(pumpUntil([&] { return gate.arrived(); }));
    // One millisecond short of the limit nothing may have come; the next single step reaches 2000
    // and brings the notice.
    clock.advance(1999);
    EXPECT_TRUE(events.empty());
    clock.advance(1);
    EXPECT_EQ(events, (Events{{"e-l-c", 2000}}));
    // The notice is sent once and does not repeat, however long the delete takes.
    clock.advance(5000);
    EXPECT_EQ(events.size(), 1u);

    gate.open();
    ASSERT_TRUE(waitFor(KolApp::EVENT_LOAD_BUILD));
    // 2000 plus the further 5000 gives 7000: "e-l-b" waits for the delete and carries the time at
    // which it was let go.
    EXPECT_EQ(events, (Events{{"e-l-c", 2000}, {"e-l-b", 7000}}));
    EXPECT_TRUE(entries(buildDir()).empty());
}

TEST_F(KolAppTest, AFailingDeleteEndsWithAnErrorAndNeverWaitsForEver)
{
    // One step of the clean-up that fails, with the storage it starts from. When nothing is
    // installed, the empty build is invalid by itself and leads to the same clean-up.
    struct Case {
        const char* name;
        bool installed;
        bool failTemp;     // the temp folder cannot be deleted
        bool failBuild;    // the catalogue folder cannot be deleted
        bool failManifest; // the manifest cannot be deleted
        bool failMakeBuild; // the catalogue folder cannot be made again
    };
    const Case cases[] = {
        {"temp not deletable", true, true, false, false, false},
        {"catalogue not deletable", false, false, true, false, false},
        {"manifest not deletable", true, false, false, true, false},
        {"catalogue not made again", false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        fs::FaultInjector::reset();
        std::filesystem::remove_all(base());
        std::filesystem::create_directories(base());
        if (c.installed) {
            installCatalogue();
            writeStartFile("broken");
        }
        make();
        const std::string temp = tempDir(), build = buildDir(), manifestPath = manifest();
        // Set after make(), because the constructor creates the catalogue folder itself and the
        // fault on making it is meant for the clean-up. The hook copies the case and the paths, so
        // it depends on nothing that ends with this pass.
        fs::FaultInjector::setHook([=](FaultOp op, const std::string& path) {
            if (op == FaultOp::Delete && c.failTemp && under(path, temp)) return EIO;
            if (op == FaultOp::Delete && c.failBuild && under(path, build)) return EACCES;
            if (op == FaultOp::Delete && c.failManifest && path == manifestPath) return EBUSY;
            if (op == FaultOp::MakeDirectory && c.failMakeBuild && path == build) return ENOSPC;
            return 0;
        });

        // Start-up: the load ends with "error", never with the loader
        // notice or "e-l-b".
        kol->load();
        ASSERT_TRUE(waitFor(KolApp::EVENT_ERROR));
        // An error may arrive while other deletes are still running. Waiting for them, then moving
        // the clock past the notice, proves that exactly one event comes out of the whole load.
        ASSERT_TRUE(settle());
        clock.advance(5000);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].event, "error");

        // The reset button: clearAll answers with "error", not with its callback.
        events.clear();
        int answered = 0;
        kol->clearAll([&] { ++answered; });
        ASSERT_TRUE(waitFor(KolApp::EVENT_ERROR));
        ASSERT_TRUE(settle());
        EXPECT_EQ(answered, 0);
        EXPECT_EQ(events.size(), 1u);
        EXPECT_FALSE(kol->hasPendingOperations());

        // Once the fault is gone the same operation goes through.
        fs::FaultInjector::reset();
        events.clear();
        // The count has to be exactly 1: the callback of the failed call was dropped, not kept to
        // be answered along with this one.
        kol->clearAll([&] { ++answered; });
        ASSERT_TRUE(pumpUntil([&] { return answered == 1; }));
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(fs::isDirectory(buildDir()));
        EXPECT_TRUE(fs::isDirectory(tempDir()));
        kol->dispose();
        kol.reset();
    }
}

TEST_F(KolAppTest, ClearingMissingFoldersAnswersInsideTheCall)
{
    make();
    std::filesystem::remove_all(buildDir());
    std::filesystem::remove_all(tempDir());
    int answered = 0;
    kol->clearAll([&] { ++answered; });
    // With nothing to delete the callback runs before clearAll() returns, without any pumping, so
    // a caller must be ready for its answer inside the call.
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(fs::isDirectory(buildDir()));
    EXPECT_TRUE(fs::isDirectory(tempDir()));

    // A file standing where a folder belongs is deleted as a file.
    std::filesystem::remove_all(tempDir());
    ASSERT_TRUE(fs::writeText(tempDir(), "in the way").ok());
    kol->clearTemp([&] { ++answered; });
    // This time there is something to delete, so the answer is still outstanding when the call
    // returns and comes through the event loop.
    EXPECT_EQ(answered, 1);
    ASSERT_TRUE(pumpUntil([&] { return answered == 2; }));
    EXPECT_TRUE(fs::isDirectory(tempDir()));
    EXPECT_TRUE(events.empty());
}

TEST_F(KolAppTest, ASecondClearTakesOverThePendingOneAndAnswersBoth)
{
    installCatalogue();
    make();
    holdDeleteUnder(buildDir());
    std::vector<int> answers;
    kol->clearStorage([&] { answers.push_back(1); });
    // Makes sure the first delete is really under way, so the second call meets a pending
    // operation.
    ASSERT_TRUE(pumpUntil([&] { return gate.arrived(); }));
    kol->clearStorage([&] { answers.push_back(2); });
    gate.open();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
    ASSERT_TRUE(settle());
    // Both callbacks run, in the order of the calls, and the empty event list below shows that
    // taking over a delete is not reported as an error.
    EXPECT_EQ(answers, (std::vector<int>{1, 2}));
    EXPECT_TRUE(entries(buildDir()).empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(KolAppTest, AnAnswerMayDisposeAndDropTheAppObject)
{
    installCatalogue();
    make();
    holdDeleteUnder(buildDir());
    std::vector<int> answers;
    // A restart from the first answer: the app object goes inside its own call.
    kol->clearStorage([&] {
        // This callback drops the test's only owning pointer while the object is still working
        // through its list of answers, so the object must not touch itself afterwards as if it
        // were sure to exist.
        answers.push_back(1);
        kol->dispose();
        kol.reset();
    });
    ASSERT_TRUE(pumpUntil([&] { return gate.arrived(); }));
    // Taken while the object lives, to show later that nothing, such as a pending operation or a
    // listener, keeps it alive.
    std::weak_ptr<KolApp> weak = kol;
    kol->clearStorage([&] { answers.push_back(2); });
    gate.open();
    ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); }));
    // settle() cannot be used here, since it asks the application object, which is gone. The pump
    // gives a stray second answer the chance to show itself.
    testsupport::pumpPending();
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(KolApp::instance(), nullptr);
}

TEST_F(KolAppTest, DisposeCancelsTheTimerThePendingDeletesAndTheListeners)
{
    installCatalogue();
    writeStartFile("broken");
    make();
    holdDeleteUnder(buildDir());
    int answered = 0;
    kol->load();
    ASSERT_TRUE(pumpUntil([&] { return gate.arrived(); }));
    // Queued behind the held delete of the catalogue.
    kol->clearTemp([&] { ++answered; });
    EXPECT_TRUE(kol->hasPendingOperations());

    // A notepad replaced goes as the last one goes at dispose().
    auto replaced = std::make_shared<app::Notepad>();
    kol->setNotepad(replaced);
    // Setting the same notepad again must not count as replacing it, or the one in use would be
    // disposed.
    kol->setNotepad(replaced);
    EXPECT_FALSE(replaced->isDisposed());
    kol->setNotepad(std::make_shared<app::Notepad>());
    EXPECT_TRUE(replaced->isDisposed());
    // Held here so that its state can still be asked after dispose() has made the application
    // object let go of it.
    auto notepad = kol->notepad();
    auto resources = kol->resources();
    kol->dispose();
    EXPECT_EQ(KolApp::instance(), nullptr);
    EXPECT_FALSE(kol->hasPendingOperations());
    EXPECT_FALSE(kol->hasEventListener(KolApp::EVENT_LOAD_BUILD));
    EXPECT_TRUE(notepad->isDisposed());
    EXPECT_EQ(kol->build(), nullptr);
    EXPECT_EQ(kol->resources(), nullptr);
    EXPECT_EQ(kol->notepad(), nullptr);
    // The build path is emptied by dispose() while the base path stays readable.
    EXPECT_TRUE(kol->directoryBuild().empty());
    EXPECT_EQ(kol->directoryBase(), base());

    gate.open();
    // The load started its clean-up at 0, so this passes the 2000 ms at which an uncancelled timer
    // would send the notice.
    clock.advance(5000);
    // Deletes run one after another: once a later one has answered, whatever
    // the held one would have posted has landed too.
    ASSERT_TRUE(fs::makeDirectories(base() + "/marker").ok());
    auto marker = std::make_shared<fs::DeleteOperation>(base() + "/marker", true);
    bool markerDone = false;
    marker->addEventListener(fs::FileOperation::EVENT_COMPLETE,
                             platform::makeListener([&](platform::Event&) { markerDone = true; }));
    marker->start();
    ASSERT_TRUE(pumpUntil([&] { return markerDone; }));
    testsupport::pumpPending();
    EXPECT_TRUE(events.empty()); // neither "e-l-c" nor "e-l-b" nor "error"
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(fs::exists(tempDir())); // a cancelled delete leaves the folder

    // A new app object may be made for the next start.
    kol.reset();
    make();
    EXPECT_EQ(KolApp::instance(), kol.get());
}

TEST_F(KolAppTest, ContentRestrictionIsAStoredPreference)
{
    make();
    EXPECT_EQ(kol->contentRestriction(), std::nullopt);
    kol->setContentRestriction(std::nullopt); // equal: nothing
    // Setting an equal value writes nothing, so the preferences file does not even come into
    // being.
    EXPECT_FALSE(preferences->exists());
    EXPECT_TRUE(events.empty());

    kol->setContentRestriction("preview");
    EXPECT_EQ(kol->contentRestriction(), "preview");
    EXPECT_EQ(events, (Events{{"e-c-r-c", 0}}));
    EXPECT_TRUE(preferences->exists());
    {
        // A second object reads the stored file afresh, which proves that the value reached the
        // disk and not only the first object's memory.
        Preferences reread(runConfig, *device);
        EXPECT_EQ(reread.get("restriction"), "preview");
    }

    kol->setContentRestriction("preview"); // equal again: nothing
    EXPECT_EQ(events.size(), 1u);

    kol->setContentRestriction(std::nullopt);
    EXPECT_EQ(kol->contentRestriction(), std::nullopt);
    EXPECT_EQ(events.size(), 2u);
    Preferences reread(runConfig, *device);
    // Setting no value removes the key instead of storing an empty one.
    EXPECT_FALSE(reread.has("restriction"));
}

TEST_F(KolAppTest, UpdateFlagSendsOneEventWhenItTurnsTrue)
{
    make();
    // Takes away the recorder that make() added, so that really nobody listens.
    kol->removeEventListeners(KolApp::EVENT_UPDATE);
    kol->setHasUpdate(true); // nobody listens: no event, and it stays true
    EXPECT_TRUE(kol->hasUpdate());
    // Back to false first, because only the step from false to true sends the event; the repeated
    // true further down sends none.
    kol->setHasUpdate(false);
    EXPECT_TRUE(events.empty());

    int updates = 0;
    kol->addEventListener(KolApp::EVENT_UPDATE, platform::makeListener([&](platform::Event&) { ++updates; }));
    kol->setHasUpdate(true);
    kol->setHasUpdate(true);
    EXPECT_EQ(updates, 1);
}

TEST_F(KolAppTest, LanguagesAndRelativeFiles)
{
    struct Case {
        const char* device;
        const char* code;
    };
    // Device codes are matched as a whole and by case. Chinese is known by its two listed regions
    // only; "pt-BR" does not fall back to "pt", and "DE" is not "de", so both give the default
    // "eng".
    const Case cases[] = {
        {"cs", "ces"}, {"da", "dan"}, {"de", "deu"}, {"en", "eng"}, {"es", "spa"}, {"fi", "fin"}, {"fr", "fra"},
        {"hu", "hun"}, {"it", "ita"}, {"ja", "jpn"}, {"ko", "kor"}, {"nl", "nld"}, {"no", "nor"}, {"pl", "pol"},
        {"pt", "por"}, {"ru", "rus"}, {"sv", "swe"}, {"tr", "tur"}, {"zh-CN", "zho"}, {"zh-TW", "zho"},
        {"pt-BR", "eng"}, {"zh-HK", "eng"}, {"DE", "eng"}, {"", "eng"}, {"el", "eng"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(KolApp::getAlpha3SystemLanguage(c.device), c.code);
    }

    // Set before make(), together with the manifest, which is read at construction. The empty
    // language there gives way to the device's, so "fr" leads to "fra" and to the French built-in
    // text.
    runtime.setSystemLanguage("fr");
    ASSERT_TRUE(fs::writeText(manifest(), R"({"market":"de","language":"","packages":["h"]})").ok());
    make();
    EXPECT_EQ(kol->getLanguage(), "fra"); // an empty catalogue language does not count
    EXPECT_EQ(KolApp::getAlpha3SystemLanguage(), "fra");
    EXPECT_EQ(kol->getGlobalText("dialogue-button-close"), "Fermer");

    // No catalogue is installed in this test, so the answer is a joined path and no promise that
    // the file exists.
    EXPECT_EQ(kol->resolveRelativeFile("application/images/a.png"), buildDir() + "/application/images/a.png");
    EXPECT_EQ(kol->resolveRelativeFile(""), std::nullopt);
    // This file does exist, right beside the build folder, so it is refused for leading out of
    // that folder and not for being absent.
    EXPECT_EQ(kol->resolveRelativeFile("../build-manifest.json"), std::nullopt);
    EXPECT_EQ(kol->resolveRelativeFile("/etc/passwd"), std::nullopt);
}
