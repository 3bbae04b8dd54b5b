#pragma once

// The installer benchmarks' catalogue: 20,000 files in 2,000 folders at
// revision 1; revision 2 (the current one) changes 5,000 of them and
// deletes 1,000. It is served by the local catalogue service on a thread of
// its own over TLS on 127.0.0.1, so that the service's work does not count
// as the app's.

#include <QEventLoop>
#include <QTemporaryDir>

#include <string>
#include <thread>
#include <vector>

namespace benchharness {

constexpr int FOLDERS = 2000;
constexpr int FILES_PER_FOLDER = 10;
constexpr int CHANGED = 5000;
constexpr int DELETED = 1000;

// Writes both revisions below `root`, market "de", language "deu", one
// package "base-installation" of one variant.
void writeLargeCatalogue(const std::string& root);

// A temporary folder (below $KOL_BENCH_DIR when that is set) with the
// catalogue written into its "catalogue" folder, announced on stdout; a
// message on stderr, naming the program, when there is no folder.
class LargeCatalogueFolder {
public:
    LargeCatalogueFolder(const char* program, const char* folderPrefix);
    bool isValid() const { return _valid; }
    const std::string& root() const { return _root; }

private:
    QTemporaryDir _tmp;
    std::string _root;
    bool _valid = false;
};

// The value of a "--rounds=N" argument (at least 1), else `fallback`.
int roundsArgument(int argc, char** argv, int fallback);

// The catalogue service over the folder `root`, on a thread of its own,
// listening once constructed; it stops with the object.
class CatalogueServiceThread {
public:
    explicit CatalogueServiceThread(std::string root);
    ~CatalogueServiceThread();
    CatalogueServiceThread(const CatalogueServiceThread&) = delete;
    CatalogueServiceThread& operator=(const CatalogueServiceThread&) = delete;

    std::string apiUrl;
    std::string authorityPem;
    // The variant's package hash at revision 1 and at revision 2.
    std::vector<std::string> hashes;

private:
    std::thread _thread;
    QEventLoop* _loop = nullptr;
};

// Revision 1 in the app object's base folder `base`, as an installation
// leaves it (the "build" folder and the manifest), with "temp" emptied;
// false when the manifest could not be written.
bool installRevisionOne(const CatalogueServiceThread& service, const std::string& catalogueRoot,
                        const std::string& base);

} // namespace benchharness
