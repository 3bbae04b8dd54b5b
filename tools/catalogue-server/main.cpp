// kol-catalogue-server: the local catalogue service of the tests as a
// program, over TLS on 127.0.0.1, for the demo and for trying the app's
// catalogue screens against known answers.
//
//   kol-catalogue-server --port 18481 --sample tests/data/model --ca-out ca.pem
//   kol-catalogue-server --port 0 --catalogue ./my-catalogue --app-offer --faults faults.json
//
// --sample writes the sample catalogue (built from the content fixtures)
// into a temporary folder; --catalogue serves a folder in the service's
// layout. The service's own authority is written to --ca-out, for the
// app's extra-authority build setting. --faults reads a JSON array of
// scripted faults. Prints "listening on <api url>", then one line per
// request; runs until it is stopped (SIGINT or SIGTERM).
#include "support/catalogue/CatalogueService.h"
#include "support/catalogue/SampleCatalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kol-catalogue-server");

    QCommandLineParser parser;
    parser.setApplicationDescription("Serves a catalogue over TLS on 127.0.0.1 as the catalogue API does.");
    parser.addHelpOption();
    QCommandLineOption portOption("port", "Port to listen on (0: a free one).", "port", "0");
    QCommandLineOption catalogueOption("catalogue", "Catalogue folder in the service's layout.", "folder");
    QCommandLineOption sampleOption("sample", "Serve the sample catalogue built from this content fixture folder.",
                                    "folder");
    QCommandLineOption caOption("ca-out", "Write the service's authority certificate (PEM) to this file.", "file");
    QCommandLineOption revisionOption("revision", "Revision to serve as current.", "name");
    QCommandLineOption appOfferOption("app-offer", "Offer the app update of the catalogue.");
    QCommandLineOption faultsOption("faults", "JSON file with an array of scripted faults.", "file");
    QCommandLineOption quietOption("quiet", "Do not print a line per request.");
    parser.addOptions({portOption, catalogueOption, sampleOption, caOption, revisionOption, appOfferOption,
                       faultsOption, quietOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "kol-catalogue-server: not a port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    if (parser.isSet(catalogueOption) == parser.isSet(sampleOption)) {
        std::fprintf(stderr, "kol-catalogue-server: give either --catalogue or --sample (see --help)\n");
        return 2;
    }

    QTemporaryDir sampleDir;
    std::string root = parser.value(catalogueOption).toStdString();
    std::unique_ptr<testsupport::catalogue::CatalogueService> service;
    try {
        if (parser.isSet(sampleOption)) {
            root = sampleDir.filePath("catalogue").toStdString();
            testsupport::catalogue::writeSampleCatalogue(root, parser.value(sampleOption).toStdString());
        }
        service = std::make_unique<testsupport::catalogue::CatalogueService>(root);
        if (parser.isSet(revisionOption)) service->setCurrentRevision(parser.value(revisionOption).toStdString());
        service->setAppOffer(parser.isSet(appOfferOption));
        if (parser.isSet(faultsOption)) {
            QFile file(parser.value(faultsOption));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "kol-catalogue-server: cannot read %s\n", qPrintable(file.fileName()));
                return 2;
            }
            auto script = platform::parseJson(file.readAll().toStdString());
            if (!script || !script->is_array()) {
                std::fprintf(stderr, "kol-catalogue-server: %s is not a JSON array\n", qPrintable(file.fileName()));
                return 2;
            }
            for (const auto& entry : *script) service->addFault(testsupport::catalogue::faultFromScript(entry));
        }
        service->listen(static_cast<quint16>(port));
        if (parser.isSet(caOption)) {
            QFile ca(parser.value(caOption));
            if (!ca.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                std::fprintf(stderr, "kol-catalogue-server: cannot write %s\n", qPrintable(ca.fileName()));
                return 2;
            }
            ca.write(QByteArray::fromStdString(service->authorityPem()));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kol-catalogue-server: %s\n", e.what());
        return 1;
    }

    service->server().setRecording(false);
    if (!parser.isSet(quietOption)) {
        service->server().setRequestObserver([](const testsupport::http::RecordedRequest& r, int status) {
            std::printf("%s %s -> %d\n", r.method.c_str(), r.path.c_str(), status);
            std::fflush(stdout);
        });
    }
    std::printf("listening on %s\n", service->apiUrl().c_str());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
