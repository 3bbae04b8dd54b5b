#pragma once

#include "model/base/ModelTypes.h"
#include "platform/core/Value.h"

#include <initializer_list>

namespace model::base {

// A tree of named settings of a file, a template, a slide or a block: nested
// objects with leaves that are booleans, numbers or texts. The reader stores
// every setting under a group and a name ("dimension" / "pt").
class ModelMeta {
public:
    using Path = std::initializer_list<std::string_view>;

    // The settings tree, always an object.
    platform::Value _params = platform::Value::object();

    // True for an empty path; otherwise whether the whole path exists.
    bool hasParameter(Path keys = {}) const;
    // The whole tree for an empty path; otherwise the value at the end of the
    // path, or nullptr when a step is missing or passes through a leaf.
    const platform::Value* getParameter(Path keys = {}) const;
    // Stores the value at the path, creating the groups on the way; a leaf met
    // on the way is replaced by a group. An empty path throws
    // std::invalid_argument("At least 2 parameters required") and changes nothing.
    void setParameters(Path keys, platform::Value value);

    // Typed reads of one leaf; none when absent or of another kind. Numbers
    // that are not finite are never answered, so they cannot reach a layout.
    std::optional<double> getNumber(Path keys) const;
    std::optional<bool> getBool(Path keys) const;
    Text getText(Path keys) const;
};

} // namespace model::base
