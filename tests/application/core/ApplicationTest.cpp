/*
 * Boots the whole application on a manual clock, a fake runtime and a headless stage, then checks
 * its life from start through pause and resume to restart and disposal. Most tests go through
 * `bootWith`, which fills the boot object, advances the clock by 1000 ms and attaches a recorder
 * to the application and its screen root. Events and the probe service's calls land in one shared
 * log, so a comparison of that log checks their order across objects. Nothing timed happens until
 * a test moves the clock, and a test that wants to see the start itself must boot with the late
 * screen root.
 */
#include "BootFixture.h"

#include "application/task/TaskRegistry.h"
#include "application/debug/Debugger.h"
#include "application/screen/Screen.h"
#include "application/service/Service.h"
#include "application/service/ServiceProvider.h"
#include "application/task/Task.h"
#include "application/utils/BitmapLoader.h"
#include "model/AppFacts.h"
#include "support/EventLoop.h"

#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace boottest;
using application::debug::Debugger;
using application::service::Service;
using application::service::ServiceProvider;
using application::task::Task;
using application::utils::BitmapLoader;
using platform::Event;
using platform::makeListener;

namespace {

using Log = std::vector<std::string>;

// A screen root that, like the app's, reports "initialized" only when told.
class LateDispatcher : public Dispatcher {
public:
    // Runs the base initialisation that the empty override below holds back, so a test can look at
    // the application between boot and "initialized".
    void finish() { Dispatcher::_initialize(); }

protected:
    void _initialize() override {}
};

// A service whose due-ness the run configuration's "param" and the test decide.
class Probe : public Service {
public:
    // Both parameters are optional: without a boolean "due" the probe is not due, and without a
    // text "type" it keeps the type the base class gave it.
    Probe(const Value& param, Log& log) : Service(param), _log(log)
    {
        due = platform::member(param, "due").is_boolean() && param["due"].get<bool>();
        if (platform::member(param, "type").is_string()) type = param["type"].get<std::string>();
    }
    bool validate() override
    {
        _log.push_back("validate");
        // Answers true once per setting and clears the flag, so one `due = true` leads to one run
        // and the check after it finds nothing due.
        return std::exchange(due, false);
    }
    // Does not complete by itself; the service counts as running until a test calls `finish()`.
    void run() override { _log.push_back("service-run"); }
    void kill() override { _log.push_back("service-kill"); }
    void finish() { dispatchEventWith(EVENT_COMPLETE); }

    bool due = false;

private:
    Log& _log;
};

class Job : public Task {
public:
    // A job has no work of its own, so it stays running until a test completes it or the
    // application stops or kills it.
    void complete() { dispatchEventWith(EVENT_COMPLETE); }
};

class ApplicationTest : public BootFixture {
protected:
    // Boots with a screen root that waits, a probe service type and `application` as the block.
    void bootWith(Value runConfig, bool late = false)
    {
        makeBoot([&](TestBoot& b) {
            b.runConfig = std::move(runConfig);
            // Called for each application that is built, so after a restart `probe` points at the
            // new run's service and a test must keep its own pointer to the old one.
            b.serviceTypes["Probe"] = [this](const Value& param) {
                probe = std::make_shared<Probe>(param, log);
                return probe;
            };
            b.setPicture(picture.factory());
            if (late) {
                // Replaces the factory set by `makeBoot`, and therefore has to count `rootsMade`
                // itself.
                b.ScreenDispatcher = [this] {
                    ++rootsMade;
                    lateRoot = std::make_shared<LateDispatcher>();
                    // Ahead of the application's own listeners.
                    for (const char* type : {Dispatcher::EVENT_INITIALIZED, Dispatcher::EVENT_RUN}) {
                        lateRoot->addEventListener(type, recorder);
                    }
                    return lateRoot;
                };
            }
        });
        clock.advance(1000);
        ASSERT_NE(app(), nullptr);
        // With an ordinary root the start is already over here and leaves no "START" in the log;
        // with the late root it is still to come.
        record(*app());
    }

