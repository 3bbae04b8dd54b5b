/*
 * Drives the installation dialog and the task behind it through success, abort, retry and failure.
 * The dialog is opened by an intent or from the configurator, and its view follows the events of
 * its task. Some tests let a real installation run against the local catalogue service, others
 * hold its requests and send the task events by hand. What is visible is compared as a short text
 * made by panes(), while the close events and the restarts are counted.
 */
#include "screen/market/MarketFixture.h"

#include "application/task/Task.h"
#include "platform/display/MovieClip.h"
#include "platform/file/FaultInjector.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressBar.h"
#include "support/Gate.h"
#include "screen/component/market/BuildPackageList.h"
#include "screen/component/market/MarketText.h"
#include "task/kol/BuildInstallTask.h"

#include <QFileInfo>

#include <stdexcept>
#include <thread>

using namespace markettest;
using screen::popup::BuildInstallPopup;
using screen::popup::BuildPackagePopup;
using task::kol::BuildInstallTask;

namespace {

class InstallationDialogTest : public MarketFixture {
protected:
    void SetUp() override
    {
        MarketFixture::SetUp();
        start();
    }
    void TearDown() override
    {
        // The free space is set for the whole process, so it has to be cleared or the next test
        // would run with it.
        platform::file::FaultInjector::setFreeSpace(std::nullopt);
        MarketFixture::TearDown();
    }

    // A choice of several packages including the base package, as opposed to the tests that
    // install a single one.
    Strings choice() const
    {
        return {hashOf("base-installation", "standard"), hashOf("aquora", "sd"), hashOf("linea", "standard"),
                hashOf("documents", "standard")};
    }
    // The installation dialog opened by its intent, as the configurator fires it.
    std::shared_ptr<BuildInstallPopup> open(const Strings& hashes, const std::string& market = "de",
                                            const std::string& language = "deu")
    {
        auto model = std::make_shared<model::base::ModelIntent>();
        model->linkage = "default";
        model->type = "build-package-installation";
        model->parameters = std::make_shared<model::base::ModelParameterCollection>();
        model->parameters->addParam(std::make_shared<model::base::ModelParameter>("market", market));
        model->parameters->addParam(std::make_shared<model::base::ModelParameter>("language", language));
        model->parameters->addParam(std::make_shared<model::base::ModelParameter>("packages-selected", hashes));
        screen::Intent intent(model);
        intent.dispatch();
        // Null if the intent opened no installation dialog, so callers assert the result. The
        // close listener is added only after the opening and so counts what happens from here on.
        auto dialog = topPopup<BuildInstallPopup>();
        if (dialog) {
            dialog->addEventListener(screen::popup::PopupBase::EVENT_CLOSE,
                                     platform::makeListener([this](platform::Event&) { ++closes; }));
        }
        return dialog;
    }
    // What the dialog shows: which panes, the abort button's state.
    static std::string panes(const BuildInstallPopup& d)
    {
        const auto& v = d.view();
        std::string out;
        if (v.progressPane->visible()) out += "progress ";
        if (v.generalPane->visible()) out += "general ";
        if (v.diskSpacePane->visible()) out += "diskspace ";
        if (v.criticalPane->visible()) out += "critical ";
        if (v.loader->visible()) out += "loader ";
        if (!v.abort->visible()) out += "no-abort";
        else out += v.abort->isEnabled() ? "abort" : "abort-off";
        return out;
    }
    // Bottom edge of the lowest button on show, or 0 if there is none. A button's y counts from
    // its pane, so the pane's own y is added, while the abort button is used as it stands. Hidden
    // panes are skipped because their buttons must not stretch the popup.
    static double lowestButtonBottom(const BuildInstallPopup& d)
    {
        double lowest = 0;
        const auto& v = d.view();
        for (auto* pane : {v.generalPane.get(), v.diskSpacePane.get(), v.criticalPane.get()}) {
            if (!pane->visible()) continue;
            for (const auto& b : findAll<platform::ui::Button>(*pane))
                lowest = std::max(lowest, pane->y() + b->y() + b->height());
        }
        if (v.abort->visible()) lowest = std::max(lowest, v.abort->y() + v.abort->height());
        return lowest;
    }
    // Holds the requests for files but not the one for the file operations, so an installation
    // gets to step 2 and stays there. The high count keeps the fault from running out during a
    // test.
    void holdFiles()
    {
        CatalogueFault held;
        held.kind = RequestKind::File;
        held.times = 100000;
        held.transport.held = true;
        service->addFault(held);
    }
    int closes = 0;
};

} // namespace

