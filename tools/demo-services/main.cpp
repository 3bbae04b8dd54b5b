// kol-demo-services: the demo's catalogue service, technical documents and
// loyalty service on one TLS server on 127.0.0.1, each at its path:
//
//   /kolvane/api/ (and the files, flags and icons)   the catalogue
//   /lib/1/tpi/<profile id>.pdf                      the technical documents
//   /tolvo/api/                                       the loyalty programme
//
//   kol-demo-services [--port 18480] [--serve catalogue,tpi,loyalty] [--revision 2]
//                     [--catalogue DIR] [--tpi DIR] [--state FILE] [--faults FILE]
//   kol-demo-services --reset-loyalty [--state FILE]
//   kol-demo-services --authority-only [--authority-dir DIR]
//
// Everything it serves lies in the built demo folder. The certificate
// authority is kept there too (demo-authority.pem, its key beside it, never
// printed) and made again when it expires within a day; --authority-only does
// that and quits. The loyalty key is the build's effective key, compiled in
// from the build folder's generated settings, never taken from the command
// line and never printed. --faults names a JSON list of scripted loyalty
// faults, played in order.
//
// Prints "listening on <url>" once it accepts connections, then one line per
// request; runs until it is stopped (SIGINT or SIGTERM). A port that is taken
// stops it at once with a message that says so (exit status 3).
#include "kol/BuildSettings.h"
#include "platform/core/Value.h"
#include "platform/file/FileSystem.h"
#include "services/catalogue/CatalogueService.h"
#include "services/http/HttpServer.h"
#include "services/http/KeptAuthority.h"
#include "services/loyalty/LoyaltyService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>
#include <set>
#include <string>

using services::catalogue::CatalogueService;
using services::http::HttpServer;
using services::http::KeptAuthority;
using services::loyalty::LoyaltyFault;
using services::loyalty::LoyaltyService;

