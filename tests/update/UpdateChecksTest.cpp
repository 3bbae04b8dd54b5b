/*
 * Runs the app checker and the catalogue checker against the fixture's catalogue service and
 * compares three things: the events they send, the requests that reach the service and the time
 * text left in the preferences. A test usually prepares the service and the stored time, makes a
 * checker, attaches an Answers recorder and calls checkOnce, which drives the event loop until a
 * new answer is recorded. The service and the preferences are shared by the cases of one test, so
 * the loops reset what the case before may have changed. Later tests cover overlapping checks,
 * dispose and the chain made by getUpdater.
 */
#include "support/install/CatalogueFixture.h"

#include "application/core/Preferences.h"
#include "application/update/Updater.h"
#include "model/base/ModelParameter.h"
#include "platform/file/FaultInjector.h"
#include "support/EventRecorder.h"
#include "support/catalogue/CatalogueFaults.h"
#include "task/kol/BuildInstallTask.h"
#include "update/UpdateCheckers.h"
#include "update/UpdateContainer.h"
#include "update/VelmoUpdateAppInterface.h"
#include "update/VelmoUpdateBuildInterface.h"

#include <cerrno>
#include <cstdint>

using namespace cataloguetest;
using application::update::UpdateImplementation;
using application::update::Updater;
using update::ApiUpdateCheck;
using update::UpdateContainer;
using update::VelmoUpdateAppInterface;
using update::VelmoUpdateBuildInterface;
using Strings = std::vector<std::string>;

namespace {

// 24 hours in milliseconds: 24 * 60 * 60 * 1000.
constexpr double DAY = 86400000;

// Selects the checker under test; keyOf, kindOf and make turn it into the preference key, the
// request kind and the object that belong together.
enum class Checker { App, Build };

// The preference that holds the time text of this checker. Each checker has its own, so a test
// must set or unset the one of the checker it runs.
const char* keyOf(Checker c)
{
    return c == Checker::App ? VelmoUpdateAppInterface::PREFERENCE_KEY : VelmoUpdateBuildInterface::PREFERENCE_KEY;
}
// The kind of request this checker sends, used both to count its requests and to aim a fault at
// them.
RequestKind kindOf(Checker c)
{
    return c == Checker::App ? RequestKind::AppUpdate : RequestKind::Packages;
}

// Collects the answers of a checker in the order they arrive. Attach it before check(), because an
// answer can come before check() returns.
struct Answers {
    Strings types;
    std::vector<UpdateContainer> offers;
    testsupport::BasicRecorder<testsupport::RecordedEvent> recorder;

    void attach(UpdateImplementation& checker)
    {
        recorder.attach(checker, {UpdateImplementation::HAS_UPDATE, UpdateImplementation::NO_UPDATE});
    }
    // The event types so far, such as "no-update" followed by "has-update". The list grows over
    // several checks of the same checker.
    Strings seen() const { return recorder.types(); }
    // Points at the container inside the last recorded offer, so the result must not outlive the
    // recorder. It is null when no offer came or when the event carried another type, which is why
    // tests assert it before use.
    const UpdateContainer* offer() const
    {
        const auto* e = recorder.lastEntry(UpdateImplementation::HAS_UPDATE);
        return e ? std::any_cast<UpdateContainer>(&e->data) : nullptr;
    }
};

class UpdateChecksTest : public CatalogueFixture {
protected:
    application::core::Preferences& prefs() { return *application().preferences(); }

