/*
 * Checks the API's JSON replies and turns them into markets, packages or file operations. Each
 * kind has a shape check, which is meant to run first, and a reader that relies on it. The readers
 * follow two rules: an incomplete entry is mostly skipped, while certain malformed values, or a
 * market or package list that ends up empty, throw ReplyError and discard the whole result. File
 * operations are treated more strictly, because their paths and download sources are acted on
 * later.
 */
#include "task/kol/ApiReplyReader.h"

#include "model/base/ModelImage.h"
#include "model/build/BuildLanguage.h"
#include "model/build/BuildPackageFlag.h"
#include "platform/file/FilePath.h"

#include <QByteArray>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>

namespace task::kol {

using model::build::BuildLanguage;
using model::build::BuildMarket;
using model::build::BuildPackage;
using model::build::BuildPackageFlag;
using platform::member;
using platform::Value;

namespace {

// Tells a key that is present with a null value from one that is absent; a value that is no object
// has no keys.
bool has(const Value& object, std::string_view key)
{
    return object.is_object() && object.find(key) != object.end();
}

// A member that is a text, or none.
model::base::Text textOf(const Value& object, std::string_view key)
{
    const Value& v = member(object, key);
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

// The entries of an array, or the values of an object, in order.
std::vector<const Value*> entriesOf(const Value& list)
{
    // The pointers refer into the list itself, so the reply has to outlive them. A value that is
    // neither array nor object gives no entries.
    std::vector<const Value*> out;
    if (list.is_array() || list.is_object()) {
        for (const Value& v : list) out.push_back(&v);
    }
    return out;
}

// A note that the virtual package "target" takes over "hash" from "package" for its flag "flag".
// Notes are collected while reading and applied once all packages are known.
struct Inclusion {
    std::string package;
    std::string flag;
    std::string hash;
    std::string target;
};

// Has three outcomes: null throws and so rejects the reply, an incomplete entry returns nullptr
// and is skipped by the caller, and anything else gives a flag. A virtual package's flag may come
// without a hash, because the inclusions can supply it later.
std::shared_ptr<BuildPackageFlag> readFlag(const Value& entry, bool isVirtual)
{
    if (entry.is_null()) throw ReplyError("Invalid flag definition");
    if (!entry.is_object()) return nullptr;
    // Only the presence of these keys is required here. A null "size" passes and becomes NaN
    // below.
    for (const char* key : {"flags", "name", "size", "selected"}) {
        if (!has(entry, key)) return nullptr;
    }
    auto code = textOf(entry, "flags");
    auto name = textOf(entry, "name");
    auto hash = textOf(entry, "hash");
    if (!code || !name) return nullptr;
    if (!isVirtual && !hash) return nullptr;
    auto flag = std::make_shared<BuildPackageFlag>();
    flag->code = std::move(code);
    flag->name = std::move(name);
    const Value& size = entry["size"];
    flag->size = size.is_number() ? size.get<double>() : model::base::NaN;
    const Value& selected = entry["selected"];
    // Only a JSON true selects the flag; 1 or "true" counts as not selected.
    flag->selected = selected.is_boolean() && selected.get<bool>();
    if (hash) flag->addHash(std::move(*hash));
    return flag;
}

} // namespace

Translations ApiReplyReader::readTranslations(const Value& reply)
{
    Translations out;
    const Value& translations = member(reply, "translations");
    if (!translations.is_object()) return out;
    for (auto it = translations.begin(); it != translations.end(); ++it) {
        // Entries that are not texts are left out without failing the reply.
        if (it.value().is_string()) out.insert_or_assign(it.key(), it.value().get<std::string>());
    }
    return out;
}

model::build::ImageTable ApiReplyReader::readImages(const Value& images, bool skipNullTypes)
{
    model::build::ImageTable table;
    // No object gives no table at all, whereas an empty object gives a table without entries.
    if (!images.is_object()) return table;
    table.emplace();
    for (auto it = images.begin(); it != images.end(); ++it) {
        const Value& definitions = it.value();
        // Markets skip a null type. Packages do not, and get an image of that type with no
        // sources.
        if (definitions.is_null() && skipNullTypes) continue;
        auto image = std::make_shared<model::base::ModelImage>();
        image->type = it.key();
        if (definitions.is_object()) {
            for (auto d = definitions.begin(); d != definitions.end(); ++d) {
                // A null definition rejects the whole reply, while one without a text "url" only
                // loses that source.
                if (d.value().is_null()) throw ReplyError("Invalid image definition");
                if (auto url = textOf(d.value(), "url")) image->source[d.key()] = std::move(*url);
            }
        }
        table->set(it.key(), std::move(image));
    }
    return table;
}

// --- markets ----------------------------------------------------------------

bool ApiReplyReader::isMarketReply(const Value& reply)
{
    return member(reply, "markets").is_array();
}

MarketList ApiReplyReader::readMarkets(const Value& reply)
{
    MarketList result;
    const auto defaultCode = textOf(reply, "default-market");
    for (const Value& entry : reply.at("markets")) {
        if (!entry.is_object()) continue;
        auto code = textOf(entry, "market");
        auto name = textOf(entry, "name");
        const Value& languages = member(entry, "languages");
        if (!code || !name || !languages.is_array()) continue;

        auto market = std::make_shared<BuildMarket>();
        // Compared before the next line moves the code away. Without a "default-market" text no
        // market is the default.
        market->isDefault = defaultCode && *defaultCode == *code;
        market->code = std::move(code);
        market->name = std::move(name);
        market->languages.emplace();
        for (const Value& l : languages) {
            auto language = std::make_shared<BuildLanguage>();
            language->code = textOf(l, "alpha3");
            language->name = textOf(l, "name");
            // A language that fails its own check is dropped, and the market is still judged by
            // isValid() below.
            if (language->isValid()) market->languages->push_back(std::move(language));
        }
        const Value& images = member(entry, "images");
        if (!images.is_null()) market->images = readImages(images, true);
        if (market->isValid()) result.markets.push_back(std::move(market));
    }
    result.translations = readTranslations(reply);
    if (result.markets.empty()) throw ReplyError("Invalid market configuration");
    return result;
}

// --- packages ---------------------------------------------------------------

bool ApiReplyReader::isPackageReply(const Value& reply)
{
    return member(reply, "packages").is_array();
}

// Works in two passes. The first reads every package and notes the inclusions; the second applies
// them, which lets a virtual package include one that appears later in the array. Validity is
// tested last, when the flags have received their hashes.
PackageOffer ApiReplyReader::readPackages(const Value& reply)
{
    PackageOffer result;
    const Value& notification = member(reply, "update-notification");
    result.updateNotification = notification.is_boolean() && notification.get<bool>();

    std::vector<std::shared_ptr<BuildPackage>> inOrder;
    std::map<std::string, std::shared_ptr<BuildPackage>, std::less<>> held;
    std::vector<Inclusion> inclusions;

    for (const Value& entry : reply.at("packages")) {
        if (!entry.is_object()) continue;
        auto code = textOf(entry, "package");
        auto name = textOf(entry, "name");
        auto state = textOf(entry, "state");
        const Value& flags = member(entry, "flags");
        // A missing state also differs from the constant, so such an entry is skipped.
        if (!code || !name || state != BuildPackage::STATE_ANCHORED || !flags.is_array()) continue;

        // The code is copied into the package, not moved, because the inclusions and the map key
        // below still read it.
        auto package = std::make_shared<BuildPackage>();
        package->code = code;
        package->name = std::move(name);
        package->state = std::move(state);
        if (has(entry, "images")) package->images = readImages(entry["images"], false);

        const Value& isVirtual = member(entry, "virtual");
        const Value& included = member(entry, "included");
        if (isVirtual.is_boolean() && isVirtual.get<bool>() && has(entry, "included")) {
            package->isVirtual = true;
            if (included.is_object()) {
                // The nesting is flag, then package, then hash. In a virtual package "v", {"full":
                // {"p1": "h1"}} yields package "p1", flag "full", hash "h1" and target "v".
                for (auto f = included.begin(); f != included.end(); ++f) {
                    if (!f.value().is_object()) continue;
                    for (auto p = f.value().begin(); p != f.value().end(); ++p) {
                        if (!p.value().is_string()) continue;
                        inclusions.push_back({p.key(), f.key(), p.value().get<std::string>(), *code});
                    }
                }
            }
        }

        package->flags.emplace();
        for (const Value& f : flags) {
            // Depends on isVirtual having been set above, since it decides whether a hash is
            // required.
            if (auto flag = readFlag(f, package->isVirtual)) package->flags->push_back(std::move(flag));
        }
        // When a code occurs twice, the later package replaces the earlier one here, while inOrder
        // keeps both.
        held.insert_or_assign(*code, package);
        inOrder.push_back(std::move(package));
    }

    for (const Inclusion& inclusion : inclusions) {
        auto target = held.find(inclusion.target);
        if (target != held.end()) {
            // Continuing the example, flag "full" of "v" gains "h1", and "p1" is then erased so
            // that it is not offered separately. The erase happens even when the target has no
            // such flag.
            if (auto flag = target->second->getFlag(inclusion.flag)) flag->addHash(inclusion.hash);
        }
        held.erase(inclusion.package);
    }

    for (const auto& package : inOrder) {
        auto it = held.find(*package->code);
        // Comparing pointers drops the earlier of two packages with the same code, and the failed
        // lookup drops those taken over by a virtual package.
        if (it == held.end() || it->second != package || !package->isValid()) continue;
        result.packages.push_back(package);
    }
    // Puts the base installation first and leaves the order otherwise as in the reply: x, base, y
    // becomes base, x, y.
    std::stable_partition(result.packages.begin(), result.packages.end(), [](const auto& p) {
        return p->code == BuildPackage::CODE_BASE_INSTALLATION;
    });
    result.translations = readTranslations(reply);
    if (result.packages.empty()) throw ReplyError("No valid package configuration");
    return result;
}

// --- file operations ----------------------------------------------------------

bool ApiReplyReader::isFileOperationReply(const Value& reply, bool isUpdate)
{
    if (!has(reply, "packages")) return false;
    // A first installation needs only the "packages" key. An update needs at least one entry with
    // a "base" and a non-empty "files" array.
    if (!isUpdate) return true;
    for (const Value* entry : entriesOf(reply["packages"])) {
        if (!entry->is_object()) throw ReplyError("Invalid package entry");
        const Value& files = member(*entry, "files");
        if (has(*entry, "base") && files.is_array() && !files.empty()) return true;
    }
    return false;
}

// Judges the text alone, without touching the file system. Both slash kinds separate segments,
// whatever the platform. "a/../b" and "C:\x" are refused; "a//b" passes, as empty segments are
// allowed.
bool ApiReplyReader::isSafeRelativePath(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    if (path.find('\0') != std::string_view::npos) return false;
    // Only the first segment may not hold a colon, so "c:x" is refused and "img/a:b" passes.
    // Without a separator the whole path is that segment.
    const auto firstSeparator = path.find_first_of("/\\");
    if (path.substr(0, firstSeparator).find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        // The min turns "not found" into the path's length, so the last segment is checked too.
        // For "a/..", the first round sees "a" and sets start to 2; the second ends at 4, sees
        // ".." and refuses.
        const auto end = std::min(path.find_first_of("/\\", start), path.size());
        const auto segment = path.substr(start, end - start);
        if (segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string ApiReplyReader::downloadSource(const std::string& base, std::string_view path)
{
    const QUrl url(QString::fromStdString(base), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != "https" || url.host().isEmpty())
        throw ReplyError("Download base is not an https URL");
    // Unreserved characters, the separator and what RFC 3986 allows in a
    // path segment stay; blanks, umlauts, "%", "?", "#" and the rest are
    // encoded, so the server receives the path as the reply named it.
    const QByteArray encoded = QByteArray(path.data(), static_cast<qsizetype>(path.size()))
                                   .toPercentEncoding("/!$&'()*+,;=:@");
    // The base goes in unchanged and no separator is inserted, so it has to bring its own. A path
    // "a b/50%.png" is appended as "a%20b/50%25.png".
    return base + encoded.toStdString();
}

// Collects removals and downloads over all packages. Any throw discards everything gathered so
// far, so a caller never gets part of a list.
FileOperations ApiReplyReader::readFileOperations(const Value& reply, const std::string& buildDirectory)
{
    FileOperations result;
    for (const Value* entry : entriesOf(member(reply, "packages"))) {
        if (!entry->is_object()) throw ReplyError("Invalid package entry");
        const Value& files = member(*entry, "files");
        if (!files.is_array() || files.empty()) continue;
        const auto base = textOf(*entry, "base");
        for (const Value& operation : files) {
            if (!operation.is_object()) throw ReplyError("Invalid file operation");
            const auto action = textOf(operation, "a");
            // An operation with a missing or different action is skipped before its path is looked
            // at.
            if (action != "c" && action != "u" && action != "d") continue;
            const auto path = textOf(operation, "f");
            if (!path || !isSafeRelativePath(*path)) throw ReplyError("Invalid file path");
            const auto inside = platform::file::resolveInside(buildDirectory, *path);
            if (!inside) throw ReplyError("Invalid file path");
            if (*action == "d") {
                // Removals hold the resolved path, whereas downloads below keep the relative one
                // beside their URL. A removal needs neither base nor size.
                result.remove.push_back(*inside);
                continue;
            }
            if (!base) throw ReplyError("Download without base");
            const Value& size = member(operation, "s");
            // The negated comparison also catches NaN, for which ">= 0" is false; infinity is
            // caught by isfinite. Either would spoil the sum.
            if (!size.is_number() || !(size.get<double>() >= 0) || !std::isfinite(size.get<double>()))
                throw ReplyError("Invalid file size");
            result.download.push_back({downloadSource(*base, *path), *path});
            // Only downloads count: "c" with 100, "d", and "u" with 50 give a size of 150, two
            // downloads and one removal.
            result.size += size.get<double>();
        }
    }
    return result;
}

} // namespace task::kol