namespace {

constexpr const char* TPI_PATH = "/lib/1/tpi/";
constexpr int PORT_TAKEN = 3;

int fail(const std::string& message, int status = 1)
{
    std::fprintf(stderr, "kol-demo-services: %s\n", message.c_str());
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kol-demo-services");

    const QString demoDir = KOL_DEMO_DIR;
    QCommandLineParser parser;
    parser.setApplicationDescription("Serves the demo catalogue, documents and loyalty programme over TLS on 127.0.0.1.");
    parser.addHelpOption();
    QCommandLineOption portOption("port", "Port to listen on (0: a free one).", "port",
                                  QString::number(kol::build::DEMO_PORT));
    QCommandLineOption serveOption("serve", "The services to run, comma-separated.", "list", "catalogue,tpi,loyalty");
    QCommandLineOption catalogueOption("catalogue", "The built catalogue folder.", "folder", demoDir + "/catalogue");
    QCommandLineOption revisionOption("revision", "The catalogue revision served as current.", "name");
    QCommandLineOption tpiOption("tpi", "The folder of the technical documents.", "folder", demoDir + "/tpi");
    QCommandLineOption stateOption("state", "The loyalty state file.", "file", demoDir + "/loyalty-state.json");
    QCommandLineOption resetOption("reset-loyalty", "Start the loyalty state again from the initial one, and quit.");
    QCommandLineOption faultsOption("faults", "JSON list of loyalty faults to play, in order.", "file");
    QCommandLineOption authorityOnlyOption("authority-only", "Make or renew the kept authority, and quit.");
    QCommandLineOption authorityDirOption("authority-dir", "Where the authority is kept.", "folder", demoDir);
    QCommandLineOption quietOption("quiet", "Do not print a line per request.");
    parser.addOptions({portOption, serveOption, catalogueOption, revisionOption, tpiOption, stateOption, resetOption,
                       faultsOption, authorityOnlyOption, authorityDirOption, quietOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) return fail("not a port: " + parser.value(portOption).toStdString(), 2);
    std::set<std::string> serve;
    for (const QString& name : parser.value(serveOption).split(',', Qt::SkipEmptyParts)) {
        if (name != "catalogue" && name != "tpi" && name != "loyalty")
            return fail("no such service: " + name.toStdString() + " (catalogue, tpi, loyalty)", 2);
        serve.insert(name.toStdString());
    }
    const std::string statePath = parser.value(stateOption).toStdString();

    if (parser.isSet(resetOption)) {
        // A reset needs no readable state: the file is made again from the initial one.
        if (platform::file::exists(statePath) && !platform::file::deleteFile(statePath).ok())
            return fail("cannot remove " + statePath);
        try {
            LoyaltyService({kol::build::CRYPT_KEY, statePath, KOL_DEMO_INITIAL_STATE, {}, {}});
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        std::printf("loyalty state reset: %s\n", statePath.c_str());
        return 0;
    }

    std::unique_ptr<KeptAuthority> authority;
    try {
        authority = std::make_unique<KeptAuthority>(KeptAuthority::open(parser.value(authorityDirOption).toStdString(), "Kolvane Demo CA"));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (parser.isSet(authorityOnlyOption)) {
        std::printf("authority: %s%s\n", authority->certificatePath().c_str(), authority->made() ? " (new)" : "");
        return 0;
    }
    if (serve.empty()) return fail("nothing to serve", 2);

    HttpServer server;
    server.setRecording(false);
    std::unique_ptr<CatalogueService> catalogue;
    std::unique_ptr<LoyaltyService> loyalty;
    try {
        if (serve.count("catalogue")) {
            catalogue = std::make_unique<CatalogueService>(parser.value(catalogueOption).toStdString(), server);
            if (parser.isSet(revisionOption)) catalogue->setCurrentRevision(parser.value(revisionOption).toStdString());
        }
        if (serve.count("tpi")) {
            const std::string tpi = parser.value(tpiOption).toStdString();
            if (!platform::file::isDirectory(tpi)) return fail("no documents folder " + tpi + " (build the demo)");
            server.serveDirectory(TPI_PATH, tpi);
        }
        if (serve.count("loyalty")) {
            if (!platform::file::makeDirectories(demoDir.toStdString()).ok())
                return fail("cannot make the folder " + demoDir.toStdString());
            loyalty = std::make_unique<LoyaltyService>(
                LoyaltyService::Options{kol::build::CRYPT_KEY, statePath, KOL_DEMO_INITIAL_STATE, {}, {}});
            if (parser.isSet(faultsOption)) {
                auto text = platform::file::readBytes(parser.value(faultsOption).toStdString());
                if (!text) return fail("cannot read " + parser.value(faultsOption).toStdString());
                auto list = platform::parseJson(text.value());
                if (!list || !list->is_array()) return fail("the faults file holds no JSON list", 2);
                for (const platform::Value& f : *list) loyalty->scriptFault(LoyaltyFault::fromJson(f));
            }
            loyalty->mount(server);
        }
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    try {
        server.listenTls(authority->authority().issue(), static_cast<quint16>(port));
    } catch (const std::exception&) {
        return fail("port " + std::to_string(port) + " on 127.0.0.1 is taken (is the demo already running?)",
                    PORT_TAKEN);
    }
    // Absolute promotion addresses need the port the server got.
    if (loyalty) loyalty->setPublicBaseUrl(server.baseUrl());

    if (!parser.isSet(quietOption)) {
        server.setRequestObserver([](const services::http::RecordedRequest& r, int status) {
            std::printf("%s %s -> %d\n", r.method.c_str(), r.path.c_str(), status);
            std::fflush(stdout);
        });
    }
    std::string paths;
    if (catalogue) paths += std::string(" catalogue ") + CatalogueService::API_PATH;
    if (serve.count("tpi")) paths += std::string(" documents ") + TPI_PATH;
    if (loyalty) paths += std::string(" loyalty ") + LoyaltyService::PATH;
    std::printf("listening on %s (%s ) authority %s\n", server.baseUrl().c_str(), paths.c_str() + 1,
                authority->certificatePath().c_str());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