    // Revision 1 of the German catalogue as if installed: manifest and start file.
    void installedRevisionOne()
    {
        writeStartFile();
        // Market "de" and language "deu" come back as the first two parameters of a catalogue
        // offer, so the offer test depends on these values.
        writeManifest("de", "deu",
                      {hashOf("base-installation", "standard"), hashOf("aquora", "sd"), hashOf("linea", "standard"),
                       hashOf("documents", "standard")});
    }
    // With ignore set, the checker asks the server even when its stored time is less than a day
    // old.
    std::shared_ptr<ApiUpdateCheck> make(Checker c, bool ignore)
    {
        if (c == Checker::App) return std::make_shared<VelmoUpdateAppInterface>(ignore);
        return std::make_shared<VelmoUpdateBuildInterface>(ignore);
    }
    // Checks once and waits for the answer.
    bool checkOnce(ApiUpdateCheck& checker, Answers& answers)
    {
        // Counted before check() so that an answer given at once is noticed and one from an
        // earlier check is not mistaken for the new one. On a second check the count is 1 and the
        // wait ends at 2.
        const std::size_t before = answers.seen().size();
        checker.check();
        return drive([&] { return answers.seen().size() > before; });
    }
    // A running total, so a test that checks repeatedly must subtract the count it took
    // beforehand.
    std::size_t asked(Checker c) const { return service->requestsOf(kindOf(c)).size(); }
    double now() const { return clock.wallClock(); }
};

// --- the reminder gate --------------------------------------------------------------------

struct GateCase {
    // Shown in the trace of a failure, to tell which row of the table broke.
    const char* name;
    // The stored text, from the current time; none: absent.
    std::function<std::optional<std::string>(double now)> stored;
    // Whether a checker that respects the gate sends a request with this stored text.
    bool asksHourly;
};

// The time as whole milliseconds. The cast matters: to_string on the double itself would give
// "86400000.000000" instead of "86400000".
std::string ms(double t)
{
    return std::to_string(static_cast<std::int64_t>(t));
}

// Runs each of the seven stored texts with both checkers, with the gate respected and ignored: 28
// checks in all.
TEST_F(UpdateChecksTest, TheReminderGateDecidesWhetherTheServerIsAsked)
{
    installedRevisionOne();
    // The gate is closed only for a time that lies less than a full day back: 86399999 ms ago
    // keeps it shut, 86400000 ms ago opens it. Text that is no usable time, or a time in the
    // future, must not silence the checker, so those rows expect a request.
    const std::vector<GateCase> cases = {
        {"absent", [](double) { return std::nullopt; }, true},
        {"not a number", [](double) { return std::string("abc"); }, true},
        {"zero", [](double) { return std::string("0"); }, true},
        {"empty", [](double) { return std::string(""); }, true},
        {"in the future", [](double now) { return ms(now + 3600000); }, true},
        {"24 h less 1 ms ago", [](double now) { return ms(now - DAY + 1); }, false},
        {"24 h ago", [](double now) { return ms(now - DAY); }, true},
    };
    for (Checker checker : {Checker::App, Checker::Build}) {
        for (bool ignore : {false, true}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (checker == Checker::App ? " / app" : " / catalogue")
                             + (ignore ? " / gate ignored" : ""));
                // The text is made from the clock right before each check, so the 1 ms at the edge
                // of the day does not depend on how long earlier cases took.
                if (auto text = c.stored(now())) {
                    prefs().set(keyOf(checker), *text);
                } else {
                    // An earlier check may have stored a time under this key, so absence has to be
                    // made.
                    prefs().unset(keyOf(checker));
                }
                auto check = make(checker, ignore);
                Answers answers;
                answers.attach(*check);
                const std::size_t before = asked(checker);
                ASSERT_TRUE(checkOnce(*check, answers));
                // An ignored gate gives one request for every row; otherwise the row decides
                // between one and none.
                EXPECT_EQ(asked(checker) - before, (ignore || c.asksHourly) ? 1u : 0u);
                // A closed gate still has to give an answer, or a caller waiting for one would
                // hang.
                EXPECT_EQ(answers.seen().size(), 1u);
                check->dispose();
            }
        }
    }
}

// --- answers, stored times, communication errors ----------------------------------------------

struct OutcomeCase {
    const char* name;
    Checker checker;
    // May be empty, for a case that needs nothing beyond the reset service; the loop tests it
    // before the call.
    std::function<void(CatalogueService&)> arrange;
    const char* answer;
    // Whether the current time must be in the preferences afterwards. If not, the key must be
    // absent.
    bool stored;
    // The value the checker's flag must have after the check.
    bool communicationError;
};

