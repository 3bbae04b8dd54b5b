/*
 * Reads a catalogue folder into memory in one pass and then answers lookups on the result. load()
 * parses catalogue.json first, because the markets and languages listed there decide which offer
 * folders are looked for below each revision folder; readOffer() then builds the packages, and
 * readFiles() hashes the files of each non-virtual variant. Optional members of the wrong type
 * fall back to defaults, while an unreadable file, a package without code or a missing current
 * revision throws. Lookups return null or a pointer into the source's own containers, so a result
 * is valid only while the source lives unchanged.
 */
#include "services/catalogue/CatalogueSource.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace services::catalogue {

namespace stdfs = std::filesystem;
using platform::Value;

namespace {

// Both failures throw with the file's path, so callers may treat the result as an object without
// checking again.
Value readJson(const stdfs::path& file)
{
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Catalogue: cannot read " + file.string());
    auto value = platform::parseJson(f.readAll().toStdString());
    if (!value || !value->is_object()) throw std::runtime_error("Catalogue: not a JSON object: " + file.string());
    return *value;
}

// A member that is not a string gives the fallback instead of an error: a package whose "name" is
// the number 5 simply has no name.
std::string textOr(const Value& object, const char* key, std::string fallback = {})
{
    const Value& v = platform::member(object, key);
    return v.is_string() ? v.get<std::string>() : fallback;
}

// Only a JSON true counts; 1 or "true" reads as false.
bool flagOf(const Value& object, const char* key)
{
    const Value& v = platform::member(object, key);
    return v.is_boolean() && v.get<bool>();
}

std::string sha1Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toStdString();
}

// The open file is handed to the hash as a device, so its contents are not first gathered in one
// byte array.
std::string fileDigest(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Catalogue: cannot read " + path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&f);
    return hash.result().toHex().toStdString();
}

// Needs package, code and directory to be set before the call, since the first two go into the
// hash and the third is the folder walked.
void readFiles(Variant& variant)
{
    const stdfs::path dir = stdfs::path(variant.directory);
    // Without a folder the hash stays empty and the lookups by hash pass the variant over. An
    // existing but empty folder still gets a hash, made from the two codes alone.
    if (!stdfs::is_directory(dir)) return;
    for (const auto& entry : stdfs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        CatalogueFile file;
        // generic_string() separates with "/" on every platform, so the path, and with it the
        // hash, does not depend on where the catalogue is read.
        file.path = stdfs::relative(entry.path(), dir).generic_string();
        file.absolute = entry.path().string();
        file.size = static_cast<std::int64_t>(entry.file_size());
        file.digest = fileDigest(file.absolute);
        // Passing the path and the moved file together works because the map's pair builds its key
        // before its value, so the path is copied before the file is moved from.
        variant.files.emplace(file.path, std::move(file));
    }
    QByteArray basis = QByteArray::fromStdString(variant.package + "\n" + variant.code + "\n");
    // The map runs in path order, so the order in which the directory iterator met the files does
    // not matter. A three-byte "a.txt" adds "a.txt", "3" and its digest, each ended by a newline.
    for (const auto& [path, file] : variant.files) {
        basis += QByteArray::fromStdString(path + "\n" + std::to_string(file.size) + "\n" + file.digest + "\n");
    }
    variant.hash = sha1Hex(basis);
}

Offer readOffer(const stdfs::path& dir, const std::string& market, const std::string& language)
{
    Offer offer;
    offer.market = market;
    offer.language = language;
    offer.directory = dir.string();
    const Value json = readJson(dir / "offer.json");
    if (platform::member(json, "translations").is_object()) offer.translations = json["translations"];
    for (const Value& p : platform::member(json, "packages")) {
        Package package;
        package.code = textOr(p, "package");
        package.name = textOr(p, "name");
        package.state = textOr(p, "state", "anchored");
        package.icon = textOr(p, "icon");
        package.isVirtual = flagOf(p, "virtual");
        // The code names the folder below "files" and enters the hash, so a package cannot go
        // without it.
        if (package.code.empty()) throw std::runtime_error("Catalogue: a package without code in " + dir.string());
        for (const Value& v : platform::member(p, "variants")) {
            Variant variant;
            variant.package = package.code;
            variant.code = textOr(v, "code");
            variant.name = textOr(v, "name", variant.code);
            variant.selected = flagOf(v, "selected");
            // Set for virtual variants too, although nothing is read from that folder for them.
            variant.directory = (dir / "files" / stdfs::path(package.code) / stdfs::path(variant.code)).string();
            if (package.isVirtual) {
                for (auto it = platform::member(v, "includes").begin(); it != platform::member(v, "includes").end(); ++it) {
                    if (it.value().is_string()) variant.includes[it.key()] = it.value().get<std::string>();
                }
            } else {
                readFiles(variant);
            }
            package.variants.push_back(std::move(variant));
        }
        offer.packages.push_back(std::move(package));
    }
    return offer;
}

} // namespace

