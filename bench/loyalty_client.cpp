// The loyalty client against the local loyalty service over loopback TLS:
// the start-up chain with a stored token (verification and account request)
// and a booking, each a whole round trip; and the client's own share of them
// (enveloping, ciphering, reading and judging the replies) without the
// network and the service.
//
// build-bench/bench/bench_loyalty_client --benchmark_report_aggregates_only=true

#include "app/KolApp.h"
#include "app/tolvo/Tolvo.h"
#include "app/tolvo/TolvoUser.h"
#include "application/core/Boot.h"
#include "application/core/NativeStage.h"
#include "crypt/CryptedRequestData.h"
#include "crypt/CryptedResponseData.h"
#include "kol/BuildSettings.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Value.h"
#include "platform/crypto/Digest.h"
#include "platform/net/HttpClient.h"
#include "support/EventLoop.h"
#include "support/FakeRuntime.h"
#include "support/http/HttpServer.h"
#include "support/http/TestCertificates.h"
#include "support/loyalty/LoyaltyService.h"
#include "task/tolvo/BookingTask.h"
#include "task/tolvo/StartupTask.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using application::task::Task;
using platform::Value;
using testsupport::loyalty::LoyaltyService;

// The service, the client and a booted application with a stored token.
struct World {
    // The order of these steps counts: the server listens before its URLs are asked for, the
    // service is mounted before the client exists, and the run configuration is filled before the
    // app's objects are made. The token comes last, copied out of the service's own state, so that
    // both sides know the same device.
    World()
    {
        clock.setRendering(false);
        runtime.setApplication("app.kol.bench", "1.0.0");
        runtime.setCapabilities("DP=264");
        runtime.setNetworkInterfaces({{"eth0", "eth0", "02:42:AC:11:00:02", true}});
        server.setRecording(false);
        // The certificate comes from the bench's own authority, which no system store knows. The
        // client gets that authority's certificate as an extra root below; without it the TLS
        // handshake would be refused.
        server.listenTls(authority.issue());
        // The service gets the same key as the client's "crypt-key" setting below; with two
        // different keys neither could read the other's messages. Its state file lies in the
        // temporary directory and goes with it.
        service = std::make_unique<LoyaltyService>(LoyaltyService::Options{
            key, tmp.filePath("state.json").toStdString(),
            std::string(KOL_DEMO_SOURCE_DIR) + "/loyalty/initial-state.json", server.baseUrl(), {}});
        service->mount(server);
        platform::net::HttpClient::Options options;
        options.extraCaCertificatesPem = {authority.certificatePem()};
        client = std::make_unique<platform::net::HttpClient>(options);
        boot = std::make_unique<application::core::Boot>(native);
        boot->runConfig = Value{
            {"application", Value::object()},
            {"configuration", {{"debug", false}, {"custom", {{"tolvo-api-url", server.url(LoyaltyService::PATH)}, {"crypt-key", key}}}}},
            {"device", {{"family", "android"}, {"type", "tablet"}}}};
        clock.advance(1000);
        kol = std::make_shared<app::KolApp>();
        kol->setTolvo(std::make_shared<app::tolvo::Tolvo>("de", "deu"));
        // Takes the first device that is not released and stops there. Its key, personal key and
        // user id are what the start-up chain later presents.
        for (const auto& d : service->state().devices) {
            if (d.released) continue;
            auto& token = *kol->tolvo()->token();
            token.deviceNumber = d.deviceKey;
            token.personalKey = d.personalKey;
            token.userId = d.userId;
            // A token that cannot be stored throws out of the constructor, and main does not catch
            // it: the program ends before a benchmark could run without the stored token.
            if (!token.store()) throw std::runtime_error("the token could not be stored");
            break;
        }
    }
    // The app goes before the boot object. The last pump lets whatever both have left in the event
    // loop run while the server, the service and the client still exist, since the members are
    // destroyed after this body.
    ~World()
    {
        kol->dispose();
        boot->dispose();
        testsupport::pumpPending();
    }

    // Runs a task to its end; false when it failed.
    bool runToEnd(task::tolvo::LoaderTask& task)
    {
        bool done = false;
        bool ok = false;
        // One listener serves both events, so either of them ends the wait and the event's type
        // decides the result. If the pump returned without an event, ok would still be false and
        // the run would count as failed.
        auto listener = platform::makeListener([&](platform::Event& e) {
            done = true;
            ok = e.type() == "complete";
        });
        // The listeners are added before run(), so a task that ends inside run() is noticed too;
        // the pump then finds done already set.
        task.addEventListener("complete", listener);
        task.addEventListener("error", listener);
        task.run();
        testsupport::pumpUntil([&] { return done; });
        return ok;
    }

    // Members are destroyed in reverse order of declaration, and the order here relies on it: the
    // service goes before the server it is mounted on, and the temporary directory outlives the
    // service that keeps its state file there.
    const std::string key = kol::build::CRYPT_KEY;
    platform::ManualClock clock;
    testsupport::FakeRuntime runtime;
    QTemporaryDir tmp;
    testsupport::http::TestCertificateAuthority authority;
    testsupport::http::HttpServer server;
    std::unique_ptr<LoyaltyService> service;
    std::unique_ptr<platform::net::HttpClient> client;
    std::shared_ptr<application::core::HeadlessNativeStage> native =
        std::make_shared<application::core::HeadlessNativeStage>(1024, 768);
    std::unique_ptr<application::core::Boot> boot;
    std::shared_ptr<app::KolApp> kol;
};

