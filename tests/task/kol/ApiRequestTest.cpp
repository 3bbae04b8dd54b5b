/*
 * Runs the three API tasks against the fixture's service and checks both directions: the query a
 * request carries, and the result or error code a reply turns into. A test creates a task,
 * attaches a TaskEvents recorder, calls run() and drives the event loop until the recorder has
 * seen the end. It then reads the server's recorded requests or the data sent with "complete".
 * Replies are changed through a CatalogueFault, which has to be added to the service before the
 * task runs. Two tables, QueryCase and ReplyCase, feed the parameterised tests, while the tests
 * for stop, rerun and kill compare the exact order of events.
 */
#include "support/install/CatalogueFixture.h"

#include "task/kol/ApiMarketTask.h"
#include "task/kol/ApiPackageListTask.h"
#include "task/kol/ApiPackageTask.h"
#include "task/kol/ApiResults.h"
#include "model/base/ModelImage.h"

#include <cmath>

#include <optional>

using namespace cataloguetest;
using application::task::Task;
using task::kol::ApiCommonTask;
using task::kol::ApiMarketTask;
using task::kol::ApiPackageListTask;
using task::kol::ApiPackageTask;
using task::kol::FileOperations;
using task::kol::MarketList;
using task::kol::PackageOffer;
using testsupport::http::RecordedRequest;

