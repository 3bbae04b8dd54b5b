#pragma once

#include "platform/core/Value.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace services::catalogue {

// A catalogue folder as the local catalogue service reads it:
//
//   catalogue.json                     markets, languages, texts, revisions
//   flags/<file>                       market flags
//   revisions/<rev>/<market>-<language>/offer.json
//                                      packages and their variants, texts
//   revisions/<rev>/<market>-<language>/icons/<file>
//   revisions/<rev>/<market>-<language>/files/<package>/<variant>/...
//                                      each variant's file set
//
// catalogue.json:
//   { "default-market": "de", "current": "1", "preview": "2" (optional),
//     "languages": { "deu": "Deutsch", ... },
//     "markets": [ { "market": "de", "name": "Deutschland",
//                    "flag": "de.png", "languages": ["deu", "eng"],
//                    "preview": false } ],
//     "translations": { ... },
//     "app-update": { "version", "headline", "copy", "source" } }
// offer.json:
//   { "translations": { ... },
//     "packages": [ { "package": "base-installation", "name": "...",
//                     "state": "anchored", "icon": "base.png",
//                     "virtual": false,
//                     "variants": [ { "code": "standard", "name": "...",
//                                     "selected": true,
//                                     "includes": { "<package>": "<variant>" } } ] } ] }
//
// A variant's hash is made from its package and variant codes and its
// files (paths, sizes, contents), so the same files in two revisions give
// the same hash. A virtual package's variants hold no files: they include
// variants of other packages of the same revision.
struct CatalogueFile {
    // Below the variant's folder, "/"-separated: the path it has in the
    // installed catalogue.
    std::string path;
    std::string absolute;
    std::int64_t size = 0;
    // SHA-1 of the contents, hex.
    std::string digest;
};

struct Variant {
    std::string package;
    std::string code;
    std::string name;
    bool selected = false;
    // Empty for the variants of a virtual package.
    std::string hash;
    std::string directory;
    std::map<std::string, CatalogueFile> files;
    // Virtual packages: included package code -> its variant code.
    std::map<std::string, std::string> includes;
};

struct Package {
    std::string code;
    std::string name;
    std::string state = "anchored";
    // File name in the offer's icons folder; empty without icon.
    std::string icon;
    bool isVirtual = false;
    std::vector<Variant> variants;
};

struct Offer {
    std::string market;
    std::string language;
    std::string directory;
    platform::Value translations = platform::Value::object();
    std::vector<Package> packages;

    const Package* package(const std::string& code) const;
    const Variant* variantByHash(const std::string& hash) const;
};

struct Revision {
    std::string name;
    std::map<std::string, Offer> offers;

    const Offer* offer(const std::string& market, const std::string& language) const;
};

struct Market {
    std::string code;
    std::string name;
    std::vector<std::string> languages;
    std::string flag;
    bool preview = false;
};

class CatalogueSource {
public:
    // Reads and hashes the whole folder; std::runtime_error names what does
    // not fit.
    static CatalogueSource load(const std::string& root);

    std::string root;
    std::string defaultMarket;
    std::map<std::string, std::string> languages;
    std::vector<Market> markets;
    platform::Value translations = platform::Value::object();
    platform::Value appUpdate;
    std::string current;
    std::string preview;
    std::map<std::string, Revision> revisions;

    const Revision* revision(const std::string& name) const;
    const Market* market(const std::string& code) const;
    // The variant of that market and language with the hash, looked for in
    // `preferred` first and then in every other revision.
    const Variant* variantByHash(const std::string& preferred, const std::string& market,
                                 const std::string& language, const std::string& hash) const;
    // The hashes of every variant of that market and language in a revision.
    std::vector<std::string> hashesOf(const std::string& revision, const std::string& market,
                                      const std::string& language) const;
};

// The key of one market's language below a revision: "<market>-<language>".
std::string offerKey(const std::string& market, const std::string& language);

} // namespace services::catalogue