TEST_F(UpdateChecksTest, EachOutcomeGivesItsAnswerStoredTimeAndCommunicationFlag)
{
    // Makes an arrange step that answers with the given HTTP status. It sets the fault for both
    // request kinds, so the same step fits either checker. The code is captured by value because
    // the step runs after this call has returned.
    auto status = [](int code) {
        return [code](CatalogueService& s) {
            CatalogueFault f;
            f.kind = RequestKind::AppUpdate;
            f.status = code;
            s.addFault(f);
            f.kind = RequestKind::Packages;
            s.addFault(f);
        };
    };
    auto html = [](CatalogueService& s) {
        for (auto kind : {RequestKind::AppUpdate, RequestKind::Packages}) {
            CatalogueFault f;
            f.kind = kind;
            f.body = CatalogueFault::Body::Html;
            s.addFault(f);
        }
    };
    // The checkers differ when there is no offer: the catalogue checker stores the time, the app
    // checker does not. A failed or undecodable reply stores nothing for either, so the next check
    // finds the gate open. Only an error status raises the communication flag; a page of HTML
    // counts as an answer without an offer.
    const std::vector<OutcomeCase> cases = {
        {"app: no offer", Checker::App, {}, "no-update", false, false},
        {"app: offer", Checker::App, [](CatalogueService& s) { s.setAppOffer(true); }, "has-update", true, false},
        {"app: no connection", Checker::App, status(503), "no-update", false, true},
        {"app: undecodable", Checker::App, html, "no-update", false, false},
        {"catalogue: no offer", Checker::Build, {}, "no-update", true, false},
        {"catalogue: offer", Checker::Build, [](CatalogueService& s) { s.setCurrentRevision("2"); }, "has-update", true,
         false},
        {"catalogue: no connection", Checker::Build, status(500), "no-update", false, true},
        {"catalogue: undecodable", Checker::Build, html, "no-update", false, false},
    };
    installedRevisionOne();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults, app offer and revision stay on the service from case to case, so all three
        // return to their start values before the case arranges its own.
        service->clearFaults();
        service->setAppOffer(false);
        service->setCurrentRevision("1");
        if (c.arrange) c.arrange(*service);
        prefs().unset(keyOf(c.checker));
        auto check = make(c.checker, false);
        // Starts with the opposite of the expected value, so the check passes only if the checker
        // writes the flag itself, in both directions.
        check->communicationError = !c.communicationError;
        Answers answers;
        answers.attach(*check);
        ASSERT_TRUE(checkOnce(*check, answers));
        // Gives late events time to arrive; a second answer would then show up in the comparison
        // below.
        settle();
        EXPECT_EQ(answers.seen(), Strings{c.answer});
        // Compared to the millisecond, so this relies on the clock reading the same here as when
        // the checker stored the time.
        EXPECT_EQ(prefs().get(keyOf(c.checker)), c.stored ? std::optional<std::string>(ms(now())) : std::nullopt);
        EXPECT_EQ(check->communicationError, c.communicationError);
        check->dispose();
    }
}

TEST_F(UpdateChecksTest, TheAppOfferOpensTheStoreLink)
{
    service->setAppOffer(true);
    auto check = make(Checker::App, true);
    Answers answers;
    answers.attach(*check);
    ASSERT_TRUE(checkOnce(*check, answers));
    const auto* offer = answers.offer();
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->valid());
    EXPECT_EQ(offer->context, "Version 2.0.0");
    EXPECT_EQ(offer->getReleaseNote("headline"), "Neue App-Version");
    EXPECT_EQ(offer->getReleaseNote("description"), "Die neue Version bringt Verbesserungen.");
    const auto& intent = *offer->intents.at("default");
    EXPECT_EQ(intent.type, "external");
    EXPECT_EQ(intent.linkage, "default");
    EXPECT_EQ(intent.source, "market://details?id=app.kol.tablet");
}

TEST_F(UpdateChecksTest, AFailingPreferencesWriteChangesNothingElse)
{
    platform::file::ScopedFaults faults;
    // Fails each file operation on a path that begins with the preferences file's path, which
    // includes names that only add a suffix to it. Free space queries and other paths get 0, no
    // error.
    platform::file::FaultInjector::setHook([file = prefs().file()](platform::file::FileOp op, const std::string& p) {
        return op != platform::file::FileOp::FreeSpace && p.rfind(file, 0) == 0 ? EIO : 0;
    });
    service->setAppOffer(true);
    auto check = make(Checker::App, false);
    Answers answers;
    answers.attach(*check);
    ASSERT_TRUE(checkOnce(*check, answers));
    EXPECT_EQ(answers.seen(), Strings{"has-update"});
    // Shows that the write really failed, so the offer above was sent in spite of it.
    EXPECT_FALSE(platform::file::exists(prefs().file()));
}

// --- the catalogue offer -------------------------------------------------------------------------

struct OfferCase {
    const char* name;
    // The whole reply text, sent as it stands in place of the service's own answer.
    std::string body;
    // The "packages-selected" of the offer; none: no offer.
    std::optional<Strings> selected;
};