namespace {

using Strings = std::vector<std::string>;

// Shared by the query, reply and lifecycle tests, so that all of them wait for a task in the same
// way and read requests from the same server.
class ApiRequestTest : public CatalogueFixture {
protected:
    // Runs the task until it ends; false when it never does.
    bool runToEnd(const std::shared_ptr<ApiCommonTask>& t, TaskEvents& events)
    {
        // The recorder has to be attached before run(), because "run" and a quick failure could
        // otherwise be sent before anybody listens.
        events.attach(*t);
        t->run();
        return drive([&] { return events.ended(); });
    }
    // At least one request must have been recorded, since back() on an empty list is undefined.
    // The result refers into the server's list, so it must not be used after clearRequests().
    const RecordedRequest& lastApiRequest() const
    {
        const auto& all = service->server().requests();
        return all.back();
    }
};

// --- the query ------------------------------------------------------------------

struct QueryCase {
    const char* name;
    // With nullopt the query must not name the restriction at all; with a value, the decoded query
    // must give back exactly this text.
    std::optional<std::string> restriction;
    // The installed catalogue: none, or a manifest over a start file (or not).
    std::optional<std::string> buildMarket;
    // Read only when buildMarket is set. With false the manifest lies there without its start
    // file, and the installed hashes must then stay out of the query.
    bool startFile = true;
    // Market and language asked of the task. They also decide whether the installed build matches
    // the request.
    std::string market = "de";
    std::string language = "deu";
    // Whether "packages-installed[]" goes along.
    bool installedSent = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// QueryCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class QueryTest : public ApiRequestTest, public testing::WithParamInterface<QueryCase> {};

// Each case runs twice, first as the packages request and then as the file operations request. The
// common variables must be the same in both, and only "packages-selected[]" tells them apart.
TEST_P(QueryTest, CarriesTheCommonVariablesAndTheInstalledHashesOnlyForAnUpdate)
{
    const QueryCase& c = GetParam();
    // Set before the task is created, because a task keeps the query it was made with; a later
    // change would not reach the request.
    kol().setContentRestriction(c.restriction);
    // The hashes hold "+", "&", "=" and a space, which have a meaning inside a query. Sent without
    // encoding, "h+two&x=y" would come back as "h two" plus a separate variable "x".
    const Strings installed = {"h-one", "h+two&x=y", "h three"};
    if (c.buildMarket) {
        if (c.startFile) writeStartFile();
        // The manifest's language is fixed to "deu", so the case with "at" differs from its
        // request in the market alone.
        writeManifest(*c.buildMarket, "deu", installed);
    }
    // A slash, spaces and a letter outside ASCII check that the selected hashes are encoded as
    // well.
    const Strings selected = {"s/1", "s ä 2"};

    for (int kind = 0; kind < 2; ++kind) {
        // Without this the second round would also count the request of the first and find 2
        // instead of 1.
        service->server().clearRequests();
        std::shared_ptr<ApiCommonTask> t;
        if (kind == 0) {
            t = Task::create<ApiPackageTask>(c.market, c.language);
        } else {
            t = Task::create<ApiPackageListTask>(c.market, c.language, selected);
        }
        TaskEvents events;
        ASSERT_TRUE(runToEnd(t, events)) << c.name;
        ASSERT_EQ(service->server().requests().size(), 1u) << c.name;
        const RecordedRequest& r = lastApiRequest();
        SCOPED_TRACE(std::string(c.name) + (kind ? " / file operations" : " / packages"));

        EXPECT_EQ(r.path, "/kolvane/api/");
        EXPECT_EQ(r.method, "GET");
        EXPECT_TRUE(r.body.empty());
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_EQ(CatalogueService::malformed(r), "");
        // The decoded values are compared as whole lists, so a variable sent twice fails here just
        // as a missing one does.
        EXPECT_EQ(r.queryValues("app-identifier"), Strings{"app.kol.test"});
        EXPECT_EQ(r.queryValues("app-version"), Strings{"1.4.2"});
        EXPECT_EQ(r.queryValues("device-type"), Strings{"tablet"});
        EXPECT_EQ(r.queryValues("device-family"), Strings{"android"});
        EXPECT_EQ(r.queryValues("resolution-x"), Strings{"1024"});
        EXPECT_EQ(r.queryValues("resolution-y"), Strings{"768"});
        EXPECT_EQ(r.queryValues("dpi"), Strings{"264"});
        EXPECT_EQ(r.queryValues("system-language"), Strings{"deu"});
        EXPECT_EQ(r.queryValues("method"), Strings{"delta-update"});
        EXPECT_EQ(r.queryValues("market"), Strings{c.market});
        EXPECT_EQ(r.queryValues("language"), Strings{c.language});
        // Absent, not empty, without a restriction.
        EXPECT_EQ(r.queryValues("restriction"), c.restriction ? Strings{*c.restriction} : Strings{});
        // Searching the raw text rules out the bare name too when no restriction is set. With a
        // restriction both sides are the same search, and the line above does the checking.
        EXPECT_EQ(r.rawQuery.find("restriction"), c.restriction ? r.rawQuery.find("restriction") : std::string::npos);
        // The installed hashes go along only if manifest and start file are both there and the
        // build's market fits the request. Their order must be that of the manifest.
        EXPECT_EQ(r.queryValues("packages-installed[]"), c.installedSent ? installed : Strings{});
        EXPECT_EQ(r.queryValues("packages-selected[]"), kind ? selected : Strings{});
    }
}

// The test names come from the index, as in "case0", because GoogleTest does not accept the spaces
// and commas of the case names.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryTest,
    testing::Values(QueryCase{"no restriction, no build", std::nullopt, std::nullopt},
                    QueryCase{"preview", std::string("preview"), std::nullopt},
                    QueryCase{"build of the same market and language", std::nullopt, std::string("de"), true, "de",
                              "deu", true},
                    QueryCase{"build of another market", std::nullopt, std::string("at")},
                    QueryCase{"manifest without start file", std::nullopt, std::string("de"), false},
                    QueryCase{"values that need encoding", std::string("pre+view&a=b/c d"), std::nullopt, true,
                              "de+at&x=y/z w", "dä ü"}),
    [](const testing::TestParamInfo<QueryCase>& info) { return "case" + std::to_string(info.index); });

// --- the replies ------------------------------------------------------------------

enum class Ask { Markets, Packages, FileOps, FileOpsUpdate };

// One reply and what the task must make of it. A row either names an error code or expects
// "complete", in which case `check` looks at the result.
struct ReplyCase {
    const char* name;
    Ask ask;
    // Changes the reply of the request; left empty, the service answers as it normally does.
    std::function<void(CatalogueFault&)> fault;
    // The error code expected, or none for "complete".
    std::optional<std::string> code;
    // Gets the data of "complete" and the build directory. The default lets an error row end after
    // its code, and the function is not called for such a row.
    std::function<void(const std::any& result, const std::string& buildDir)> check = {};
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

// Builds a new fault on every call, so the reply test can call it once to register the fault and
// once more just to read its transport settings.
CatalogueFault faultOf(RequestKind kind, const std::function<void(CatalogueFault&)>& fill)
{
    CatalogueFault f;
    f.kind = kind;
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (fill) fill(f);
    return f;
}

// Replaces the whole reply by the text. The body is captured by value because the returned
// function outlives the argument.
std::function<void(CatalogueFault&)> given(std::string body)
{
    return [body](CatalogueFault& f) {
        f.body = CatalogueFault::Body::Given;
        f.givenBody = body;
    };
}
// Edits the reply the service has built instead of replacing it, so a case can spoil a single
// value and leave the rest as served.
std::function<void(CatalogueFault&)> patched(std::function<void(Value&)> patch)
{
    return [patch](CatalogueFault& f) { f.patch = patch; };
}

// These casts refer to the object inside the std::any and copy nothing, so the any has to outlive
// the reference. A result of another type throws std::bad_any_cast and fails the test.
const MarketList& markets(const std::any& r) { return std::any_cast<const MarketList&>(r); }
const PackageOffer& offer(const std::any& r) { return std::any_cast<const PackageOffer&>(r); }
const FileOperations& operations(const std::any& r) { return std::any_cast<const FileOperations&>(r); }

// Keeps the order of the offer, because the tests check the order too. Each package must have a
// code, as it is dereferenced without a test.
Strings codesOf(const PackageOffer& o)
{
    Strings out;
    for (const auto& p : o.packages) out.push_back(*p->code);
    return out;
}

// Wraps a "files" text into a reply with one package. Both arguments are pasted in as raw JSON, so
// a string given as base has to bring its own quotes, as the default does.
std::string fileOpsWith(const std::string& files, const std::string& base = "\"https://127.0.0.1/f/\"")
{
    return R"({"packages":[{"base":)" + base + R"(,"files":)" + files + "}]}";
}

// Stands for a reply that arrived but cannot be used, such as HTML with status 200, a missing
// field or a refused path. COMMUNICATION stands for a failed transfer or an error status.
const char* const UNEXPECTED = "net-unexpected-data";
const char* const COMMUNICATION = "net-communication";

class ReplyTest : public ApiRequestTest, public testing::WithParamInterface<ReplyCase> {};

// Prepares the disk, the task and the fault in this order, runs the task, and then follows one of
// two paths: the expected error code without "complete", or "complete" with the row's own check.
TEST_P(ReplyTest, GivesTheResultOrTheCode)
{
    const ReplyCase& c = GetParam();
    // The manifest matches the market and language asked for below, which turns the request into
    // an update. Only "base-installation" is installed while "documents" is selected as well, so
    // the served update has files to download.
    if (c.ask == Ask::FileOpsUpdate) {
        writeStartFile();
        writeManifest("de", "deu", {hashOf("base-installation", "standard")});
    }
    std::shared_ptr<ApiCommonTask> t;
    // Has to name the request the chosen task sends, or the fault would wait for another kind of
    // request and the reply would arrive unchanged.
    RequestKind kind = RequestKind::Markets;
    switch (c.ask) {
    case Ask::Markets: t = Task::create<ApiMarketTask>(); break;
    case Ask::Packages:
        t = Task::create<ApiPackageTask>("de", "deu");
        kind = RequestKind::Packages;
        break;
    case Ask::FileOps:
    case Ask::FileOpsUpdate:
        t = Task::create<ApiPackageListTask>("de", "deu",
                                             Strings{hashOf("base-installation", "standard"), hashOf("documents", "standard")});
        kind = RequestKind::FileOperations;
        break;
    }
    if (c.fault) service->addFault(faultOf(kind, c.fault));

    TaskEvents events;
    events.attach(*t);
    t->run();
    const bool stalls = c.fault && faultOf(kind, c.fault).transport.stallAfter.has_value();
    if (stalls) {
        // A stalled reply sends its first bytes and then nothing, so no event would end the wait.
        // The test waits until body bytes have gone out, lets the pending events be handled, and
        // then moves the test clock on so that the task gives up without a real delay.
        ASSERT_TRUE(drive([&] { return service->server().bodyBytesSent() > 0 || events.ended(); }, 10000));
        testsupport::pumpPending();
        clock.advance(30000);
    }
    ASSERT_TRUE(drive([&] { return events.ended(); })) << c.name;
    // The state is STATE_STOP after success and after failure alike, so only the events below tell
    // the two apart.
    EXPECT_EQ(t->state(), Task::STATE_STOP) << c.name;
    if (c.code) {
        // Has to be an assertion that ends the test, because the next line dereferences the
        // error's data.
        ASSERT_TRUE(events.has("error")) << c.name;
        EXPECT_EQ(*events.last<std::string>("error"), *c.code) << c.name;
        EXPECT_FALSE(events.has("complete")) << c.name;
        return;
    }
    ASSERT_TRUE(events.has("complete")) << c.name << " failed with "
                                        << (events.last<std::string>("error") ? *events.last<std::string>("error") : "");
    if (c.check) c.check(*events.dataOf("complete"), buildDir());
}

// The rows are grouped by request, with transport failures last. Their position gives the test its
// name, so a row put in the middle renames all that follow. For file operations a single bad entry
// fails the whole reply: an empty or absolute path, a drive letter, or a "." or ".." part, also
// between backslashes.
std::vector<ReplyCase> replyCases()
{
    return {
        // Markets.
        {"markets as served", Ask::Markets, {}, std::nullopt,
         [](const std::any& r, const std::string&) {
             const auto& m = markets(r);
             ASSERT_EQ(m.markets.size(), 2u);
             EXPECT_EQ(*m.markets[0]->code, "de");
             // The flag is derived from the reply's default market code; the next row shows that a
             // code missing from the list marks no market.
             EXPECT_TRUE(m.markets[0]->isDefault);
             EXPECT_FALSE(m.markets[1]->isDefault);
             EXPECT_EQ(*m.markets[1]->name, "Österreich");
             ASSERT_EQ(m.markets[0]->languages->size(), 2u);
             EXPECT_EQ(*(*m.markets[0]->languages)[1]->code, "eng");
             ASSERT_NE(m.markets[0]->getFlag(), nullptr);
             // Only the path is searched for, because the address in front of it includes the port
             // of the running server.
             EXPECT_NE(m.markets[0]->getFlag()->source.at("sd").find("/kolvane/flags/de.png"), std::string::npos);
             EXPECT_EQ(m.translations.at("tpl-market-headline"), "Willkommen");
         }},
        {"a default market not in the list marks none", Ask::Markets,
         given(R"({"default-market":"fr","markets":[{"market":"de","name":"D","languages":[{"alpha3":"deu","name":"Deutsch"}]}]})"),
         std::nullopt, [](const std::any& r, const std::string&) { EXPECT_FALSE(markets(r).markets[0]->isDefault); }},
        {"markets without a valid language are not offered", Ask::Markets,
         given(R"({"markets":[{"market":"de","name":"D","languages":[{"alpha3":"deu"}]},
                              {"market":"at","name":"A","languages":[{"alpha3":"deu","name":"Deutsch"}]},
                              {"market":"ch","languages":[{"alpha3":"deu","name":"Deutsch"}]},
                              null, 7]})"),
         std::nullopt,
         [](const std::any& r, const std::string&) {
             // Of the five entries only "at" is complete: the language of "de" has no name, "ch"
             // has no name itself, and null and 7 are not objects. Such entries are skipped
             // without failing the reply.
             ASSERT_EQ(markets(r).markets.size(), 1u);
             EXPECT_EQ(*markets(r).markets[0]->code, "at");
         }},
        {"all markets without languages", Ask::Markets,
         given(R"({"markets":[{"market":"de","name":"D","languages":[]}]})"), UNEXPECTED},
        {"translations keep text values only; a null flag type is skipped", Ask::Markets,
         given(R"({"translations":{"a":"x","b":3,"c":null},
                   "markets":[{"market":"de","name":"D","languages":[{"alpha3":"deu","name":"Deutsch"}],
                               "images":{"flag":null,"banner":{"sd":{"url":"https://x/b.png"},"hd":{}}}}]})"),
         std::nullopt,
         [](const std::any& r, const std::string&) {
             const auto& m = markets(r);
             // The number under "b" and the null under "c" are dropped, which leaves "a" alone.
             EXPECT_EQ(m.translations.size(), 1u);
             EXPECT_EQ(m.translations.at("a"), "x");
             EXPECT_EQ(m.markets[0]->getFlag(), nullptr);
             auto banner = m.markets[0]->images->get("banner");
             ASSERT_NE(banner, nullptr);
             // "hd" is an empty object without a url and gives no source, so only "sd" counts. A
             // definition that is null, by contrast, fails the reply in the next row.
             EXPECT_EQ(banner->source.size(), 1u);
         }},
        {"a null image definition fails the market reply", Ask::Markets,
         patched(testsupport::catalogue::patches::nullImageDefinition()), UNEXPECTED},
        {"markets not an array", Ask::Markets, given(R"({"markets":{"de":{}}})"), UNEXPECTED},
        // Packages.
        {"the package offer as served", Ask::Packages, {}, std::nullopt,
         [](const std::any& r, const std::string&) {
             const auto& o = offer(r);
             EXPECT_EQ(codesOf(o), (Strings{"base-installation", "aquora", "bundle"}));
             EXPECT_FALSE(o.updateNotification);
             EXPECT_EQ(o.packages[1]->flags->size(), 3u);
             EXPECT_EQ(*o.packages[1]->getSelectedFlag()->code, "sd");
             ASSERT_NE(o.packages[1]->getIcon(), nullptr);
             const auto& bundle = *o.packages[2];
             EXPECT_TRUE(bundle.isVirtual);
             ASSERT_TRUE(bundle.getFlag("complete")->hash());
             // For a virtual package hash() gives a list with the hashes of the packages it
             // includes, here two.
             EXPECT_EQ(bundle.getFlag("complete")->hash()->size(), 2u);
             EXPECT_EQ(o.translations.at("update-headline"), "Katalog-Aktualisierung");
         }},
        {"later codes replace earlier ones; base first; only anchored with a selection", Ask::Packages,
         given(R"({"update-notification":true,"packages":[
             {"package":"p","name":"first","state":"anchored","flags":[{"flags":"a","name":"A","size":1,"selected":true,"hash":"h1"}]},
             {"package":"q","name":"Q","state":"draft","flags":[{"flags":"a","name":"A","size":1,"selected":true,"hash":"h2"}]},
             {"package":"r","name":"R","state":"anchored","flags":[{"flags":"a","name":"A","size":1,"selected":false,"hash":"h3"}]},
             {"package":"p","name":"second","state":"anchored","flags":[{"flags":"a","name":"A","size":"big","selected":true,"hash":"h4"}]},
             {"package":"base-installation","name":"B","state":"anchored","flags":[{"flags":"a","name":"A","size":5,"selected":true,"hash":"h5"},
                 {"flags":"b","name":"B","size":5,"selected":true}]}]})"),
         std::nullopt,
         [](const std::any& r, const std::string&) {
             const auto& o = offer(r);
             EXPECT_TRUE(o.updateNotification);
             // "q" is a draft and "r" has no selected flag, so both drop out. The second "p"
             // replaces the first, and "base-installation" moves to the front although it comes
             // last in the reply.
             EXPECT_EQ(codesOf(o), (Strings{"base-installation", "p"}));
             EXPECT_EQ(*o.packages[1]->name, "second");
             // The size "big" is not a number and becomes NaN, and the package is still offered.
             // The file operations are stricter: there a size given as text fails the reply.
             EXPECT_TRUE(std::isnan(o.packages[1]->getSelectedFlag()->size));
             // A flag without hash is not kept for a package that is not virtual.
             EXPECT_EQ(o.packages[0]->flags->size(), 1u);
         }},
        {"a virtual package gathers what it includes, which is not offered alone", Ask::Packages,
         given(R"({"packages":[
             {"package":"p1","name":"P1","state":"anchored","flags":[{"flags":"a","name":"A","size":1,"selected":true,"hash":"h1"}]},
             {"package":"v","name":"V","state":"anchored","virtual":true,"included":{"f":{"p1":"h1","p2":"h2"},"g":{"p3":"h3"}},
              "images":{"icon":null},
              "flags":[{"flags":"f","name":"F","size":2,"selected":true,"hash":"own"},{"flags":"x","name":"X","size":2,"selected":false}]},
             {"package":"p2","name":"P2","state":"anchored","flags":[{"flags":"a","name":"A","size":1,"selected":true,"hash":"h2"}]}]})"),
         std::nullopt,
         [](const std::any& r, const std::string&) {
             const auto& o = offer(r);
             // "p1" and "p2" are included by flag "f" of "v" and therefore vanish from the offer,
             // whether they come before or after "v" in the reply.
             EXPECT_EQ(codesOf(o), Strings{"v"});
             auto hashes = *o.packages[0]->getFlag("f")->hash();
             // Sorted so that the check does not depend on the order in which the hashes were
             // gathered.
             std::sort(hashes.begin(), hashes.end());
             // Flag "f" joins its own hash with "h1" and "h2". "h3" belongs to "g" and must not
             // appear here.
             EXPECT_EQ(hashes, (Strings{"h1", "h2", "own"}));
             // An image type without definitions gives an image without sources.
             ASSERT_NE(o.packages[0]->getIcon(), nullptr);
             EXPECT_TRUE(o.packages[0]->getIcon()->source.empty());
         }},
        {"no valid package", Ask::Packages,
         given(R"({"packages":[{"package":"p","name":"P","state":"anchored","flags":[]}]})"), UNEXPECTED},
        {"a null flag fails the reply", Ask::Packages, patched(testsupport::catalogue::patches::nullFlag()), UNEXPECTED},
        {"a null image definition fails the package reply", Ask::Packages,
         patched(testsupport::catalogue::patches::nullImageDefinition()), UNEXPECTED},
        {"packages missing", Ask::Packages, given(R"({"translations":{}})"), UNEXPECTED},
        // File operations.
        {"the file operations of a first installation", Ask::FileOps, {}, std::nullopt,
         [](const std::any& r, const std::string&) {
             const auto& ops = operations(r);
             EXPECT_TRUE(ops.remove.empty());
             EXPECT_GT(ops.download.size(), 20u);
             double total = 0;
             bool umlauts = false;
             for (const auto& d : ops.download) {
                 EXPECT_EQ(d.source.rfind("https://127.0.0.1:", 0), 0u) << d.source;
                 if (d.target == "application/documents/Bäder/Übersicht 2024.jpg") {
                     umlauts = true;
                     // The target keeps its plain UTF-8 name for the disk while the source is
                     // percent-encoded: "ä" becomes its two bytes %C3%A4 and a space becomes %20,
                     // but the slashes stay.
                     EXPECT_NE(d.source.find("application/documents/B%C3%A4der/%C3%9Cbersicht%202024.jpg"), std::string::npos)
                         << d.source;
                 }
             }
             // Without this flag the loop would also pass if the file were not in the list.
             EXPECT_TRUE(umlauts);
             (void)total;
             EXPECT_GT(ops.size, 0);
         }},
        {"entries as an object's values; removals resolved; other actions ignored", Ask::FileOps,
         given(R"({"packages":{"x":{"base":"https://h/b/","files":[{"a":"d","f":"a/b.xml"},{"a":"m","f":"../anything"},
                                                                     {"a":"c","f":"n?#%.png","s":10}]},
                               "y":{"base":"https://h/c/","files":[{"a":"u","f":"c d.png","s":2.5}]},
                               "z":{"files":[]}}})"),
         std::nullopt,
         [](const std::any& r, const std::string& buildDir) {
             const auto& ops = operations(r);
             // The removal is given as a full path below the build directory. The entry with
             // action "m" leaves no trace, and its path "../anything" does not fail the reply
             // because the action is ignored.
             EXPECT_EQ(ops.remove, Strings{buildDir + "/a/b.xml"});
             // Both "c" and "u" become downloads, each with the base of its own package.
             ASSERT_EQ(ops.download.size(), 2u);
             // Left as they are, "?" and "#" would end the path of the address and "%" would start
             // an escape, so each one is encoded in the source while the target keeps the name.
             EXPECT_EQ(ops.download[0].source, "https://h/b/n%3F%23%25.png");
             EXPECT_EQ(ops.download[0].target, "n?#%.png");
             EXPECT_EQ(ops.download[1].source, "https://h/c/c%20d.png");
             // 10 for the first file and 2.5 for the second. Package "z" has no base, which is
             // accepted because it lists no files.
             EXPECT_DOUBLE_EQ(ops.size, 12.5);
         }},
        {"an empty reply for a first installation", Ask::FileOps, given(R"({"packages":[]})"), std::nullopt,
         [](const std::any& r, const std::string&) {
             // With nothing installed an empty reply still completes. For an update, having
             // nothing to do ends with UNEXPECTED, as the next row shows.
             EXPECT_TRUE(operations(r).download.empty());
             EXPECT_EQ(operations(r).size, 0);
         }},
        {"an update that changes nothing", Ask::FileOpsUpdate, given(R"({"packages":[{"base":"https://h/","files":[]}]})"),
         UNEXPECTED},
        {"an update as served", Ask::FileOpsUpdate, {}, std::nullopt,
         [](const std::any& r, const std::string&) { EXPECT_FALSE(operations(r).download.empty()); }},
        {"path ../x", Ask::FileOps, patched(testsupport::catalogue::patches::filePath("../x")), UNEXPECTED},
        {"path /x", Ask::FileOps, patched(testsupport::catalogue::patches::filePath("/x")), UNEXPECTED},
        {"path c:x", Ask::FileOps, patched(testsupport::catalogue::patches::filePath("c:x")), UNEXPECTED},
        {"empty path", Ask::FileOps, patched(testsupport::catalogue::patches::filePath("")), UNEXPECTED},
        {"path a/./b", Ask::FileOps, patched(testsupport::catalogue::patches::filePath("a/./b")), UNEXPECTED},
        {"path a\\..\\b", Ask::FileOps, patched(testsupport::catalogue::patches::filePath("a\\..\\b")), UNEXPECTED},
        {"path of a removal", Ask::FileOps, given(fileOpsWith(R"([{"a":"d","f":"x/../../y"}])")), UNEXPECTED},
        {"an http base", Ask::FileOps, patched(testsupport::catalogue::patches::base("http://127.0.0.1/f/")), UNEXPECTED},
        {"a file base", Ask::FileOps, patched(testsupport::catalogue::patches::base("file:///etc/")), UNEXPECTED},
        {"no base", Ask::FileOps, patched(testsupport::catalogue::patches::noBase()), UNEXPECTED},
        {"non-numeric size", Ask::FileOps, patched(testsupport::catalogue::patches::size(Value("12"))), UNEXPECTED},
        {"negative size", Ask::FileOps, patched(testsupport::catalogue::patches::size(Value(-1))), UNEXPECTED},
        {"missing size", Ask::FileOps, given(fileOpsWith(R"([{"a":"c","f":"x.png"}])")), UNEXPECTED},
        {"a null operation", Ask::FileOps, given(fileOpsWith("[null]")), UNEXPECTED},
        {"packages missing", Ask::FileOps, given(R"({"files":[]})"), UNEXPECTED},
        // Transport and bodies, every request kind alike.
        {"500 with valid JSON", Ask::Packages, [](CatalogueFault& f) { f.status = 500; }, COMMUNICATION},
        {"HTML with 200", Ask::Markets, [](CatalogueFault& f) { f.body = CatalogueFault::Body::Html; }, UNEXPECTED},
        {"null", Ask::Markets, [](CatalogueFault& f) { f.body = CatalogueFault::Body::Null; }, UNEXPECTED},
        {"cut-off JSON", Ask::FileOps, [](CatalogueFault& f) { f.body = CatalogueFault::Body::CutJson; }, UNEXPECTED},
        {"a drop", Ask::Packages, [](CatalogueFault& f) { f.transport.dropAfter = 10; }, COMMUNICATION},
        {"a longer Content-Length", Ask::Markets, [](CatalogueFault& f) { f.transport.contentLength = 100000; },
         COMMUNICATION},
        {"a stall", Ask::Markets, [](CatalogueFault& f) { f.transport.stallAfter = 5; }, COMMUNICATION},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplyTest, testing::ValuesIn(replyCases()),
                         [](const testing::TestParamInfo<ReplyCase>& info) { return "case" + std::to_string(info.index); });