// Made in main, inside the Qt application's life, and gone before it.
std::unique_ptr<World> theWorld;
// Valid only between the making and the reset of theWorld in main. The benchmarks run inside that
// span.
World& world()
{
    return *theWorld;
}

void BM_StartupChainWithStoredToken(benchmark::State& state)
{
    auto& w = world();
    for (auto _ : state) {
        // Without this the user from the previous iteration would still be there, and the check
        // below would pass even if the chain had brought none.
        w.kol->tolvo()->setUser(nullptr);
        auto chain = Task::create<task::tolvo::StartupTask>();
        // Completion alone is not enough: the chain must also have set a user. SkipWithError only
        // marks the run as failed and does not leave the loop, hence the break.
        if (!w.runToEnd(*chain) || !w.kol->tolvo()->user()) {
            state.SkipWithError("the chain failed");
            break;
        }
        chain->kill();
    }
}
// Wall-clock time, because a round trip is largely waiting, which CPU time would not show.
BENCHMARK(BM_StartupChainWithStoredToken)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Booking(benchmark::State& state)
{
    auto& w = world();
    // The world is shared by the benchmarks, so an earlier one may have left a user or none. A
    // fresh one gives the booking the same start whichever benchmarks were selected.
    w.kol->tolvo()->setUser(std::make_shared<app::tolvo::TolvoUser>());
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the service back to its starting state, untimed, so that each iteration books the
        // same first code under the same conditions.
        w.service->resetState();
        // A copy, so the string stays valid whatever the booking does to the service's list. The
        // initial state must hold at least one code.
        const std::string code = w.service->state().codes.front().code;
        state.ResumeTiming();
        auto booking = Task::create<task::tolvo::BookingTask>(code);
        if (!w.runToEnd(*booking)) {
            state.SkipWithError("the booking failed");
            break;
        }
        booking->kill();
    }
}
BENCHMARK(BM_Booking)->Unit(benchmark::kMillisecond)->UseRealTime();

// The client's share of the chain: both request bodies enveloped and
// enciphered, both replies deciphered, read and turned into the user.
void BM_ClientShareOfTheChain(benchmark::State& state)
{
    // The two replies are sealed once before the loop, because making them is the service's work
    // and must not be counted. Each iteration then seals both requests and opens both replies.
    auto& w = world();
    // The token's fields are dereferenced below without a check; they are set because the world's
    // constructor filled them.
    const auto& token = *w.kol->tolvo()->token();
    const std::string personal = *token.personalKey;
    const Value account = {{"code", "000000"},
                           {"response",
                            {{"title", "Herr"},
                             {"first-name", "Jonas"},
                             {"last-name", "Brückner"},
                             {"company", "Brückner Haustechnik GmbH"},
                             {"account-balance", 5140},
                             {"information", {{"point-expiration", {{"copy", "350 Tolvos"}, {"button", "Shop"}}}}}}}};
    cipher::CryptedRequestData sealer;
    sealer.key = w.key;
    sealer.protectedVars = Value{{"code", "000000"}, {"response", Value::object()}};
    const std::string verifyReply = sealer.toString();
    // The sealer is used again with the other key: the verification reply is under the shared key,
    // the account reply under the device's personal key, and each must be opened with its own.
    sealer.key = personal;
    sealer.protectedVars = account;
    const std::string accountReply = sealer.toString();

    for (auto _ : state) {
        // No key is set here, nor passed when the reply is opened, so the default of both classes
        // has to be the key that verifyReply was sealed with.
        cipher::CryptedRequestData verify;
        verify.publicVars["country"] = "de";
        verify.publicVars["language"] = "deu";
        verify.protectedVars = Value{{"method", "/login/verification/"},
                                     {"parameters",
                                      {{"device-key", *token.deviceNumber},
                                       {"encryption-key", platform::crypto::sha1Hex(personal)},
                                       {"user-id", *token.userId}}}};
        benchmark::DoNotOptimize(verify.toString());
        const cipher::CryptedResponseData verified(verifyReply);
        benchmark::DoNotOptimize(verified.protectedVars["code"] == "000000");

        cipher::CryptedRequestData information;
        // From here the personal key is used. The device key stands among the public values, since
        // inside the sealed part it could be read only by one who already has the personal key.
        information.key = personal;
        information.publicVars["country"] = "de";
        information.publicVars["language"] = "deu";
        information.publicVars["device-key"] = *token.deviceNumber;
        information.protectedVars = Value{{"method", "/account/information/"}};
        benchmark::DoNotOptimize(information.toString());
        const cipher::CryptedResponseData reply(accountReply, personal);
        // A reference into reply, which therefore has to outlive the building of accountObject.
        const Value& r = reply.protectedVars["response"];
        const Value accountObject = {{"title", r["title"]},
                                     {"nameFirst", r["first-name"]},
                                     {"nameLast", r["last-name"]},
                                     {"company", r["company"]},
                                     {"tolvoBalance", app::tolvo::Tolvo::toPoints(r["account-balance"])},
                                     {"tolvoInformation", r["information"]}};
        app::tolvo::TolvoUser user(accountObject);
        benchmark::DoNotOptimize(user.tolvoBalance());
    }
}
// CPU time is enough here, as nothing in the loop waits for the network.
BENCHMARK(BM_ClientShareOfTheChain)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which chooses its platform plugin while it is
    // constructed. A value already set is kept; otherwise no display is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    theWorld = std::make_unique<World>();
    benchmark::RunSpecifiedBenchmarks();
    // Explicit, because a namespace-scope object would otherwise be destroyed after main has
    // returned, when the application object is already gone.
    theWorld.reset();
    benchmark::Shutdown();
    return 0;
}