// Wraps a JSON array of packages in a reply with the notification flag and the texts "H" and "D".
// Without bothTexts the description is left out and the translations are just
// {"update-headline":"H"}.
std::string packageReply(const std::string& packages, bool bothTexts = true)
{
    return R"({"update-notification":true,"translations":{"update-headline":"H")"
           + std::string(bothTexts ? R"(,"update-description":"D")" : "") + R"(},"packages":)" + packages + "}";
}

TEST_F(UpdateChecksTest, TheCatalogueOfferChoosesTheFirstSelectedVariantOfEachPackage)
{
    // A plain package with a single selected variant of hash "hp", shared by several rows below.
    const std::string one = R"({"package":"p","name":"P","state":"anchored","flags":[{"flags":"a","name":"A","size":1,"selected":true,"hash":"hp"}]})";
    // A virtual package has no hash of its own: its selected variant "all" stands for the hashes
    // listed under "all" in "included", hence h1, h2, h3. The base installation moves to the front
    // although the reply names it second, giving hb, hp. Of the variants b and c, both marked
    // selected, only the first counts, giving hb. A missing text, a missing notification flag or a
    // selection without hashes makes no offer.
    const std::vector<OfferCase> cases = {
        {"three hashes of one variant",
         packageReply(R"([{"package":"v","name":"V","state":"anchored","virtual":true,
                          "included":{"all":{"x":"h1","y":"h2","z":"h3"}},
                          "flags":[{"flags":"all","name":"All","size":3,"selected":true}]}])"),
         Strings{"h1", "h2", "h3"}},
        {"two packages of one hash each, base first",
         packageReply("[" + one + R"(,{"package":"base-installation","name":"B","state":"anchored",
                          "flags":[{"flags":"a","name":"A","size":1,"selected":true,"hash":"hb"}]}])"),
         Strings{"hb", "hp"}},
        {"two variants marked selected",
         packageReply(R"([{"package":"p","name":"P","state":"anchored","flags":[
                          {"flags":"a","name":"A","size":1,"selected":false,"hash":"ha"},
                          {"flags":"b","name":"B","size":1,"selected":true,"hash":"hb"},
                          {"flags":"c","name":"C","size":1,"selected":true,"hash":"hc"}]}])"),
         Strings{"hb"}},
        {"a text missing", packageReply("[" + one + "]", false), std::nullopt},
        {"no notification", R"({"translations":{"update-headline":"H","update-description":"D"},"packages":[)" + one + "]}",
         std::nullopt},
        {"no hash at all",
         packageReply(R"([{"package":"v","name":"V","state":"anchored","virtual":true,"included":{},
                          "flags":[{"flags":"f","name":"F","size":1,"selected":true}]}])"),
         std::nullopt},
    };
    installedRevisionOne();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->clearFaults();
        CatalogueFault f;
        f.kind = RequestKind::Packages;
        f.body = CatalogueFault::Body::Given;
        f.givenBody = c.body;
        service->addFault(f);
        // A new app object for each case, so an update flag raised by an earlier case cannot make
        // this one pass.
        makeKolApp();
        bool updateEvent = false;
        kol().addEventListener(app::KolApp::EVENT_UPDATE, platform::makeListener([&](platform::Event&) {
                                   updateEvent = true;
                                   // hasUpdate is set before the offer goes out.
                                   EXPECT_TRUE(kol().hasUpdate());
                               }));
        // The case before stored its time, and this checker respects the gate; without the unset
        // it would not ask.
        prefs().unset(VelmoUpdateBuildInterface::PREFERENCE_KEY);
        auto check = make(Checker::Build, false);
        Answers answers;
        bool updatedBeforeAnswer = false;
        // Notes the app's flag at the moment the answer arrives. Reading it after checkOnce would
        // not show which of the two came first.
        check->addEventListener(UpdateImplementation::HAS_UPDATE,
                                platform::makeListener([&](platform::Event&) { updatedBeforeAnswer = kol().hasUpdate(); }));
        answers.attach(*check);
        ASSERT_TRUE(checkOnce(*check, answers));
        // A valid reply stores the time, offer or not.
        EXPECT_TRUE(prefs().has(VelmoUpdateBuildInterface::PREFERENCE_KEY));
        if (!c.selected) {
            EXPECT_EQ(answers.seen(), Strings{"no-update"});
            EXPECT_FALSE(kol().hasUpdate());
            EXPECT_FALSE(updateEvent);
            continue;
        }
        ASSERT_EQ(answers.seen(), Strings{"has-update"});
        EXPECT_TRUE(updatedBeforeAnswer);
        EXPECT_TRUE(updateEvent);
        const auto* offer = answers.offer();
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->getReleaseNote("headline"), "H");
        EXPECT_EQ(offer->getReleaseNote("description"), "D");
        // Unlike the app offer, whose context names the version, a catalogue offer has none.
        EXPECT_FALSE(offer->context);
        const auto& intent = *offer->intents.at("default");
        EXPECT_EQ(intent.type, "build-package-installation");
        EXPECT_FALSE(intent.source);
        const auto& params = intent.parameters->getParams();
        // The parameters are read by position: market, language, then the hashes. The reply holds
        // neither market nor language, so the first two must come from the installed catalogue.
        ASSERT_EQ(params.size(), 3u);
        EXPECT_EQ(params[0]->type, "market");
        EXPECT_EQ(*params[0]->text(), "de");
        EXPECT_EQ(params[1]->type, "language");
        EXPECT_EQ(*params[1]->text(), "deu");
        EXPECT_EQ(params[2]->type, "packages-selected");
        EXPECT_EQ(std::get<Strings>(params[2]->value), *c.selected);
        check->dispose();
    }
}