// --- arguments -------------------------------------------------------------------

TEST_F(ApiRequestTest, RequestsRefuseMissingArguments)
{
    // The creation is wrapped in a function so that it throws inside the try block below and not
    // while the table is built.
    struct Case {
        std::function<void()> make;
        const char* message;
    };
    const std::vector<Case> cases = {
        {[] { Task::create<ApiPackageTask>(std::nullopt, "deu"); },
         "ApiPackageTask cannot be performed without given market/language or installed build"},
        {[] { Task::create<ApiPackageTask>("de", std::nullopt); },
         "ApiPackageTask cannot be performed without given market/language or installed build"},
        {[] { Task::create<ApiPackageListTask>(std::nullopt, "deu", Strings{"h"}); },
         "Parameter market and language cannot be null"},
        {[] { Task::create<ApiPackageListTask>("de", "deu", Strings{}); }, "Parameter packagesSelected cannot be empty"},
        {[] { Task::create<ApiPackageListTask>("de", "deu", std::nullopt); },
         "Parameter packagesSelected cannot be empty"},
    };
    for (const auto& c : cases) {
        try {
            c.make();
            // Reached only if create() returned normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// --- stop, rerun, kill ---------------------------------------------------------------

TEST_F(ApiRequestTest, AStoppedRequestSendsStopAndNothingAfterIt)
{
    // The server holds the reply back, so the stop is certain to fall while the request is under
    // way.
    CatalogueFault held;
    held.kind = RequestKind::Markets;
    held.transport.held = true;
    service->addFault(held);
    auto t = Task::create<ApiMarketTask>();
    TaskEvents events;
    events.attach(*t);
    t->run();
    ASSERT_TRUE(drive([&] { return service->server().heldCount() == 1; }));
    t->stop();
    // Compared without driving the event loop first, so stop() must have sent its event by the
    // time it returns.
    EXPECT_EQ(events.types(), (Strings{"run", "stop"}));
    service->server().releaseHeld();
    settle();
    // The late reply has now been released and handled, and must add neither "complete" nor
    // "error".
    EXPECT_EQ(events.types(), (Strings{"run", "stop"}));
    EXPECT_EQ(t->state(), Task::STATE_STOP);
}

TEST_F(ApiRequestTest, ARerunSendsTheSameRequestAndARunWhileRunningIsIgnored)
{
    // The number of uses is left at its default, so the fault hits the first request only and the
    // rerun gets a normal answer.
    CatalogueFault failing;
    failing.kind = RequestKind::Packages;
    failing.status = 503;
    service->addFault(failing);
    kol().setContentRestriction(std::string("preview"));
    auto t = Task::create<ApiPackageTask>("de", "deu");
    TaskEvents events;
    events.attach(*t);
    t->run();
    // Called while the first run is still going: there must be no second "run" event and no
    // further request, as the total of 2 at the end confirms.
    t->run();
    ASSERT_TRUE(drive([&] { return events.ended(); }));
    EXPECT_EQ(events.types(), (Strings{"run", "error", "stop"}));
    EXPECT_EQ(*events.last<std::string>("error"), COMMUNICATION);

    // The restriction changes; the rerun still sends the query it was made with.
    kol().setContentRestriction(std::nullopt);
    // The old entries have to go, or ended() would be true at once from the first run.
    events.entries.clear();
    t->run();
    ASSERT_TRUE(drive([&] { return events.ended(); }));
    EXPECT_EQ(events.types(), (Strings{"run", "complete", "stop"}));
    const auto requests = service->requestsOf(RequestKind::Packages);
    ASSERT_EQ(requests.size(), 2u);
    // The restriction was taken away between the runs, so a query built anew would differ from the
    // first one.
    EXPECT_EQ(requests[0].query, requests[1].query);
    EXPECT_EQ(requests[1].queryValues("restriction"), Strings{"preview"});
}

TEST_F(ApiRequestTest, AKilledRequestIsInert)
{
    CatalogueFault held;
    held.kind = RequestKind::Markets;
    held.transport.held = true;
    // A value of 0 keeps the fault in force for every request instead of using it up.
    held.times = 0;
    service->addFault(held);
    auto t = Task::create<ApiMarketTask>();
    TaskEvents events;
    events.attach(*t);
    t->run();
    ASSERT_TRUE(drive([&] { return service->server().heldCount() == 1; }));
    t->kill();
    service->server().releaseHeld();
    settle();
    // Unlike stop(), kill() sends no event, and the released reply does not bring one either.
    EXPECT_EQ(events.types(), Strings{"run"});
    EXPECT_EQ(t->state(), Task::STATE_KILL);
    t->run();
    settle();
    // The run() after the kill must not reach the server, so the count stays at 1.
    EXPECT_EQ(service->server().requests().size(), 1u);
    EXPECT_FALSE(application().hasTasks());
}

TEST_F(ApiRequestTest, AMalformedRequestIsRefusedByTheService)
{
    // The service checks what the app must send: a request without the
    // common variables, or with an empty restriction, is answered 400.
    kol().setContentRestriction(std::string(""));
    auto t = Task::create<ApiMarketTask>();
    TaskEvents events;
    ASSERT_TRUE(runToEnd(t, events));
    // An empty string counts as a restriction that is set and is sent with an empty value, while
    // nullopt leaves the variable out. The resulting status 400 is reported like any other error
    // status.
    EXPECT_EQ(*events.last<std::string>("error"), COMMUNICATION);
    EXPECT_EQ(CatalogueService::malformed(lastApiRequest()), "empty restriction");
}

} // namespace
