// kol-demo-catalogue: builds the demo catalogue from the fixtures under demo/.
//
//   kol-demo-catalogue [--source DIR] --out DIR [--ffmpeg PROGRAM]
//
// Writes DIR/catalogue (every market, language and revision in the local
// catalogue service's layout: content XML, pictures, documents, videos and
// the product and FAQ databases) and DIR/tpi (one technical document per
// profile id). The same fixtures give the same bytes.
#include "demo-catalogue/DemoCatalogue.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    democatalogue::DemoCatalogueOptions options;
    options.sourceDir = KOL_DEMO_SOURCE_DIR;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--source") options.sourceDir = argv[i + 1];
        else if (arg == "--out") options.outputDir = argv[i + 1];
        else if (arg == "--ffmpeg") options.ffmpeg = argv[i + 1];
        else {
            std::fprintf(stderr, "kol-demo-catalogue: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (argc % 2 == 0 || options.outputDir.empty()) {
        std::fprintf(stderr, "usage: kol-demo-catalogue [--source DIR] --out DIR [--ffmpeg PROGRAM]\n");
        return 2;
    }
    try {
        democatalogue::writeDemoCatalogue(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kol-demo-catalogue: %s\n", e.what());
        return 1;
    }
    std::printf("demo catalogue written to %s\n", options.outputDir.c_str());
    return 0;
}