TEST_F(UpdateChecksTest, WithoutAValidCatalogueTheCatalogueCheckerAsksNothing)
{
    // Nothing is installed in this test, and the gate is ignored so that it cannot be the reason
    // for the missing request.
    auto check = make(Checker::Build, true);
    Answers answers;
    answers.attach(*check);
    check->check();
    // Read straight after check() without driving the loop: the answer has to come during the
    // call.
    EXPECT_EQ(answers.seen(), Strings{"no-update"});
    // A request sent late would still be counted below.
    settle();
    EXPECT_EQ(asked(Checker::Build), 0u);
}

// --- one request at a time, fresh per check, dispose ---------------------------------------------------

TEST_F(UpdateChecksTest, ACheckWhileOneRunsAnswersAtOnceAndTheRunningOneStillAnswers)
{
    // The service keeps this request open, so the first check is still running when the second one
    // starts.
    CatalogueFault held;
    held.kind = RequestKind::AppUpdate;
    held.transport.held = true;
    service->addFault(held);
    service->setAppOffer(true);
    auto check = make(Checker::App, true);
    Answers answers;
    answers.attach(*check);
    check->check();
    // Waits until the request has reached the server; only then is the overlap certain.
    ASSERT_TRUE(drive([&] { return service->server().heldCount() == 1; }));
    check->check();
    // The second check answers during its own call, before the held one, so "no-update" comes
    // first.
    EXPECT_EQ(answers.seen(), Strings{"no-update"});
    service->server().releaseHeld();
    ASSERT_TRUE(drive([&] { return answers.seen().size() == 2; }));
    EXPECT_EQ(answers.seen(), (Strings{"no-update", "has-update"}));
    // The second check must not send a request of its own.
    EXPECT_EQ(asked(Checker::App), 1u);
}

TEST_F(UpdateChecksTest, EveryCheckSendsTheRestrictionOfItsMoment)
{
    installedRevisionOne();
    for (Checker checker : {Checker::App, Checker::Build}) {
        SCOPED_TRACE(checker == Checker::App ? "app" : "catalogue");
        // The first round leaves "preview" set, so the second has to begin without a restriction
        // again.
        kol().setContentRestriction(std::nullopt);
        auto check = make(checker, false);
        Answers answers;
        answers.attach(*check);
        ASSERT_TRUE(checkOnce(*check, answers));
        kol().setContentRestriction(std::string("preview"));
        // This checker respects the gate, so a time stored by the first check would block the
        // second; one full day is just enough to open it.
        clock.advance(DAY);
        ASSERT_TRUE(checkOnce(*check, answers));
        const auto requests = service->requestsOf(kindOf(checker));
        ASSERT_GE(requests.size(), 2u);
        // The last two requests belong to this round. Counting from the end keeps the test
        // independent of earlier ones.
        EXPECT_EQ(requests[requests.size() - 2].queryValues("restriction"), Strings{});
        EXPECT_EQ(requests.back().queryValues("restriction"), Strings{"preview"});
        check->dispose();
    }
    // The preview revision is newer than the installed one: the second
    // catalogue check found the update.
    EXPECT_TRUE(kol().hasUpdate());
}

