// kol-demo-loyalty: the demo loyalty API over TLS on 127.0.0.1.
//
//   kol-demo-loyalty [--port 18480] [--state FILE] [--faults FILE] [--tls-dir DIR]
//   kol-demo-loyalty --reset [--state FILE]
//
// The configured key is the build's effective key, compiled in from the build
// folder's generated settings; it is never taken from the command line and
// never printed. The state lives in the build folder unless --state names
// another file; --reset starts it again from demo/loyalty/initial-state.json.
// --faults names a JSON list of scripted faults, played in order. A
// certificate authority is made at start; its certificate (never its key) is
// written to DIR/loyalty-authority.pem for clients to trust.
//
// Prints "listening on <url>" once it accepts connections, then one line per
// request; runs until it is stopped (SIGINT or SIGTERM).
#include "kol/BuildSettings.h"
#include "platform/core/Value.h"
#include "platform/file/FileSystem.h"
#include "support/http/HttpServer.h"
#include "support/http/TestCertificates.h"
#include "support/loyalty/LoyaltyService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <memory>

using testsupport::loyalty::LoyaltyFault;
using testsupport::loyalty::LoyaltyService;

namespace {

int fail(const std::string& message, int status = 1)
{
    std::fprintf(stderr, "kol-demo-loyalty: %s\n", message.c_str());
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kol-demo-loyalty");

    QCommandLineParser parser;
    parser.setApplicationDescription("Serves the demo loyalty API over TLS on 127.0.0.1.");
    parser.addHelpOption();
    QCommandLineOption portOption("port", "Port to listen on (0: a free one).", "port",
                                  QString::number(kol::build::DEMO_PORT));
    QCommandLineOption stateOption("state", "The state file.", "file", KOL_DEMO_STATE_FILE);
    QCommandLineOption resetOption("reset", "Start the state again from the initial state, and quit.");
    QCommandLineOption faultsOption("faults", "JSON list of faults to play, in order.", "file");
    QCommandLineOption tlsDirOption("tls-dir", "Folder for the authority's certificate.", "folder", KOL_DEMO_BUILD_DIR);
    parser.addOptions({portOption, stateOption, resetOption, faultsOption, tlsDirOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) return fail("not a port: " + parser.value(portOption).toStdString(), 2);

    const std::string statePath = parser.value(stateOption).toStdString();
    if (!QDir().mkpath(QFileInfo(QString::fromStdString(statePath)).absolutePath()))
        return fail("cannot make the folder of " + statePath);

    // A reset needs no readable state: the file is made again from the initial one.
    if (parser.isSet(resetOption) && platform::file::exists(statePath) && !platform::file::deleteFile(statePath).ok())
        return fail("cannot remove " + statePath);

    std::unique_ptr<LoyaltyService> service;
    try {
        service = std::make_unique<LoyaltyService>(
            LoyaltyService::Options{kol::build::CRYPT_KEY, statePath, KOL_DEMO_INITIAL_STATE, {}, {}});
        if (parser.isSet(resetOption)) {
            std::printf("loyalty state reset: %s\n", statePath.c_str());
            return 0;
        }
        if (parser.isSet(faultsOption)) {
            auto text = platform::file::readBytes(parser.value(faultsOption).toStdString());
            if (!text) return fail("cannot read " + parser.value(faultsOption).toStdString());
            auto list = platform::parseJson(text.value());
            if (!list || !list->is_array()) return fail("the faults file holds no JSON list", 2);
            for (const platform::Value& f : *list) service->scriptFault(LoyaltyFault::fromJson(f));
        }
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    testsupport::http::TestCertificateAuthority authority("Demo Loyalty CA");
    testsupport::http::HttpServer server;
    server.setRecording(false);
    try {
        server.listenTls(authority.issue(), static_cast<quint16>(port));
    } catch (const std::exception&) {
        return fail("port " + std::to_string(port) + " on 127.0.0.1 is taken or cannot be had");
    }
    // Written once the port is ours, so a second start does not replace the
    // certificate that the running one's clients trust.
    const std::string tlsDir = parser.value(tlsDirOption).toStdString();
    const std::string authorityPath = tlsDir + "/loyalty-authority.pem";
    if (!QDir().mkpath(QString::fromStdString(tlsDir))
        || !platform::file::replaceFile(authorityPath, authority.certificatePem()).ok())
        return fail("cannot write " + authorityPath);
    // Absolute promotion addresses need the port the server got.
    service->setPublicBaseUrl(server.baseUrl());
    service->mount(server);

    server.setRequestObserver([](const testsupport::http::RecordedRequest& r, int status) {
        std::printf("%s %s -> %d\n", r.method.c_str(), r.target.c_str(), status);
        std::fflush(stdout);
    });
    std::printf("listening on %s%s (authority: %s)\n", server.baseUrl().c_str(), LoyaltyService::PATH,
                authorityPath.c_str());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
