#pragma once

#include "model/base/ModelTypes.h"

#include <variant>

namespace model::base {

// One named parameter of an intent or a template.
class ModelParameter {
public:
    // None, a text (read from a file: trimmed, never empty) or a list of texts
    // (built by code, such as selected package hashes).
    using Value = std::variant<std::monostate, std::string, std::vector<std::string>>;
    using Attributes = std::map<std::string, std::string, std::less<>>;

    explicit ModelParameter(Text type = std::nullopt, Value value = {},
                            std::optional<Attributes> attributes = std::nullopt)
        : type(std::move(type)), attributes(std::move(attributes)), value(std::move(value))
    {
    }

    // The parameter's name.
    Text type;
    // The element's other attributes; none when it has none besides its name.
    std::optional<Attributes> attributes;
    Value value;

    // The value as text: "null" for none, a list joined by ",". Compare a
    // parameter with a word through this form.
    std::string toString() const;
    // The value when it is a text, else nullptr.
    const std::string* text() const { return std::get_if<std::string>(&value); }
};

// The ordered parameters of an intent or a template; names may repeat and
// nothing is ever replaced.
class ModelParameterCollection {
public:
    void addParam(std::shared_ptr<ModelParameter> parameter);
    // Every parameter of exactly that name, in order; empty when none.
    std::vector<std::shared_ptr<ModelParameter>> getParam(std::string_view type) const;
    bool hasParam(std::string_view type) const;
    // The list itself, not a copy.
    const std::vector<std::shared_ptr<ModelParameter>>& getParams() const { return _params; }
    bool hasParams() const { return !_params.empty(); }

protected:
    std::vector<std::shared_ptr<ModelParameter>> _params;
};

} // namespace model::base