TEST_F(UpdateChecksTest, DisposeMidCheckMeansNoAnswer)
{
    installedRevisionOne();
    for (Checker checker : {Checker::App, Checker::Build}) {
        // Removes the held fault of the round before, which was aimed at the other request kind.
        service->clearFaults();
        CatalogueFault held;
        held.kind = kindOf(checker);
        held.transport.held = true;
        service->addFault(held);
        auto check = make(checker, true);
        Answers answers;
        answers.attach(*check);
        check->check();
        // dispose() must meet a request that is under way, not one that has yet to be sent.
        ASSERT_TRUE(drive([&] { return service->server().heldCount() == 1; }));
        check->dispose();
        // The reply is let go only after dispose(), and settle() then gives it the chance to cause
        // an answer that must not come.
        service->server().releaseHeld();
        settle();
        EXPECT_EQ(answers.seen(), Strings{});
        // The disposed check must not leave a task behind in the application.
        EXPECT_FALSE(application().hasTasks());
    }
}

// --- the chain of getUpdater -----------------------------------------------------------------------------

TEST_F(UpdateChecksTest, GetUpdaterMakesANewChainOfTheAppCheckerThenTheCatalogueChecker)
{
    update::UpdateCheckers::install();
    installedRevisionOne();
    service->setCurrentRevision("2");
    // Both gates closed: only the chain that ignores them asks.
    prefs().set(VelmoUpdateAppInterface::PREFERENCE_KEY, ms(now() - 1000));
    prefs().set(VelmoUpdateBuildInterface::PREFERENCE_KEY, ms(now() - 1000));

    auto hourly = kol().getUpdater();
    bool done = false;
    hourly->addEventListener(Updater::EVENT_COMPLETE, platform::makeListener([&](platform::Event&) { done = true; }));
    hourly->check();
    ASSERT_TRUE(drive([&] { return done; }));
    // The chain completes although both closed gates kept its checkers from asking.
    EXPECT_TRUE(service->server().requests().empty());

    auto startup = kol().getUpdater(true);
    EXPECT_NE(startup, hourly);
    std::vector<std::string> kinds;
    // Tells the checkers apart by the type of the updater that comes with the event: one that
    // casts to the app interface is noted as "app", any other as "catalogue".
    startup->addEventListener(Updater::HAS_UPDATE, platform::makeListener([&](platform::Event& e) {
                                  const auto* found = e.dataAs<Updater::Found>();
                                  kinds.push_back(std::dynamic_pointer_cast<VelmoUpdateAppInterface>(found->updater)
                                                      ? "app"
                                                      : "catalogue");
                                  // The app offer comes first; the chain is told to go on so that
                                  // the catalogue checker gets its turn and EVENT_COMPLETE can
                                  // follow.
                                  startup->resume();
                              }));
    // Still true from the first chain; without the reset the wait below would end at once.
    done = false;
    startup->addEventListener(Updater::EVENT_COMPLETE, platform::makeListener([&](platform::Event&) { done = true; }));
    service->setAppOffer(true);
    startup->check();
    ASSERT_TRUE(drive([&] { return done; }));
    EXPECT_EQ(kinds, (Strings{"app", "catalogue"}));
    // The first chain sent nothing, so both requests belong to this one and their order is the
    // order of the checkers.
    ASSERT_EQ(service->server().requests().size(), 2u);
    EXPECT_EQ(CatalogueService::kindOf(service->server().requests()[0]), RequestKind::AppUpdate);
    EXPECT_EQ(CatalogueService::kindOf(service->server().requests()[1]), RequestKind::Packages);
    hourly->dispose();
    startup->dispose();
}

// --- the offer record ------------------------------------------------------------------------------------------

TEST(UpdateContainerTest, ReleaseNotesFallBackToTheKeyAndAnOfferNeedsADefaultIntent)
{
    UpdateContainer container;
    // A note that is not there gives back its key, so a caller gets a text either way.
    EXPECT_EQ(container.getReleaseNote("headline"), "headline");
    container.releaseNotes["headline"] = "";
    // A note that is present is returned as it is, even without any text; only a missing one falls
    // back to the key.
    EXPECT_EQ(container.getReleaseNote("headline"), "");
    EXPECT_FALSE(container.valid());
    // An intent under another key is not enough: the offer becomes valid only with the one named
    // "default".
    container.intents["other"] = std::make_shared<model::base::ModelIntent>();
    EXPECT_FALSE(container.valid());
    container.intents["default"] = std::make_shared<model::base::ModelIntent>();
    EXPECT_TRUE(container.valid());
}

} // namespace
