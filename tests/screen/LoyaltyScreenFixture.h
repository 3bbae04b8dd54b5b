#pragma once

// The screen root booted headless (ShellFixture) against the local loyalty
// service over TLS on 127.0.0.1 with the demo state: an HTTP client that
// trusts the service's test authority, the run configuration pointing at
// the service, a hardware address for the token file, and the loyalty state
// on the app object.

#include "app/tolvo/Tolvo.h"
#include "kol/BuildSettings.h"
#include "platform/net/HttpClient.h"
#include "screen/ShellFixture.h"
#include "support/http/HttpServer.h"
#include "support/http/TestCertificates.h"
#include "support/loyalty/LoyaltyService.h"
#include "support/loyalty/ScriptedReplies.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace loyaltyscreen {

using testsupport::loyalty::LoyaltyFault;
using testsupport::loyalty::LoyaltyService;

inline const std::string ADDRESS = "02:42:AC:11:00:02";

class LoyaltyScreenFixture : public shelltest::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        runtime.setNetworkInterfaces({{"eth0", "eth0", ADDRESS, true}});
        server.listenTls(authority.issue());
        service = std::make_unique<LoyaltyService>(LoyaltyService::Options{
            KEY, tmp.filePath("loyalty-state.json").toStdString(),
            std::string(KOL_DEMO_SOURCE_DIR) + "/loyalty/initial-state.json", server.baseUrl(), {}});
        scripted.mount(server, *service);
        platform::net::HttpClient::Options options;
        options.extraCaCertificatesPem = {authority.certificatePem()};
        client = std::make_unique<platform::net::HttpClient>(options);
        customConfig = platform::Value{{"tolvo-api-url", server.url(LoyaltyService::PATH)}, {"crypt-key", KEY}};
    }

    void TearDown() override
    {
        ShellFixture::TearDown();
        testsupport::pumpPending();
    }

    // Boots the root and makes the loyalty state, as the first loyalty
    // template does.
    void startLoyalty(double width = 1024, double height = 768)
    {
        start(width, height);
        kol->setTolvo(std::make_shared<app::tolvo::Tolvo>("de", "deu"));
    }

    app::tolvo::Tolvo& tolvo() const { return *kol->tolvo(); }
    app::tolvo::TolvoToken& token() const { return *tolvo().token(); }

    // A device the service knows and has not released, stored as a login
    // leaves it.
    void storeDemoToken()
    {
        for (const auto& d : service->state().devices) {
            if (d.released) continue;
            token().deviceNumber = d.deviceKey;
            token().personalKey = d.personalKey;
            token().userId = d.userId;
            ASSERT_TRUE(token().store());
            return;
        }
        FAIL() << "the demo state has no device";
    }

    const std::string KEY = kol::build::CRYPT_KEY;
    QTemporaryDir tmp;
    testsupport::http::TestCertificateAuthority authority;
    testsupport::http::HttpServer server;
    std::unique_ptr<LoyaltyService> service;
    // Replies of any shape for the next requests, the service otherwise.
    testsupport::loyalty::ScriptedReplies scripted;
    std::unique_ptr<platform::net::HttpClient> client;
};

} // namespace loyaltyscreen
