/*
 * Turns a parameter's value into text and searches a collection by type. Duplicates are kept in
 * insertion order; entries that are null or have no type stay stored but never match.
 */
#include "model/base/ModelParameter.h"

namespace model::base {

std::string ModelParameter::toString() const
{
    if (const auto* t = std::get_if<std::string>(&value)) return *t;
    if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
        std::string out;
        for (std::size_t i = 0; i < list->size(); ++i) {
            // The comma precedes each item but the first: "a" and "b" give "a,b", and an empty
            // list gives an empty text, not "null".
            if (i) out += ',';
            out += (*list)[i];
        }
        return out;
    }
    return "null";
}

void ModelParameterCollection::addParam(std::shared_ptr<ModelParameter> parameter)
{
    _params.push_back(std::move(parameter));
}

std::vector<std::shared_ptr<ModelParameter>> ModelParameterCollection::getParam(std::string_view type) const
{
    std::vector<std::shared_ptr<ModelParameter>> out;
    for (const auto& p : _params) {
        if (p && p->type && *p->type == type) out.push_back(p);
    }
    return out;
}

bool ModelParameterCollection::hasParam(std::string_view type) const
{
    for (const auto& p : _params) {
        if (p && p->type && *p->type == type) return true;
    }
    return false;
}

} // namespace model::base