TEST_F(InstallationDialogTest, TheConstructorRefusesMissingArguments)
{
    using Hashes = std::optional<std::vector<std::string>>;
    // Missing market and missing language share one message, and so do an absent and an empty list
    // of packages.
    struct Case {
        model::base::Text market;
        model::base::Text language;
        Hashes hashes;
        const char* message;
    } cases[] = {
        {std::nullopt, "deu", Hashes{{"h"}}, "Parameter market and language cannot be null"},
        {"de", std::nullopt, Hashes{{"h"}}, "Parameter market and language cannot be null"},
        {"de", "deu", std::nullopt, "Parameter packagesSelected cannot be empty"},
        {"de", "deu", Hashes{std::vector<std::string>{}}, "Parameter packagesSelected cannot be empty"},
    };
    for (const auto& c : cases) {
        try {
            BuildInstallPopup dialog(c.market, c.language, c.hashes);
            // Reached only if the constructor did not throw. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(InstallationDialogTest, EachTaskEventShowsItsPane)
{
    // The request is held, so the dialog's view follows only the events sent here.
    CatalogueFault held;
    held.kind = RequestKind::FileOperations;
    held.transport.held = true;
    service->addFault(held);
    auto dialog = open({hashOf("base-installation", "standard", "de", "eng")}, "de", "eng");
    ASSERT_TRUE(dialog);
    auto& task = *dialog->installTask();
    const auto& v = dialog->view();
    const double s = dialog->scale;
    // 1024 * 0.37 is 378.88, so the popup is 379 wide. The abort button then gets 379 * 0.737 =
    // 279.3, rounded to 279.
    EXPECT_EQ(dialog->popupWidth, std::round(1024 * 0.37));
    EXPECT_EQ(dialog->paddingLeft, std::round(20 * s));
    EXPECT_EQ(v.headline->text(), "Download catalogue ");
    EXPECT_EQ(panes(*dialog), "progress abort");
    EXPECT_EQ(v.stageText->text(), "Initialize download package ... ");
    // The installer's first update (step 1) has emptied the size detail.
    EXPECT_EQ(v.sizeDetail->text(), "");
    EXPECT_EQ(v.percent->text(), " 0% ");
    EXPECT_EQ(v.abort->label(), " Abort ");
    EXPECT_EQ(v.abort->width(), std::round(dialog->popupWidth * 0.737));

    using P = BuildInstallTask::Progress;
    // The fields are the step, the percentage, the bytes loaded and the bytes in total. The sizes
    // may be left out.
    struct Row {
        const char* what;
        std::function<void()> send;
        std::string panes;
        std::string stage;
        std::string detail;
        std::string percent;
    } rows[] = {
        {"step 1", [&] { task.dispatchEventWith("update", false, P{1, 10, {}, {}}); }, "progress abort",
         "Initialize download package ... ", "", " 10% "},
        {"step 2", [&] { task.dispatchEventWith("update", false, P{2, 56.6, 0.01 * 1048576, 0.04 * 1048576}); },
         "progress abort", "Download ... ", " (0.1 MB/0.1 MB)", " 57% "},
        {"step 2 again", [&] { task.dispatchEventWith("update", false, P{2, 60, 5.5 * 1048576, 12 * 1048576}); },
         "progress abort", "Download ... ", " (5.5 MB/12.0 MB)", " 60% "},
        {"step 2 without sizes", [&] { task.dispatchEventWith("update", false, P{2, 61, {}, {}}); }, "progress abort",
         "Download ... ", " (0 MB/0 MB)", " 61% "},
        {"step 3", [&] { task.dispatchEventWith("update", false, P{3, 80, {}, {}}); }, "progress abort-off",
         "Remove data ... ", "", " 80% "},
        {"step 4", [&] { task.dispatchEventWith("update", false, P{4, 95, {}, {}}); }, "progress abort-off",
         "Install catalogue data ... ", "", " 95% "},
    };
    for (const auto& r : rows) {
        r.send();
        EXPECT_EQ(panes(*dialog), r.panes) << r.what;
        EXPECT_EQ(v.stageText->text(), r.stage) << r.what;
        EXPECT_EQ(v.sizeDetail->text(), r.detail) << r.what;
        EXPECT_EQ(v.percent->text(), r.percent) << r.what;
        // The height is worked out anew for every event, from the lowest visible button plus the
        // padding at the top and bottom.
        EXPECT_EQ(dialog->popupHeight, std::ceil(2 * dialog->paddingTop + lowestButtonBottom(*dialog))) << r.what;
    }
    EXPECT_EQ(v.bar->value(), 95);

    // A new run takes the view back to its beginning: the bar returns to its minimum and the abort
    // button, disabled since step 3, works again. The size detail is a single space here, not
    // empty as after an update of step 1.
    task.dispatchEventWith("run");
    EXPECT_EQ(panes(*dialog), "progress abort");
    EXPECT_EQ(v.stageText->text(), "Initialize download package ... ");
    EXPECT_EQ(v.sizeDetail->text(), " ");
    EXPECT_EQ(v.percent->text(), " 0% ");
    EXPECT_EQ(v.bar->value(), v.bar->minimum());

    task.dispatchEventWith("error");
    EXPECT_EQ(panes(*dialog), "general abort");
    EXPECT_EQ(v.generalRetry->label(), " Retry ");
    // The abort button moves below the retry button. The retry button's y counts from its pane,
    // hence the sum.
    EXPECT_EQ(v.abort->y(), std::round(v.generalPane->y() + v.generalRetry->y() + v.generalRetry->height() + 10 * s));

    // The first value is the available space, the second the required one. 1.5 MB is shown with
    // two decimals, and the 1000 bytes, which would round to nothing, read 0.1 MB.
    task.dispatchEventWith(BuildInstallTask::EVENT_ERROR_DISKSPACE, false,
                           BuildInstallTask::DiskSpace{1.5 * 1048576, 1000});
    EXPECT_EQ(panes(*dialog), "diskspace abort");
    EXPECT_EQ(v.diskSpaceText->text(),
              "An error occured while installing the catalogues. Insufficient disk space available.\n"
              "Available: 1.50 MB\nRequired: 0.1 MB\n\nPlease create free disk space and try again. ");

    task.dispatchEventWith(BuildInstallTask::EVENT_ERROR_CRITICAL);
    EXPECT_EQ(panes(*dialog), "critical no-abort");
    EXPECT_EQ(v.restart->label(), " Restart app ");
    // With the abort button hidden, the lowest button lies in the critical pane, and this pane
    // gets a further 10 * s below it.
    EXPECT_EQ(dialog->popupHeight, std::ceil(2 * dialog->paddingTop + lowestButtonBottom(*dialog) + 10 * s));
    // After a critical error nothing brings the progress or a retry back.
    task.dispatchEventWith("error");
    EXPECT_EQ(panes(*dialog), "critical no-abort");
    EXPECT_EQ(closes, 0);
    // Lets the held request go, so that it does not stay open at the service when the test ends.
    service->server().releaseHeld();
}

TEST_F(InstallationDialogTest, ASuccessfulInstallationRestartsWithoutClosing)
{
    auto dialog = open({hashOf("base-installation", "standard", "de", "eng")}, "de", "eng");
    ASSERT_TRUE(dialog);
    auto task = dialog->installTask();
    Strings stages;
    Strings details;
    Strings aborts;
    std::vector<double> restartsAtUpdate;
    task->addEventListener("update", platform::makeListener([&](platform::Event&) {
        const auto& v = dialog->view();
        // Updates of the same step repeat the text, so only changes are noted and the list ends up
        // with one entry per stage.
        if (stages.empty() || stages.back() != v.stageText->text()) stages.push_back(v.stageText->text());
        details.push_back(v.sizeDetail->text());
        aborts.push_back(v.abort->isEnabled() ? "on" : "off");
    }));
    // -1 stands for "not seen yet". The time is taken when the manifest is first found and not
    // changed afterwards.
    double manifestAt = -1;
    ASSERT_TRUE(drive([&] {
        if (manifestAt < 0 && QFileInfo::exists(QString::fromStdString(manifest()))) manifestAt = clock.now();
        return restarts > 0;
    })) << panes(*dialog) << " step " << dialog->installTask()->step() << " " << dialog->view().stageText->text();
    EXPECT_EQ(stages, (Strings{"Initialize download package ... ", "Download ... ", "Remove data ... ",
                               "Install catalogue data ... "}));
    for (const auto& d : details) EXPECT_EQ(d.find("0.0 MB"), std::string::npos) << d;
    // The last update belongs to a step in which an abort is no longer allowed.
    EXPECT_EQ(aborts.back(), "off");
    EXPECT_EQ(closes, 0);
    ASSERT_GE(manifestAt, 0);
    // The restart does not follow the manifest at once but after a pause. The range leaves room
    // because the file is looked for only between the steps of drive().
    EXPECT_GE(clock.now() - manifestAt, 1900);
    EXPECT_LE(clock.now() - manifestAt, 2600);
    EXPECT_EQ(restarts, 1);
}

TEST_F(InstallationDialogTest, AbortDuringTheDownloadClosesAfterTheStopAndUncoversTheConfigurator)
{
    auto configurator = std::make_shared<BuildPackagePopup>(std::string("de"), std::string("deu"));
    root().pushPopup(configurator);
    ASSERT_TRUE(drive([&] { return configurator->packageView().has_value(); }));
    // Remembered before the dialog covers the configurator, to show below that the abort leaves
    // the selection as it was.
    const auto hashes = configurator->packageView()->list->getSelectedPackages();
    holdFiles();
    tapOn(*configurator->packageView()->download);
    auto dialog = topPopup<BuildInstallPopup>();
    ASSERT_TRUE(dialog);
    // The configurator opened this dialog, not open(), so the close listener has to be added here.
    dialog->addEventListener(screen::popup::PopupBase::EVENT_CLOSE,
                             platform::makeListener([this](platform::Event&) { ++closes; }));
    EXPECT_EQ(configurator->state(), "stop");
    // Step 2 with a held request makes sure that the abort meets a download that is really under
    // way.
    ASSERT_TRUE(drive([&] { return dialog->installTask()->step() == 2 && service->server().heldCount() > 0; }));
    tapOn(*dialog->view().abort);
    // The abort is not finished yet: the loader stays and the button is disabled until the task
    // has stopped, and the close event comes only then.
    EXPECT_EQ(panes(*dialog), "loader abort-off");
    ASSERT_TRUE(drive([&] { return closes == 1; }));
    settle();
    EXPECT_EQ(topPopup<BuildPackagePopup>(), configurator);
    EXPECT_EQ(configurator->state(), "start");
    EXPECT_EQ(configurator->packageView()->list->getSelectedPackages(), hashes);
    EXPECT_TRUE(configurator->packageView()->download->isEnabled());
    // An aborted download leaves nothing behind, neither a manifest nor files in the temp folder.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(manifest())));
    EXPECT_TRUE(QDir(QString::fromStdString(base() + "/temp")).isEmpty());
    EXPECT_EQ(restarts, 0);
    // The configurator holds the installation flag; the dialog above did not take it.
    EXPECT_TRUE(app::KolApp::instance()->installationContext);
    service->server().releaseHeld();
}

TEST_F(InstallationDialogTest, AbortOnTheGeneralPaneClosesAtOnce)
{
    CatalogueFault failing;
    failing.kind = RequestKind::FileOperations;
    // A failed request for the file operations comes before any removal, so the dialog offers a
    // retry and an abort.
    failing.status = 500;
    service->addFault(failing);
    auto dialog = open(choice());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(drive([&] { return dialog->view().generalPane->visible(); }));
    EXPECT_TRUE(app::KolApp::instance()->installationContext);
    tapOn(*dialog->view().abort);
    // Checked right after the tap, with no drive() between: the task is not running any more, so
    // there is no stop to wait for.
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(root().popups().empty());
    // The dialog took the flag and gave it back.
    EXPECT_FALSE(app::KolApp::instance()->installationContext);
}

TEST_F(InstallationDialogTest, ARetryAfterTheDiskSpacePaneStartsOverAtStepOne)
{
    // 1024 bytes are about 0.001 MB. The available space reads "0.00 MB" for it and is not raised
    // to 0.1 MB as the download sizes are.
    platform::file::FaultInjector::setFreeSpace(1024);
    auto dialog = open({hashOf("base-installation", "standard", "de", "eng")}, "de", "eng");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(drive([&] { return dialog->view().diskSpacePane->visible(); }));
    EXPECT_EQ(panes(*dialog), "diskspace abort");
    EXPECT_NE(dialog->view().diskSpaceText->text().find("Available: 0.00 MB"), std::string::npos)
        << dialog->view().diskSpaceText->text();
    // The real free space has to be back before the retry. The new request is then held, so the
    // view stays at its first step while it is compared.
    platform::file::FaultInjector::setFreeSpace(std::nullopt);
    CatalogueFault held;
    held.kind = RequestKind::FileOperations;
    held.transport.held = true;
    service->addFault(held);
    tapOn(*dialog->view().diskSpaceRetry);
    EXPECT_EQ(panes(*dialog), "progress abort");
    EXPECT_EQ(dialog->view().percent->text(), " 0% ");
    EXPECT_EQ(dialog->view().stageText->text(), "Initialize download package ... ");
    service->server().releaseHeld();
}

TEST_F(InstallationDialogTest, AFailureAfterTheRemovalsOffersOnlyTheRestart)
{
    // Without the base package the start file is missing: critical.
    auto dialog = open({hashOf("aquora", "sd")});
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(drive([&] { return dialog->view().criticalPane->visible(); }));
    settle();
    EXPECT_EQ(panes(*dialog), "critical no-abort");
    tapOn(*dialog->view().restart);
    // The button restarts the app directly; the dialog sends no close event.
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(closes, 0);
}

TEST_F(InstallationDialogTest, ACriticalErrorDuringAnAbortKeepsTheCriticalPane)
{
    holdFiles();
    auto dialog = open({hashOf("aquora", "sd")});
    ASSERT_TRUE(dialog);
    // The test's own reference keeps the task alive, whatever the dialog does with it during the
    // abort.
    auto held = dialog->installTask();
    auto& task = *held;
    ASSERT_TRUE(drive([&] { return task.step() == 2; }));
    // The stop's clearing of the temp directory waits at the gate, so the
    // critical error arrives while the abort waits for the stop.
    testsupport::Gate gate;
    platform::file::ScopedFaults faults;
    // Opens the gate on every way out of the test, so a failed assertion does not leave the worker
    // waiting. It is declared last and therefore destroyed first, while the gate it refers to
    // still exists.
    struct Opener {
        testsupport::Gate& gate;
        ~Opener() { gate.open(); }
    } opener{gate};
    const auto uiThread = std::this_thread::get_id();
    const std::string temp = base() + "/temp";
    platform::file::FaultInjector::setHook([&gate, uiThread, temp](platform::file::FileOp op, const std::string& path) {
        // Only a worker thread may wait at the gate. The UI thread has to go on, because it opens
        // the gate further down.
        const bool worker = std::this_thread::get_id() != uiThread;
        // rfind() with position 0 matches only at the start, so this holds for paths that begin
        // with the temp folder.
        if (worker && op == platform::file::FileOp::Delete && path.rfind(temp, 0) == 0) gate.arrive();
        return 0;
    });
    tapOn(*dialog->view().abort);
    EXPECT_EQ(panes(*dialog), "loader abort-off");
    // From here the stop is known to be in progress, so the critical error falls between the tap
    // and the end of the abort.
    ASSERT_TRUE(drive([&] { return gate.arrived(); }));
    task.dispatchEventWith(BuildInstallTask::EVENT_ERROR_CRITICAL);
    gate.open();
    // Waits until the stop is really over. Only then could the abort have closed the dialog, and
    // the count of 0 below means something.
    ASSERT_TRUE(drive([&] { return task.state() != application::task::Task::STATE_RUN && !task.isStopping(); }));
    settle();
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(panes(*dialog), "critical no-abort");
}

TEST(DownloadSizeFormat, PositiveSizesNeverReadAsNothing)
{
    using screen::component::market::formatDownloadSize;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double bytes;
        unsigned decimals;
        const char* text;
    } cases[] = {
        {0, 1, "0.0 MB"},          {1, 1, "0.1 MB"},         {1048576, 1, "1.0 MB"},
        {12 * 1048576.0, 1, "12.0 MB"}, {1.5 * 1073741824.0, 1, "1.5 GB"}, {nan, 1, "0 MB"},
        {0.04 * 1048576, 1, "0.1 MB"},  {2.5 * 1099511627776.0, 1, "2.5 TB"}, {1, 2, "0.1 MB"},
        {0, 2, "0.00 MB"},         {1.5 * 1048576, 2, "1.50 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatDownloadSize(c.bytes, c.decimals), c.text) << c.bytes;
}
