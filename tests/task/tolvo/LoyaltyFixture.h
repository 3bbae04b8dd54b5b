#pragma once

// The loyalty client's world: the local loyalty service over TLS on
// 127.0.0.1 with the demo state, an HTTP client that trusts its authority, a
// booted application on the manual clock whose run configuration points at
// the service, and the app object with the loyalty state over the fake
// runtime's storage.

#include "app/KolApp.h"
#include "app/tolvo/Tolvo.h"
#include "application/core/Application.h"
#include "application/core/Boot.h"
#include "application/core/NativeStage.h"
#include "kol/BuildSettings.h"
#include "platform/core/ManualClock.h"
#include "platform/crypto/Blowfish.h"
#include "platform/crypto/Codec.h"
#include "platform/net/HttpClient.h"
#include "support/EventLoop.h"
#include "support/FakeRuntime.h"
#include "support/http/HttpServer.h"
#include "support/http/TestCertificates.h"
#include "support/loyalty/LoyaltyService.h"
#include "support/loyalty/ScriptedReplies.h"
#include "task/tolvo/InterfaceTask.h"
#include "task/tolvo/LoginTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace loyaltytest {

using platform::Value;
using testsupport::loyalty::LoyaltyFault;
using testsupport::loyalty::LoyaltyService;

inline const std::string ADDRESS = "02:42:AC:11:00:02";

// Every event of a task, in order, with the task's state when it came.
struct TaskLog {
    std::vector<std::string> entries;
    platform::Listener listener;
    application::task::Task* task = nullptr;

    void attach(application::task::Task& t)
    {
        task = &t;
        listener = platform::makeListener([this](platform::Event& e) { entries.push_back(e.type() + "@" + task->state()); });
        for (const char* type : {"run", "update", "complete", "error", "stop"}) t.addEventListener(type, listener);
    }
    bool ended() const
    {
        for (const auto& e : entries) {
            if (e.rfind("complete@", 0) == 0 || e.rfind("error@", 0) == 0) return true;
        }
        return false;
    }
};

// A protected part as the service received it: the request's "c"
// deciphered with the platform cipher under `key`.
inline Value openRequest(const std::string& body, const std::string& key)
{
    const auto json = platform::parseJson(body);
    if (!json || !json->contains("c") || !(*json)["c"].is_string()) return Value();
    const auto bytes = platform::crypto::base64Decode((*json)["c"].get<std::string>());
    if (!bytes) return Value();
    const auto plain = platform::crypto::Blowfish(key).decrypt(*bytes);
    if (!plain) return Value();
    return platform::parseJson(platform::crypto::stripZeroFill(*plain)).value_or(Value());
}

class LoyaltyFixture : public testing::Test {
protected:
    explicit LoyaltyFixture(const char* family = "desktop", const char* capabilities = "DP=264")
    {
        clock.setRendering(false);
        runtime.setResolution(1024, 768);
        runtime.setApplication("app.kol.test", "1.4.2");
        runtime.setSystemLanguage("en");
        runtime.setCapabilities(capabilities);
        runtime.setNetworkInterfaces({{"lo", "lo", "00:00:00:00:00:00", true}, {"eth0", "eth0", ADDRESS, true}});

        server.listenTls(authority.issue());
        service = std::make_unique<LoyaltyService>(LoyaltyService::Options{
            KEY, tmp.filePath("loyalty-state.json").toStdString(),
            std::string(KOL_DEMO_SOURCE_DIR) + "/loyalty/initial-state.json", server.baseUrl(), {}});
        scripted.mount(server, *service);
        platform::net::HttpClient::Options options;
        options.extraCaCertificatesPem = {authority.certificatePem()};
        client = std::make_unique<platform::net::HttpClient>(options);

        bootWith(family, Value{{"tolvo-api-url", server.url(LoyaltyService::PATH)}, {"crypt-key", KEY}});
    }

    ~LoyaltyFixture() override
    {
        if (kolApp) kolApp->dispose();
        kolApp.reset();
        if (boot) boot->dispose();
        boot.reset();
        testsupport::pumpPending();
    }

    // A booted application with these custom settings, an app object and a
    // loyalty state that reads the token file.
    void bootWith(const char* family, Value custom)
    {
        if (kolApp) kolApp->dispose();
        kolApp.reset();
        if (boot) boot->dispose();
        boot = std::make_unique<application::core::Boot>(native);
        boot->runConfig = Value{{"application", Value::object()},
                                {"configuration", {{"debug", false}, {"custom", std::move(custom)}}},
                                {"device", {{"family", family}, {"type", "tablet"}}}};
        clock.advance(1000);
        kolApp = std::make_shared<app::KolApp>();
        newState();
    }

    // A new loyalty state, as the next run's first loyalty template makes it.
    void newState()
    {
        kolApp->setTolvo(std::make_shared<app::tolvo::Tolvo>("de", "deu"));
    }

    app::tolvo::Tolvo& tolvo() const { return *kolApp->tolvo(); }
    app::tolvo::TolvoToken& token() const { return *tolvo().token(); }

    // Runs the task and the event loop until it has ended.
    bool runToEnd(application::task::Task& task, TaskLog& log)
    {
        log.attach(task);
        task.run();
        return testsupport::pumpUntil([&] { return log.ended(); });
    }

    // A token of a device the service knows, stored as a login leaves it.
    void storeToken(const std::string& device, const std::string& personal, const std::string& user)
    {
        token().deviceNumber = device;
        token().personalKey = personal;
        token().userId = user;
        ASSERT_TRUE(token().store());
    }
    // The demo state's device that is not released.
    void storeDemoToken()
    {
        for (const auto& d : service->state().devices) {
            if (!d.released) return storeToken(d.deviceKey, d.personalKey, d.userId);
        }
        FAIL() << "the demo state has no device";
    }
    // Logs in with the demo account and stores the token it gets.
    void login()
    {
        auto task = application::task::Task::create<task::tolvo::LoginTask>(service->state().account.user,
                                                                           service->state().account.password);
        TaskLog log;
        ASSERT_TRUE(runToEnd(*task, log));
        const Value& t = task->data()["token"];
        ASSERT_TRUE(t.is_object()) << task->getErrorText().value_or("no text");
        storeToken(t["deviceNumber"], t["personalKey"], t["userId"]);
    }

    std::string personalKey() const { return token().personalKey.value_or(std::string()); }
    const testsupport::http::RecordedRequest& lastRequest() const { return server.requests().back(); }
    Value lastPublic() const { return platform::parseJson(lastRequest().body).value_or(Value())["rq"]; }

    const std::string KEY = kol::build::CRYPT_KEY;
    platform::ManualClock clock;
    testsupport::FakeRuntime runtime;
    QTemporaryDir tmp;
    testsupport::http::TestCertificateAuthority authority;
    testsupport::http::HttpServer server;
    std::unique_ptr<LoyaltyService> service;
    testsupport::loyalty::ScriptedReplies scripted;
    std::unique_ptr<platform::net::HttpClient> client;
    std::shared_ptr<application::core::HeadlessNativeStage> native =
        std::make_shared<application::core::HeadlessNativeStage>(1024, 768);
    std::unique_ptr<application::core::Boot> boot;
    std::shared_ptr<app::KolApp> kolApp;
};

} // namespace loyaltytest
