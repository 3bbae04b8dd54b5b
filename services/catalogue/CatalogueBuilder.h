#pragma once

#include "platform/core/Value.h"

#include <map>
#include <string>
#include <vector>

namespace services::catalogue {

// Writes a catalogue folder in the layout CatalogueSource reads (see
// there): the description files from what was declared, the files as they
// are added. Paths of files are "/"-separated, below their variant.
class CatalogueBuilder {
public:
    struct VariantSpec {
        std::string code;
        std::string name;
        bool selected = false;
        // Virtual packages only: package code -> variant code.
        std::map<std::string, std::string> includes;
    };
    struct PackageSpec {
        std::string code;
        std::string name;
        std::string state = "anchored";
        // Bytes of the icon; none when empty.
        std::string icon;
        bool isVirtual = false;
        std::vector<VariantSpec> variants;
    };

    explicit CatalogueBuilder(std::string root);

    // When on, a file whose bytes an earlier addFile wrote becomes a hard
    // link to that file: a catalogue of many offers with the same pictures
    // and databases takes their room once. Nothing may change a file in
    // place afterwards.
    void setShareIdenticalFiles(bool on) { _shareIdentical = on; }

    void setDefaultMarket(std::string code) { _defaultMarket = std::move(code); }
    void setCurrent(std::string revision) { _current = std::move(revision); }
    void setPreview(std::string revision) { _preview = std::move(revision); }
    void addLanguage(const std::string& code, const std::string& name) { _languages[code] = name; }
    // `flag`: the bytes of the flag picture.
    void addMarket(const std::string& code, const std::string& name, std::vector<std::string> languages,
                   const std::string& flag, bool preview = false);
    void setTranslations(platform::Value translations) { _translations = std::move(translations); }
    void setAppUpdate(platform::Value update) { _appUpdate = std::move(update); }

    void setOfferTexts(const std::string& revision, const std::string& market, const std::string& language,
                       platform::Value translations);
    void addPackage(const std::string& revision, const std::string& market, const std::string& language,
                    PackageSpec package);
    void addFile(const std::string& revision, const std::string& market, const std::string& language,
                 const std::string& package, const std::string& variant, const std::string& path,
                 const std::string& bytes);
    // Copies every file below `folder` into the variant, under `prefix`.
    void copyTree(const std::string& revision, const std::string& market, const std::string& language,
                  const std::string& package, const std::string& variant, const std::string& folder,
                  const std::string& prefix = {});
    // Copies a whole revision's offers and files under a new name, to be
    // changed from there.
    void copyRevision(const std::string& from, const std::string& to);
    void removeFile(const std::string& revision, const std::string& market, const std::string& language,
                    const std::string& package, const std::string& variant, const std::string& path);

    // Writes catalogue.json and every offer.json.
    void write() const;

    const std::string& root() const { return _root; }
    std::string variantDirectory(const std::string& revision, const std::string& market,
                                 const std::string& language, const std::string& package,
                                 const std::string& variant) const;

private:
    struct OfferSpec {
        platform::Value translations = platform::Value::object();
        std::vector<PackageSpec> packages;
    };
    std::string offerDirectory(const std::string& revision, const std::string& market,
                               const std::string& language) const;

    std::string _root;
    bool _shareIdentical = false;
    // SHA-1 of the bytes -> the file first written with them.
    std::map<std::string, std::string> _written;
    std::string _defaultMarket;
    std::string _current = "1";
    std::string _preview;
    std::map<std::string, std::string> _languages;
    platform::Value _markets = platform::Value::array();
    platform::Value _translations = platform::Value::object();
    platform::Value _appUpdate;
    // revision -> offer key -> offer
    std::map<std::string, std::map<std::string, OfferSpec>> _offers;
};

} // namespace services::catalogue
