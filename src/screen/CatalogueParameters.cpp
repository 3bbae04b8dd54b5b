/*
 * Turns loosely typed intent parameters into checked ids for the catalogue dialogs. Each read
 * finds a parameter by name, tests its kind with std::get_if and then its form with isCatalogueId.
 * A failed step gives std::nullopt, never a partial result, and what is returned is a copy
 * independent of the collection.
 */
#include "screen/CatalogueParameters.h"

#include "model/base/ModelParameter.h"

#include <algorithm>

namespace screen {

namespace {

// The value of the first parameter of that name.
const model::base::ModelParameter::Value* firstValue(const model::base::ModelParameterCollection* parameters,
                                                     std::string_view name)
{
    if (!parameters) return nullptr;
    for (const auto& p : parameters->getParams()) {
        // The first match decides even when its kind is wrong: a list named "market" ahead of a
        // text "market" yields no id.
        if (p && p->type && *p->type == name) return &p->value;
    }
    return nullptr;
}

std::optional<std::string> idText(const model::base::ModelParameterCollection* parameters, std::string_view name)
{
    const auto* value = firstValue(parameters, name);
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    if (!text || !isCatalogueId(*text)) return std::nullopt;
    return *text;
}

} // namespace

bool isCatalogueId(std::string_view id)
{
    if (id.empty()) return false;
    const bool allowed = std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
    // ".." passes the character test and is refused here, while "a..b" is accepted.
    return allowed && id.find_first_not_of('.') != std::string_view::npos;
}

bool hasMarketAndLanguage(const model::base::ModelParameterCollection* parameters)
{
    // Tests presence only, so Dispatcher::intent refuses a malformed pair instead of falling back
    // to the installed build.
    return firstValue(parameters, "market") && firstValue(parameters, "language");
}

std::optional<MarketLanguage> marketAndLanguage(const model::base::ModelParameterCollection* parameters)
{
    auto market = idText(parameters, "market");
    auto language = idText(parameters, "language");
    if (!market || !language) return std::nullopt;
    return MarketLanguage{std::move(*market), std::move(*language)};
}

std::optional<MarketLanguage> marketAndLanguage(const std::optional<std::string>& market,
                                                const std::optional<std::string>& language)
{
    if (!market || !language || !isCatalogueId(*market) || !isCatalogueId(*language)) return std::nullopt;
    return MarketLanguage{*market, *language};
}

std::optional<std::vector<std::string>> selectedPackages(const model::base::ModelParameterCollection* parameters)
{
    const auto* value = firstValue(parameters, "packages-selected");
    const auto* list = value ? std::get_if<std::vector<std::string>>(value) : nullptr;
    // std::all_of is true for an empty range, so an empty list must be stopped here.
    if (!list || list->empty()) return std::nullopt;
    // One bad id refuses the whole list; order and duplicates are kept.
    if (!std::all_of(list->begin(), list->end(), [](const std::string& id) { return isCatalogueId(id); }))
        return std::nullopt;
    return *list;
}

} // namespace screen