    void record(Application& a)
    {
        for (const char* type : {Application::EVENT_START, Application::EVENT_PAUSED, Application::EVENT_RESUMED,
                                 Application::EVENT_RESTART, Application::EVENT_TASKS_EMPTY}) {
            a.addEventListener(type, recorder);
        }
        if (a.dispatcher()) {
            for (const char* type : {Dispatcher::EVENT_INITIALIZED, Dispatcher::EVENT_RUN, Dispatcher::EVENT_PAUSED}) {
                // The late root already carries this recorder from its factory. The logs show
                // "initialized" and "run" once each, so adding the same listener object again must
                // not register it twice.
                a.dispatcher()->addEventListener(type, recorder);
            }
        }
    }

    static Value withServices(Value services)
    {
        Value config = profile("android");
        config["service"] = std::move(services);
        return config;
    }

    Log log;
    platform::Listener recorder = makeListener([this](Event& e) { log.push_back(e.type()); });
    std::shared_ptr<Probe> probe;
    std::shared_ptr<LateDispatcher> lateRoot;
};

} // namespace

TEST_F(ApplicationTest, BuildsItsServicesFromTheRunConfiguration)
{
    // Set before the boot, because the configuration takes the version while the application is
    // being built.
    runtime.setApplication("test.app", "2.1.0");
    bootWith(profile("ios"));
    EXPECT_EQ(app()->configuration()->appVersion.getVersionCode(), "2.1.0");
    EXPECT_EQ(app()->device()->family, "ios");
    EXPECT_EQ(app()->preferences()->file(), runtime.storageDirectory() + "/preferences.xml");
    EXPECT_EQ(Application::instance(), app());
    EXPECT_EQ(application::task::TaskRegistry::current(), &app()->tasks());
}

TEST_F(ApplicationTest, ASecondApplicationIsRefused)
{
    bootWith(profile("android"));
    Application* first = app();
    try {
        Application second(*boot);
        FAIL() << "a second application was made";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Application already exists");
    }
    // The failed construction must neither take over the instance nor clear it on the way out.
    EXPECT_EQ(Application::instance(), first);
}

TEST_F(ApplicationTest, StartOrderWaitsForInitializedThenTheFirstChecked)
{
    bootWith(withServices(Value::array({{{"class", "Probe"}, {"param", {{"due", false}}}}})), true);
    // Started: the screen root is on the stage, initialising.
    ASSERT_NE(lateRoot, nullptr);
    EXPECT_EQ(app()->dispatcher(), lateRoot);
    EXPECT_EQ(lateRoot->parent(), app());
    EXPECT_EQ(app()->serviceProvider(), nullptr);
    EXPECT_NE(boot->startupBackground, nullptr);
    // Not even a "validate": without "initialized" there is no provider, so no service is checked.
    EXPECT_TRUE(log.empty());

    lateRoot->finish();
    // One turn: the picture goes, the provider is made and checks at once,
    // nothing is due, so the root starts and "START" follows.
    EXPECT_EQ(log, (Log{"initialized", "validate", "run", "START"}));
    EXPECT_EQ(boot->startupBackground, nullptr);
    ASSERT_NE(app()->serviceProvider(), nullptr);
    EXPECT_TRUE(app()->serviceProvider()->isRunning());
    EXPECT_EQ(lateRoot->state(), Dispatcher::STATE_RUN);

    // Later checks start nothing again.
    log.clear();
    // Checks are 1000 ms apart, so 3000 ms give three, and none of them sends "run" or "START"
    // again.
    clock.advance(3000);
    EXPECT_EQ(log, (Log{"validate", "validate", "validate"}));
}

