/*
 * Builds the two-revision catalogue, serves it from a separate thread and resets an installation
 * to revision 1. The catalogue has to be written before a service starts on its root, since the
 * service's hashes are read during construction. installRevisionOne puts the first of those hashes
 * into its manifest, so it needs a constructed service. The folder object must outlive both, as
 * its temporary tree is removed with it.
 */
#include "bench/harness/LargeCatalogue.h"

#include "platform/file/FileSystem.h"
#include "support/catalogue/CatalogueBuilder.h"
#include "support/catalogue/CatalogueService.h"

#include <QMetaObject>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>

namespace benchharness {

namespace {

namespace stdfs = std::filesystem;

std::string fileName(int folder, int file)
{
    return "application/content/f" + std::to_string(folder) + "/item-" + std::to_string(file) + ".xml";
}

// The padding is 300 to 1199 bytes and ignores the revision: folder 2, file 3 gets 300 + (14 + 39)
// = 353. Revisions 1 and 2 of a file thus have equal length and differ only in the revision digit.
std::string body(int folder, int file, int revision)
{
    std::string s = "<item folder=\"" + std::to_string(folder) + "\" file=\"" + std::to_string(file) + "\" revision=\""
        + std::to_string(revision) + "\">";
    s.append(static_cast<std::size_t>(300 + (folder * 7 + file * 13) % 900), 'x');
    return s + "</item>\n";
}

} // namespace

// Revision 1: every file; revision 2: every 4th file changed, every 20th
// file (not a changed one) gone.
void writeLargeCatalogue(const std::string& root)
{
    using testsupport::catalogue::CatalogueBuilder;
    CatalogueBuilder b(root);
    b.addLanguage("deu", "Deutsch");
    b.addMarket("de", "Deutschland", {"deu"}, {});
    b.setDefaultMarket("de");
    for (const char* revision : {"1", "2"}) {
        b.addPackage(revision, "de", "deu",
                     CatalogueBuilder::PackageSpec{"base-installation", "Basis", "anchored", {}, false,
                                                   {CatalogueBuilder::VariantSpec{"standard", "Standard", true, {}}}});
        b.addFile(revision, "de", "deu", "base-installation", "standard", "application/data/resources.xml",
                  "<application file=\"resources\"/>\n");
    }
    int changed = 0, deleted = 0;
    for (int folder = 0; folder < FOLDERS; ++folder) {
        for (int file = 0; file < FILES_PER_FOLDER; ++file) {
            const int n = folder * FILES_PER_FOLDER + file;
            b.addFile("1", "de", "deu", "base-installation", "standard", fileName(folder, file), body(folder, file, 1));
            // Over 20,000 files the first test hits 5,000 times and the second 1,000 times, so
            // both caps are just reached. In folder 0, files 0, 4 and 8 change and file 1 goes; n
            // % 20 == 1 implies n % 4 == 1, so no file meets both tests.
            if (n % 4 == 0 && changed < CHANGED) {
                ++changed;
                b.addFile("2", "de", "deu", "base-installation", "standard", fileName(folder, file), body(folder, file, 2));
            } else if (n % 20 == 1 && deleted < DELETED) {
                ++deleted;
            } else {
                b.addFile("2", "de", "deu", "base-installation", "standard", fileName(folder, file), body(folder, file, 1));
            }
        }
    }
    b.setCurrent("2");
    b.write();
}

LargeCatalogueFolder::LargeCatalogueFolder(const char* program, const char* folderPrefix)
    : _tmp([folderPrefix] {
          const char* benchDir = std::getenv("KOL_BENCH_DIR");
          return benchDir && *benchDir ? QString(benchDir) + "/" + folderPrefix + "-XXXXXX" : QString();
      }())
{
    if (!_tmp.isValid()) {
        std::fprintf(stderr, "%s: no temporary folder\n", program);
        return;
    }
    _root = _tmp.filePath("catalogue").toStdString();
    std::printf("writing the catalogue (%d files in %d folders, two revisions) ...\n", FOLDERS * FILES_PER_FOLDER,
                FOLDERS);
    std::fflush(stdout);
    writeLargeCatalogue(_root);
    _valid = true;
}

int roundsArgument(int argc, char** argv, int fallback)
{
    int rounds = fallback;
    for (int i = 1; i < argc; ++i) {
        // The last match wins. atoi gives 0 for text that is no number, so "--rounds=abc" means 1
        // round, not the fallback.
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
    }
    return rounds;
}

CatalogueServiceThread::CatalogueServiceThread(std::string root)
{
    std::promise<void> ready;
    auto started = ready.get_future();
    _thread = std::thread([this, root, &ready] {
        // Created on this thread so that its events are handled here, and before the service so
        // that it outlives it.
        QEventLoop loop;
        _loop = &loop;
        testsupport::catalogue::CatalogueService service(root);
        service.server().setRecording(false);
        service.listen();
        apiUrl = service.apiUrl();
        authorityPem = service.authorityPem();
        hashes = {service.source().hashesOf("1", "de", "deu").at(0), service.source().hashesOf("2", "de", "deu").at(0)};
        // The public fields are filled by now, and the constructor waits for this, so its caller
        // can read them without a lock.
        ready.set_value();
        loop.exec();
        _loop = nullptr;
    });
    started.wait();
}

CatalogueServiceThread::~CatalogueServiceThread()
{
    // Queued, the quit takes effect only once exec is running; a direct call just before exec
    // would be lost and the join would never return.
    QMetaObject::invokeMethod(_loop, [loop = _loop] { loop->quit(); }, Qt::QueuedConnection);
    _thread.join();
}

bool installRevisionOne(const CatalogueServiceThread& service, const std::string& catalogueRoot,
                        const std::string& base)
{
    const std::string build = base + "/build";
    // An earlier round's files must go first: the copy below has no overwrite option and would
    // throw on a file already present.
    stdfs::remove_all(build);
    stdfs::remove_all(base + "/temp");
    stdfs::create_directories(build);
    const std::string variant = catalogueRoot + "/revisions/1/de-deu/files/base-installation/standard";
    stdfs::copy(variant, build, stdfs::copy_options::recursive);
    const std::string manifest = "{\"market\":\"de\",\"language\":\"deu\",\"packages\":[\"" + service.hashes[0] + "\"]}";
    return platform::file::writeText(base + "/build-manifest.json", manifest).ok();
}

} // namespace benchharness
