/*
 * Builds a catalogue folder partly at once and partly at the end. Flags, icons and package files
 * reach the disk as they are added, while markets, offers and packages stay in memory until
 * write() turns them into catalogue.json and one offer.json per offer. Revision and offer key
 * index `_offers` and also name the directories, which keeps the descriptions beside their files.
 * Adding a file declares nothing: its package and variant appear in offer.json only through
 * addPackage(), and later declarations need another write().
 */
#include "services/catalogue/CatalogueBuilder.h"

#include "services/catalogue/CatalogueSource.h"

#include <QCryptographicHash>
#include <QFile>

#include <filesystem>
#include <stdexcept>

namespace services::catalogue {

namespace stdfs = std::filesystem;
using platform::Value;

namespace {

// Creates the missing parent directories, so callers can name a path in a folder that does not
// exist yet. Earlier content is replaced, and a file that cannot be opened throws.
void writeBytes(const stdfs::path& file, const std::string& bytes)
{
    stdfs::create_directories(file.parent_path());
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("Catalogue: cannot write " + file.string());
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Shared by addPackage(), which stores the picture, and write(), which names it in offer.json, so
// the two agree.
std::string iconName(const std::string& package)
{
    return package + ".png";
}

} // namespace

CatalogueBuilder::CatalogueBuilder(std::string root) : _root(std::move(root))
{
    stdfs::create_directories(stdfs::path(_root));
}

// Appends without looking for the code, so declaring a market twice lists it twice, unlike
// addPackage(). The "flag" member exists only when there are picture bytes.
void CatalogueBuilder::addMarket(const std::string& code, const std::string& name, std::vector<std::string> languages,
                                 const std::string& flag, bool preview)
{
    Value market = {{"market", code}, {"name", name}, {"languages", languages}, {"preview", preview}};
    if (!flag.empty()) {
        market["flag"] = code + ".png";
        writeBytes(stdfs::path(_root) / "flags" / stdfs::path(code + ".png"), flag);
    }
    _markets.push_back(std::move(market));
}

// write() puts the same path together from the keys of `_offers`; a change to the layout has to be
// made in both places.
std::string CatalogueBuilder::offerDirectory(const std::string& revision, const std::string& market,
                                             const std::string& language) const
{
    return (stdfs::path(_root) / "revisions" / stdfs::path(revision) / stdfs::path(offerKey(market, language)))
        .string();
}

std::string CatalogueBuilder::variantDirectory(const std::string& revision, const std::string& market,
                                               const std::string& language, const std::string& package,
                                               const std::string& variant) const
{
    return (stdfs::path(offerDirectory(revision, market, language)) / "files" / stdfs::path(package)
            / stdfs::path(variant))
        .string();
}

void CatalogueBuilder::setOfferTexts(const std::string& revision, const std::string& market,
                                     const std::string& language, Value translations)
{
    // The lookup creates a missing offer, so texts alone are enough for write() to produce an
    // offer.json, with an empty package list.
    _offers[revision][offerKey(market, language)].translations = std::move(translations);
}

void CatalogueBuilder::addPackage(const std::string& revision, const std::string& market, const std::string& language,
                                  PackageSpec package)
{
    // The icon is written before `package` is moved from below. A later declaration without an
    // icon leaves the old picture on disk, but offer.json no longer names it.
    if (!package.icon.empty()) {
        writeBytes(stdfs::path(offerDirectory(revision, market, language)) / "icons" / stdfs::path(iconName(package.code)),
                   package.icon);
    }
    auto& packages = _offers[revision][offerKey(market, language)].packages;
    for (auto& p : packages) {
        if (p.code == package.code) {
            // Replacing in place keeps the position of the first declaration: declaring A, B, then
            // A again still lists A before B.
            p = std::move(package);
            return;
        }
    }
    packages.push_back(std::move(package));
}

void CatalogueBuilder::addFile(const std::string& revision, const std::string& market, const std::string& language,
                               const std::string& package, const std::string& variant, const std::string& path,
                               const std::string& bytes)
{
    const stdfs::path file = stdfs::path(variantDirectory(revision, market, language, package, variant)) / stdfs::path(path);
    if (!_shareIdentical) return writeBytes(file, bytes);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha1);
    // emplace() keeps the first path recorded for a digest. `fresh` is true for bytes not seen
    // before, which are written in full; otherwise `earlier` names the file to link to.
    auto [earlier, fresh] = _written.emplace(digest.toStdString(), file.string());
    if (fresh) return writeBytes(file, bytes);
    stdfs::create_directories(file.parent_path());
    std::error_code failed;
    // A hard link cannot be made over an existing name, so the old one goes first. An error here
    // is not lost: the name would still be there and the link below would fail and throw.
    stdfs::remove(file, failed);
    stdfs::create_hard_link(earlier->second, file, failed);
    if (failed) throw std::runtime_error("Catalogue: cannot link " + file.string() + ": " + failed.message());
}

void CatalogueBuilder::copyTree(const std::string& revision, const std::string& market, const std::string& language,
                                const std::string& package, const std::string& variant, const std::string& folder,
                                const std::string& prefix)
{
    // Files copied this way are not recorded in `_written`, so a later addFile() with the same
    // bytes does not link to them.
    const stdfs::path target = stdfs::path(variantDirectory(revision, market, language, package, variant))
        / stdfs::path(prefix);
    stdfs::create_directories(target);
    stdfs::copy(stdfs::path(folder), target,
                stdfs::copy_options::recursive | stdfs::copy_options::overwrite_existing);
}

void CatalogueBuilder::copyRevision(const std::string& from, const std::string& to)
{
    const stdfs::path source = stdfs::path(_root) / "revisions" / stdfs::path(from);
    const stdfs::path target = stdfs::path(_root) / "revisions" / stdfs::path(to);
    // A revision that has only been declared may have no folder yet, and copying a missing source
    // would throw; its offers are still copied below.
    if (stdfs::exists(source)) {
        stdfs::create_directories(target);
        stdfs::copy(source, target, stdfs::copy_options::recursive | stdfs::copy_options::overwrite_existing);
    }
    // The offers of `to` are replaced as a whole, whereas files already in its folder stay unless
    // the copy overwrites them. An unknown `from` gives an empty set of offers.
    _offers[to] = _offers[from];
}

void CatalogueBuilder::removeFile(const std::string& revision, const std::string& market, const std::string& language,
                                  const std::string& package, const std::string& variant, const std::string& path)
{
    // Takes a folder with all its content as well as a single file, and a path that does not exist
    // is no error. Other hard links to the same bytes keep them.
    stdfs::remove_all(stdfs::path(variantDirectory(revision, market, language, package, variant)) / stdfs::path(path));
}

void CatalogueBuilder::write() const
{
    Value catalogue = {{"default-market", _defaultMarket}, {"current", _current}, {"languages", _languages},
                       {"markets", _markets}, {"translations", _translations}};
    // The optional members are left out rather than written empty or null when nothing was set.
    if (!_preview.empty()) catalogue["preview"] = _preview;
    if (!_appUpdate.is_null()) catalogue["app-update"] = _appUpdate;
    writeBytes(stdfs::path(_root) / "catalogue.json", platform::toJson(catalogue, 2));

    for (const auto& [revision, offers] : _offers) {
        for (const auto& [key, offer] : offers) {
            // Starting from an array makes an offer without packages write [] instead of null.
            Value packages = Value::array();
            for (const auto& p : offer.packages) {
                Value variants = Value::array();
                for (const auto& v : p.variants) {
                    Value variant = {{"code", v.code}, {"name", v.name}, {"selected", v.selected}};
                    if (!v.includes.empty()) variant["includes"] = v.includes;
                    variants.push_back(std::move(variant));
                }
                Value package = {{"package", p.code}, {"name", p.name}, {"state", p.state},
                                 {"virtual", p.isVirtual}, {"variants", std::move(variants)}};
                // The icon's bytes stay out of the JSON; they only decide whether the name of the
                // picture is given.
                if (!p.icon.empty()) package["icon"] = iconName(p.code);
                packages.push_back(std::move(package));
            }
            const Value json = {{"translations", offer.translations}, {"packages", std::move(packages)}};
            writeBytes(stdfs::path(_root) / "revisions" / stdfs::path(revision) / stdfs::path(key) / "offer.json",
                       platform::toJson(json, 2));
        }
    }
}

} // namespace services::catalogue