TEST_F(ApplicationTest, AServiceDueAtTheFirstCheckRunsBeforeTheStart)
{
    bootWith(withServices(Value::array({{{"class", "Probe"}, {"param", {{"due", true}}}}})), true);
    lateRoot->finish();
    EXPECT_EQ(log, (Log{"initialized", "validate", "service-run"}));
    // Time for five checks if the provider went on polling during the service.
    clock.advance(5000);
    EXPECT_EQ(log.back(), "service-run"); // no checks while it runs
    probe->finish();
    // The next check comes a full 1000 ms after completion: nothing at 999, then at 1000 the probe
    // answers false and the held-back start goes ahead.
    clock.advance(999);
    EXPECT_EQ(log.back(), "service-run");
    clock.advance(1);
    EXPECT_EQ(log, (Log{"initialized", "validate", "service-run", "validate", "run", "START"}));
}

TEST_F(ApplicationTest, WithoutServicesStartComesInTheSameTurnAsInitialized)
{
    makeBoot([](TestBoot& b) { b.runConfig = profile("android"); });
    int starts = 0;
    bool initializedBeforeStart = false;
    // Can still be set after `makeBoot`, since the factory is first used when the clock advances.
    boot->ScreenDispatcher = [&] {
        auto root = std::make_shared<Dispatcher>();
        // The START listener is added only while "initialized" is being sent. A START sent earlier
        // would go unheard and leave `starts` at 0, so a count of 1 proves the order.
        root->addEventListener(Dispatcher::EVENT_INITIALIZED, makeListener([&](Event&) {
                                   Application::instance()->addEventListener(
                                       Application::EVENT_START, makeListener([&](Event&) { ++starts; }));
                                   initializedBeforeStart = starts == 0;
                               }));
        return root;
    };
    clock.advance(1000);
    EXPECT_TRUE(initializedBeforeStart);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(app()->dispatcher()->state(), Dispatcher::STATE_RUN);
}

TEST_F(ApplicationTest, PauseAndResumeGoThroughTheScreenRoot)
{
    bootWith(profile("android"), true);
    auto job = Task::create<Job>();
    job->run();
    // Not running yet: stopped tasks (which leave the registry), but no "PAUSED".
    app()->pause();
    EXPECT_EQ(job->state(), Task::STATE_STOP);
    // The job was the only task, so stopping it empties the registry even though the application
    // has not started yet.
    EXPECT_EQ(log, Log{"TASKS-EMPTY"});

    lateRoot->finish();
    log.clear();
    job->run();
    app()->pause();
    app()->pause(); // paused already: nothing more
    // Pausing works from the inside out: tasks stop first, then the root pauses, then the
    // application reports it. The second call adds no entry.
    EXPECT_EQ(log, (Log{"TASKS-EMPTY", "paused", "PAUSED"}));
    EXPECT_EQ(job->state(), Task::STATE_STOP);
    app()->resume();
    EXPECT_EQ(log, (Log{"TASKS-EMPTY", "paused", "PAUSED", "run", "RESUMED"}));
    EXPECT_EQ(job->state(), Task::STATE_STOP); // tasks are not run again
}

TEST_F(ApplicationTest, TheRegistryTellsWhenTheLastTaskLeaves)
{
    bootWith(profile("android"));
    log.clear();
    auto a = Task::create<Job>();
    auto b = Task::create<Job>();
    // Two tasks are needed here: when the first one completes the other is still registered, so
    // the log must stay empty until the second one leaves.
    a->run();
    b->run();
    EXPECT_TRUE(app()->hasTasks());
    a->complete();
    EXPECT_TRUE(log.empty());
    b->complete();
    EXPECT_EQ(log, Log{"TASKS-EMPTY"});
    EXPECT_FALSE(app()->hasTasks());
}

TEST_F(ApplicationTest, AForegroundServicePausesTheApplicationWhileItRuns)
{
    bootWith(withServices(Value::array({{{"class", "Probe"}, {"param", {{"type", Service::TYPE_FOREGROUND}}}}})));
    log.clear();
    // Set after the start, so the next check finds the service due while the application is
    // running and there is something to pause.
    probe->due = true;
    clock.advance(1000);
    EXPECT_EQ(log, (Log{"validate", "paused", "PAUSED", "service-run"}));
    // The application resumes inside this call; the clock does not have to move.
    probe->finish();
    EXPECT_EQ(log, (Log{"validate", "paused", "PAUSED", "service-run", "run", "RESUMED"}));
}

