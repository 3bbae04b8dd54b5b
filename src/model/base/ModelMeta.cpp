/*
 * Walks and edits a tree of nested objects by key path. The typed getters read through
 * getParameter and turn a missing value or a wrong type into none, without converting between
 * types.
 */
#include "model/base/ModelMeta.h"

#include <cmath>
#include <stdexcept>

namespace model::base {

bool ModelMeta::hasParameter(Path keys) const
{
    return getParameter(keys) != nullptr;
}

// The pointer leads into _params and may dangle after a later setParameters, so copy what must
// outlive a write.
const platform::Value* ModelMeta::getParameter(Path keys) const
{
    const platform::Value* at = &_params;
    for (std::string_view key : keys) {
        if (!at->is_object()) return nullptr;
        auto it = at->find(key);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

void ModelMeta::setParameters(Path keys, platform::Value value)
{
    // Must come first: with no keys, keys.end() - 1 below would point before the list.
    if (keys.size() == 0) throw std::invalid_argument("At least 2 parameters required");
    if (!_params.is_object()) _params = platform::Value::object();
    platform::Value* at = &_params;
    const auto last = keys.end() - 1;
    // Stops before the last key: for "dimension", "pt" the loop only ensures that "dimension" is
    // an object, and "pt" is written afterwards.
    for (auto it = keys.begin(); it != last; ++it) {
        platform::Value& next = (*at)[std::string(*it)];
        if (!next.is_object()) next = platform::Value::object();
        at = &next;
    }
    (*at)[std::string(*last)] = std::move(value);
}

std::optional<double> ModelMeta::getNumber(Path keys) const
{
    const platform::Value* v = getParameter(keys);
    if (!v || !v->is_number()) return std::nullopt;
    const double d = v->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<bool> ModelMeta::getBool(Path keys) const
{
    const platform::Value* v = getParameter(keys);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

Text ModelMeta::getText(Path keys) const
{
    const platform::Value* v = getParameter(keys);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

} // namespace model::base
