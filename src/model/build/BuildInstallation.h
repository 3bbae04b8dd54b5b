#pragma once

#include "application/core/Version.h"
#include "model/build/BuildTypes.h"

#include <string>
#include <vector>

namespace model::build {

class BuildPackageFlag;

// The installed catalogue as recorded in its manifest "build-manifest.json":
// market, language and the content hashes of the installed packages. It is
// the only code that reads, writes or deletes the manifest.
//
// The catalogue counts as usable ("valid") only while the record is complete
// and the catalogue's start file exists; the file is tested anew at every
// call, so the answer follows the files on disk without a reload.
//
// The manifest is replaced atomically: an interrupted or failed store leaves
// the previous manifest whole, so a crash while a catalogue is being updated
// never makes the next start take an installed catalogue for a broken one.
class BuildInstallation final {
public:
    static constexpr const char* FILE_NAME = "build-manifest.json";
    // Below the catalogue directory.
    static constexpr const char* STARTUP_FILE = "application/data/resources.xml";

    // `file`: the manifest's path; `buildDirectory`: the catalogue directory
    // that holds the start file; `appVersion`: written with every store.
    // Throws std::invalid_argument "Parameter file cannot be null" for an
    // empty path. Loads the manifest at once when it exists.
    BuildInstallation(std::string file, std::string buildDirectory, application::core::Version appVersion);

    Text market;
    Text language;
    std::optional<std::vector<std::string>> packages;

    // Reads the manifest afresh. Anything unreadable (missing file, broken
    // JSON, no object) leaves the record without a catalogue; a member of the
    // wrong type leaves its field empty. Never changes the file.
    void load();
    // Writes the record when it is valid and answers whether that worked;
    // on an invalid record removes the manifest and answers false.
    bool store();
    // Clears the record and deletes the manifest; false only when the
    // deletion failed (the record is cleared all the same).
    bool remove();
    bool isValid() const;
    // The start file's path when it exists, else none.
    Text getStartupFile() const;
    // Whether an installed hash equals the hash, or any of the hashes.
    bool hasPackage(std::string_view hash) const;
    bool hasPackage(const std::vector<std::string>& hashes) const;
    // hasPackage over the variant's hashes; false without a variant.
    bool hasPackageByModel(const BuildPackageFlag* flag) const;

    const std::string& file() const { return _file; }
    const std::string& buildDirectory() const { return _buildDirectory; }

protected:
    void _reset();

    // As read from the manifest: "store-date" (Unix seconds) and the version
    // of the app that wrote it; for the record only.
    double _storeDate = NaN;
    Text _storeAppVersion;
    std::string _file;

private:
    std::string _buildDirectory;
    application::core::Version _appVersion;
};

} // namespace model::build
