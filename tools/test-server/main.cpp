// kol-test-server: serves a folder and/or scripted routes over HTTP on
// 127.0.0.1, on the loopback server the tests use.
//
//   kol-test-server --port 18480 --root ./site --prefix /files/
//   kol-test-server --port 0 --routes routes.json
//
// Prints "listening on <url>" once it accepts connections, then one line per
// request; runs until it is stopped (SIGINT or SIGTERM).
#include "platform/core/Value.h"
#include "support/http/HttpServer.h"
#include "support/http/RouteScript.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kol-test-server");

    QCommandLineParser parser;
    parser.setApplicationDescription("Serves a folder or scripted routes over HTTP on 127.0.0.1.");
    parser.addHelpOption();
    QCommandLineOption portOption("port", "Port to listen on (0: a free one).", "port", "0");
    QCommandLineOption rootOption("root", "Folder to serve for GET requests.", "folder");
    QCommandLineOption prefixOption("prefix", "URL path under which the folder is served.", "path", "/");
    QCommandLineOption routesOption("routes", "JSON file of scripted routes.", "file");
    QCommandLineOption quietOption("quiet", "Do not print a line per request.");
    parser.addOptions({portOption, rootOption, prefixOption, routesOption, quietOption});
    // Handles --help and malformed options by printing a message and ending the process, so the
    // code below sees a parsed command line.
    parser.process(app);

    bool portOk = false;
    // toUInt clears portOk for empty, negative or non-numeric text. 65536 still parses as a uint,
    // so the range test has to reject it, or the cast to quint16 in listen() would turn it into 0.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "kol-test-server: not a port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    if (!parser.isSet(rootOption) && !parser.isSet(routesOption)) {
        std::fprintf(stderr, "kol-test-server: give --root, --routes or both (see --help)\n");
        return 2;
    }

    testsupport::http::HttpServer server;
    server.setRecording(false);
    try {
        if (parser.isSet(rootOption)) {
            // Brings the prefix into the form "/name/", so "files" becomes "/files/". The default
            // "/" already starts and ends with a slash and stays as it is.
            QString prefix = parser.value(prefixOption);
            if (!prefix.startsWith('/')) prefix.prepend('/');
            if (!prefix.endsWith('/')) prefix.append('/');
            server.serveDirectory(prefix.toStdString(), parser.value(rootOption).toStdString());
        }
        if (parser.isSet(routesOption)) {
            QFile file(parser.value(routesOption));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "kol-test-server: cannot read %s\n", qPrintable(file.fileName()));
                return 2;
            }
            auto script = platform::parseJson(file.readAll().toStdString());
            if (!script) {
                std::fprintf(stderr, "kol-test-server: %s is not valid JSON\n", qPrintable(file.fileName()));
                return 2;
            }
            // Passes the absolute folder of the routes file along with the script, so that folder
            // does not depend on the working directory.
            testsupport::http::applyRouteScript(server, *script, QFileInfo(file).absolutePath().toStdString());
        }
        // Exit codes differ by cause: the explicit checks above return 2, while an exception from
        // the setup or from listen() returns 1.
        server.listen(static_cast<quint16>(port));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kol-test-server: %s\n", e.what());
        return 1;
    }

    if (!parser.isSet(quietOption)) {
        server.setRequestObserver([](const testsupport::http::RecordedRequest& r, int status) {
            std::printf("%s %s -> %d\n", r.method.c_str(), r.target.c_str(), status);
            // stdout is block-buffered when it goes to a pipe or file; without the flush a process
            // reading the output would see request lines late.
            std::fflush(stdout);
        });
    }
    // With port 0 the real port is known only after listen(), so the URL comes from the server and
    // not from the option. The flush lets a waiting parent process read it at once.
    std::printf("listening on %s\n", server.baseUrl().c_str());
    std::fflush(stdout);

    return QCoreApplication::exec();
}