// The result is both the offer's folder name and its key in Revision::offers, so reading and
// lookup have to share this function. "de" and "deu" give "de-deu".
std::string offerKey(const std::string& market, const std::string& language)
{
    return market + "-" + language;
}

// The first package with the code wins; null when there is none.
const Package* Offer::package(const std::string& code) const
{
    for (const auto& p : packages) {
        if (p.code == code) return &p;
    }
    return nullptr;
}

// Variants without a hash are skipped, so searching for an empty hash finds nothing instead of the
// first virtual variant.
const Variant* Offer::variantByHash(const std::string& hash) const
{
    for (const auto& p : packages) {
        for (const auto& v : p.variants) {
            if (!v.hash.empty() && v.hash == hash) return &v;
        }
    }
    return nullptr;
}

const Offer* Revision::offer(const std::string& market, const std::string& language) const
{
    auto it = offers.find(offerKey(market, language));
    return it == offers.end() ? nullptr : &it->second;
}

CatalogueSource CatalogueSource::load(const std::string& rootPath)
{
    CatalogueSource source;
    source.root = rootPath;
    const stdfs::path root = stdfs::path(rootPath);
    const Value json = readJson(root / "catalogue.json");
    source.defaultMarket = textOr(json, "default-market");
    source.current = textOr(json, "current");
    source.preview = textOr(json, "preview");
    if (platform::member(json, "translations").is_object()) source.translations = json["translations"];
    // Kept as it stands, whatever its type, unlike the translations above, which must be an
    // object.
    source.appUpdate = platform::member(json, "app-update");
    const Value& languages = platform::member(json, "languages");
    for (auto it = languages.begin(); it != languages.end(); ++it) {
        if (it.value().is_string()) source.languages[it.key()] = it.value().get<std::string>();
    }
    for (const Value& m : platform::member(json, "markets")) {
        Market market;
        market.code = textOr(m, "market");
        market.name = textOr(m, "name");
        market.flag = textOr(m, "flag");
        market.preview = flagOf(m, "preview");
        for (const Value& l : platform::member(m, "languages")) {
            if (l.is_string()) market.languages.push_back(l.get<std::string>());
        }
        source.markets.push_back(std::move(market));
    }

    const stdfs::path revisions = root / "revisions";
    if (stdfs::is_directory(revisions)) {
        // The iterator's order is unspecified, which does no harm because the revisions end up in
        // a map sorted by name.
        for (const auto& r : stdfs::directory_iterator(revisions)) {
            if (!r.is_directory()) continue;
            Revision revision;
            revision.name = r.path().filename().string();
            for (const auto& market : source.markets) {
                for (const auto& language : market.languages) {
                    // Only pairs listed in catalogue.json are tried: a folder for an unlisted
                    // language is ignored, and a listed pair without offer.json is just absent
                    // from this revision.
                    const stdfs::path dir = r.path() / offerKey(market.code, language);
                    if (!stdfs::exists(dir / "offer.json")) continue;
                    // An exception from here ends the whole load, even when the broken offer
                    // belongs to a revision other than the current one.
                    revision.offers.emplace(offerKey(market.code, language), readOffer(dir, market.code, language));
                }
            }
            source.revisions.emplace(revision.name, std::move(revision));
        }
    }
    // Only the current revision has to exist. The preview name is not checked, so
    // revision(preview) can return null.
    if (!source.revision(source.current)) throw std::runtime_error("Catalogue: no current revision in " + rootPath);
    return source;
}

const Revision* CatalogueSource::revision(const std::string& name) const
{
    auto it = revisions.find(name);
    return it == revisions.end() ? nullptr : &it->second;
}

const Market* CatalogueSource::market(const std::string& code) const
{
    for (const auto& m : markets) {
        if (m.code == code) return &m;
    }
    return nullptr;
}

const Variant* CatalogueSource::variantByHash(const std::string& preferred, const std::string& marketCode,
                                              const std::string& language, const std::string& hash) const
{
    if (const Revision* r = revision(preferred)) {
        if (const Offer* o = r->offer(marketCode, language)) {
            if (const Variant* v = o->variantByHash(hash)) return v;
        }
    }
    // Goes by name as text, so "10" comes before "2". The preferred revision is visited again,
    // which only repeats a search that already failed.
    for (const auto& [name, r] : revisions) {
        if (const Offer* o = r.offer(marketCode, language)) {
            if (const Variant* v = o->variantByHash(hash)) return v;
        }
    }
    return nullptr;
}

// An unknown revision or offer gives an empty list. The hashes follow the order of packages and
// variants in offer.json, and virtual variants add none.
std::vector<std::string> CatalogueSource::hashesOf(const std::string& revisionName, const std::string& marketCode,
                                                   const std::string& language) const
{
    std::vector<std::string> out;
    const Revision* r = revision(revisionName);
    const Offer* o = r ? r->offer(marketCode, language) : nullptr;
    if (!o) return out;
    for (const auto& p : o->packages) {
        for (const auto& v : p.variants) {
            if (!v.hash.empty()) out.push_back(v.hash);
        }
    }
    return out;
}

} // namespace services::catalogue
