/*
 * Moves the installation record between its public fields and a JSON manifest. The constructor and
 * load() fill the fields, callers may change them, and store() writes them back once isValid() has
 * checked them together with the start file on disk. Both load() and a store() of an invalid
 * record clear the fields first, so values a caller has set are lost there.
 */
#include "model/build/BuildInstallation.h"

#include "model/build/BuildPackageFlag.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Value.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace model::build {

namespace fs = platform::file;
using platform::Value;

BuildInstallation::BuildInstallation(std::string file, std::string buildDirectory,
                                     application::core::Version appVersion)
    : _file(std::move(file)), _buildDirectory(std::move(buildDirectory)), _appVersion(appVersion)
{
    if (_file.empty()) throw std::invalid_argument("Parameter file cannot be null");
    if (fs::exists(_file)) load();
}

void BuildInstallation::_reset()
{
    market.reset();
    language.reset();
    packages.reset();
}

void BuildInstallation::load()
{
    // Clearing comes first, so each early return below leaves an empty record instead of values
    // from an earlier load.
    _reset();
    const auto text = fs::readText(_file);
    if (!text) return;
    const auto json = platform::parseJson(*text);
    if (!json || !json->is_object()) return;

    const Value& m = platform::member(*json, "market");
    if (m.is_string()) market = m.get<std::string>();
    const Value& l = platform::member(*json, "language");
    if (l.is_string()) language = l.get<std::string>();
    const Value& p = platform::member(*json, "packages");
    if (p.is_array()) {
        std::vector<std::string> list;
        list.reserve(p.size());
        // Hashes are texts; anything else the file holds is kept in its JSON
        // form, so the count of installed packages stays as recorded.
        for (const Value& e : p) list.push_back(e.is_string() ? e.get<std::string>() : platform::toJson(e));
        packages = std::move(list);
    }
    const Value& d = platform::member(*json, "store-date");
    if (d.is_number()) _storeDate = d.get<double>();
    const Value& v = platform::member(*json, "store-app-version");
    if (v.is_string()) _storeAppVersion = v.get<std::string>();
}

bool BuildInstallation::store()
{
    // A missing start file is enough to end here, even when all three fields are filled.
    if (!isValid()) {
        remove();
        return false;
    }
    // Whole seconds since the epoch, halves upward.
    const double ms = platform::Scheduler::current().wallClock();
    // For example, 1499 ms gives floor(1.999) = 1 and 1500 ms gives floor(2.0) = 2.
    const auto seconds = static_cast<std::int64_t>(std::floor(ms / 1000.0 + 0.5));

    Value json = Value::object();
    // The three dereferences rely on the isValid() check above. Date and version go to the file
    // only; _storeDate and _storeAppVersion keep what load() read.
    json["market"] = *market;
    json["language"] = *language;
    json["packages"] = *packages;
    json["store-date"] = seconds;
    json["store-app-version"] = _appVersion.getVersionCode();
    return fs::replaceFile(_file, platform::toJson(json)).ok();
}

bool BuildInstallation::remove()
{
    _reset();
    if (!fs::exists(_file)) return true;
    return fs::deleteFile(_file).ok();
}

bool BuildInstallation::isValid() const
{
    // The file test stands last, so an incomplete record is rejected without touching the disk.
    return market && language && packages && !packages->empty() && getStartupFile();
}

Text BuildInstallation::getStartupFile() const
{
    std::string path = fs::resolve(_buildDirectory, STARTUP_FILE);
    if (!fs::exists(path)) return std::nullopt;
    return path;
}

bool BuildInstallation::hasPackage(std::string_view hash) const
{
    return packages && std::find(packages->begin(), packages->end(), hash) != packages->end();
}

bool BuildInstallation::hasPackage(const std::vector<std::string>& hashes) const
{
    // An empty list of hashes gives false.
    return std::any_of(hashes.begin(), hashes.end(), [&](const std::string& h) { return hasPackage(h); });
}

bool BuildInstallation::hasPackageByModel(const BuildPackageFlag* flag) const
{
    // This picks the list overload, so one installed hash is enough: for a variant with hashes a
    // and b, of which only b is installed, the answer is true.
    return flag && flag->hash() && hasPackage(*flag->hash());
}

} // namespace model::build
