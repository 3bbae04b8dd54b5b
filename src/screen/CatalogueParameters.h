#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model::base {
class ModelParameterCollection;
}

namespace screen {

// The parameters of the catalogue intents ("build-package-configurator",
// "build-package-installation"), read for the screen root before it builds
// a dialog. Content files and server replies reach these intents, so
// nothing here trusts its input: a parameter of the wrong kind, an empty one
// or an id of a form the catalogue API never sends is refused.

// An id as the catalogue API sends market, language and package ids: letters,
// digits, "-", "_" and "."; not empty and not made of dots alone.
bool isCatalogueId(std::string_view id);

struct MarketLanguage {
    std::string market;
    std::string language;
};

// Whether the parameters name both a market and a language, of whatever form.
bool hasMarketAndLanguage(const model::base::ModelParameterCollection* parameters);
// "market" and "language", both texts that are ids; none otherwise.
std::optional<MarketLanguage> marketAndLanguage(const model::base::ModelParameterCollection* parameters);
// The same check for a market and a language from elsewhere (the installed build).
std::optional<MarketLanguage> marketAndLanguage(const std::optional<std::string>& market,
                                                const std::optional<std::string>& language);
// "packages-selected": a non-empty list of ids; none otherwise (a text is
// never a list).
std::optional<std::vector<std::string>> selectedPackages(const model::base::ModelParameterCollection* parameters);

} // namespace screen