TEST_F(ApplicationTest, DebugLinesOnlyWithTheDebugSwitch)
{
    // The debugger is a single shared instance, so lines left by earlier tests would spoil the
    // comparisons below.
    Debugger::instance().flush();
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        Value config = profile("android");
        config["configuration"]["debug"] = debug;
        makeBoot([&](TestBoot& b) { b.runConfig = config; });
        clock.advance(1000);
        app()->debug("d");
        app()->log("l");
        // With the switch off the debug line is dropped, while the log line is kept in both
        // passes.
        EXPECT_EQ(Debugger::instance().getDebug(), debug ? Log{"d"} : Log{});
        EXPECT_EQ(Debugger::instance().getLog(true), Log{"l"});
        Debugger::instance().flush();
        EXPECT_EQ(Debugger::instance().getDebug(true), Log{});
        // The first application has to be gone before the next pass boots, because a second one is
        // refused while it exists.
        boot->dispose();
        boot.reset();
    }
}

TEST_F(ApplicationTest, RestartIsPostedAndDisposesEverything)
{
    bootWith(withServices(Value::array({{{"class", "Probe"}, {"param", {{"due", false}}}}})));
    app()->preferences()->set("restriction", "preview");
    // The value has to reach the file, since the restarted application gets new preferences that
    // read it from there.
    ASSERT_TRUE(app()->preferences()->store());
    // These pointers keep the old objects alive past the restart, so their disposed state can
    // still be asked for.
    std::shared_ptr<platform::display::DisplayObject> oldApp = stage().root();
    auto oldRoot = app()->dispatcher();
    auto oldProvider = app()->serviceProvider();
    auto oldProbe = probe;

    // Paused first so that `resume()` makes the root send "run", which triggers the restart from
    // inside one of the root's own handlers. The job started next keeps running through the
    // resume, so the restart itself has to kill it.
    app()->pause();
    auto job = Task::create<Job>();
    job->run();
    // From a handler of the screen root, which the restart disposes.
    oldRoot->addEventListener(Dispatcher::EVENT_RUN, makeListener([](Event&) {
                                  Application::instance()->restart();
                                  Application::instance()->restart(); // once
                              }));
    log.clear();
    app()->resume();
    // RESTART is sent at once and a single time despite two calls. The disposal waits, which lets
    // `resume()` finish on a live application and still send RESUMED.
    EXPECT_EQ(log, (Log{"run", "RESTART", "RESUMED"}));
    EXPECT_EQ(app(), oldApp.get());
    EXPECT_FALSE(oldApp->isDisposed());

    // Carries out the posted restart: the old run is disposed and the new application is already
    // up when this returns.
    clock.runPending();
    EXPECT_TRUE(oldApp->isDisposed());
    EXPECT_TRUE(oldRoot->isDisposed());
    EXPECT_TRUE(oldProvider->isDisposed());
    EXPECT_FALSE(oldProvider->isRunning());
    EXPECT_EQ(job->state(), Task::STATE_KILL);
    EXPECT_EQ(oldApp->parent(), nullptr);

    ASSERT_NE(app(), nullptr);
    EXPECT_NE(app(), oldApp.get());
    EXPECT_EQ(stage().root().get(), app());
    EXPECT_NE(probe, oldProbe);
    EXPECT_EQ(app()->preferences()->get("restriction"), "preview"); // read again from the file
    EXPECT_EQ(app()->dispatcher()->state(), Dispatcher::STATE_RUN);
    EXPECT_EQ(picture.made, 2);
    // The new registry is the one running tasks join.
    auto next = Task::create<Job>();
    next->run();
    EXPECT_TRUE(app()->hasTasks());
    // The old provider polls no more.
    log.clear();
    // One check in 1000 ms means one provider is polling; a surviving old one would add a second
    // "validate".
    clock.advance(1000);
    EXPECT_EQ(log, Log{"validate"});
}

