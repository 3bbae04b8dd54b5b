/*
 * Implements the lookups and completeness checks for the markets, packages and variants of an
 * offer. Lookups by code, selection or hash within an offer list share firstWhere(), so list order
 * decides between duplicates and an absent list gives nullptr. The checks treat an absent list
 * like an empty one.
 */
#include "model/build/BuildLanguage.h"
#include "model/build/BuildMarket.h"
#include "model/build/BuildPackage.h"
#include "model/build/BuildPackageFlag.h"

#include <algorithm>
#include <cmath>

namespace model::build {

namespace {

// The first entry of an offer list that satisfies pred, or nullptr.
template <class T, class Pred>
std::shared_ptr<T> firstWhere(const std::optional<std::vector<std::shared_ptr<T>>>& list, Pred pred)
{
    if (!list) return nullptr;
    for (const auto& entry : *list) {
        // Null entries are skipped, so a predicate can take its entry by reference.
        if (entry && pred(*entry)) return entry;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<base::ModelImage> findImage(const ImageTable& images, std::string_view type)
{
    return images ? images->get(type) : nullptr;
}

std::shared_ptr<BuildLanguage> BuildMarket::getLanguage(std::string_view wanted) const
{
    // An absent code equals no text, not even an empty one, so such a language is never found.
    return firstWhere(languages, [&](const BuildLanguage& l) { return l.code == wanted; });
}

bool BuildMarket::isValid() const
{
    return code && name && languages && !languages->empty();
}

void BuildPackageFlag::addHash(std::string hash)
{
    if (!_hash) _hash.emplace();
    _hash->push_back(std::move(hash));
    _isCollection = true;
}

bool BuildPackageFlag::holdsHash(std::string_view wanted) const
{
    return _hash && std::find(_hash->begin(), _hash->end(), wanted) != _hash->end();
}

bool BuildPackageFlag::isValid() const
{
    // NaN marks a size that was not given; a size of 0 passes.
    return code && _hash && !_hash->empty() && !std::isnan(size);
}

std::shared_ptr<BuildPackageFlag> BuildPackage::getSelectedFlag() const
{
    return firstWhere(flags, [](const BuildPackageFlag& f) { return f.selected; });
}

std::shared_ptr<BuildPackageFlag> BuildPackage::getFlag(std::string_view wanted) const
{
    return firstWhere(flags, [&](const BuildPackageFlag& f) { return f.code == wanted; });
}

std::shared_ptr<BuildPackageFlag> BuildPackage::getFlagByHash(std::string_view hash) const
{
    return firstWhere(flags, [&](const BuildPackageFlag& f) { return f.holdsHash(hash); });
}

bool BuildPackage::isValid() const
{
    // The variants are not tested with their own isValid() here, so a selected variant without a
    // hash still counts.
    return code && name && state == STATE_ANCHORED && flags && !flags->empty() && getSelectedFlag() != nullptr;
}

} // namespace model::build