TEST_F(ApplicationTest, ScreensAndTheModelLearnThisRunsFactsUntilItIsDisposed)
{
    runtime.setDebugger(true);
    runtime.setApplication("test.app", "3.4.5");
    // No real width is negative, so -1 would show that the factory never ran.
    double widthSeenByTheRoot = -1;
    makeBoot([&](TestBoot& b) {
        b.setProfiles({{"IOS-TABLET", profile("ios")}});
        b.runConfig = profile("android");
        // A screen made while the screen root is built already sees the stage.
        b.ScreenDispatcher = [&] {
            // Seeing 1024 here means the stage size is made known before the root is built, not
            // after.
            widthSeenByTheRoot = std::make_shared<application::screen::Screen>()->screenWidth();
            return std::make_shared<Dispatcher>();
        };
    });
    clock.advance(1000);
    EXPECT_EQ(widthSeenByTheRoot, 1024);
    EXPECT_EQ(model::AppFacts::current().deviceFamily(), "android");
    EXPECT_EQ(model::AppFacts::current().deviceType(), "tablet");
    EXPECT_EQ(model::AppFacts::current().appVersion().getVersionCode(), "3.4.5");
    {
        auto screen = std::make_shared<application::screen::Screen>();
        EXPECT_EQ(screen->screenWidth(), 1024);
        EXPECT_EQ(screen->screenHeight(), 768);
        EXPECT_EQ(screen->scale(), 1); // no theme yet
    }

    // The next run's facts replace this run's.
    runtime.invoke({"runConfig=IOS-TABLET"});
    app()->restart();
    clock.runPending();
    EXPECT_EQ(model::AppFacts::current().deviceFamily(), "ios");

    boot->dispose();
    EXPECT_EQ(app(), nullptr);
    // Disposal puts the defaults back: the desktop family and type, and for a newly made screen a
    // size of 0 by 0 at scale 1.
    EXPECT_EQ(model::AppFacts::current().deviceFamily(), "desktop");
    EXPECT_EQ(model::AppFacts::current().deviceType(), "desktop");
    auto screen = std::make_shared<application::screen::Screen>();
    EXPECT_EQ(screen->screenWidth(), 0);
    EXPECT_EQ(screen->screenHeight(), 0);
    EXPECT_EQ(screen->scale(), 1);
}

TEST_F(ApplicationTest, PictureLoadsStillPendingAreDroppedWithTheApplication)
{
    bootWith(profile("android"));
    QTemporaryDir dir;
    const std::string file = dir.filePath("pic.png").toStdString();
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(file)));

    int oldEndings = 0;
    // Success and failure both count as an ending, so the final 0 shows that neither callback of
    // the dropped load was called. The success callback disposes the texture it receives.
    const auto oldTicket = BitmapLoader::load(
        file, [&](const BitmapLoader::Bitmap& b) { ++oldEndings; b.texture->dispose(); }, [&] { ++oldEndings; });
    // The load is asynchronous and the event loop has not been pumped, so it is certain to be
    // unfinished when the restart comes.
    EXPECT_TRUE(BitmapLoader::isPending(oldTicket));
    app()->restart();
    clock.runPending();
    ASSERT_NE(app(), nullptr);
    EXPECT_FALSE(BitmapLoader::isPending(oldTicket));
    EXPECT_EQ(BitmapLoader::pendingCount(), 0u);

    // A load of the new run arrives; the dropped one never does.
    int done = 0;
    BitmapLoader::load(file, [&](const BitmapLoader::Bitmap& b) { ++done; b.texture->dispose(); });
    // Waits on the real event loop, not the manual clock, for the picture to arrive.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done > 0; }));
    // One more round gives a stray callback of the old load the chance to show up before the
    // counts are compared.
    testsupport::pumpPending();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(oldEndings, 0);
}
