#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The one value type for JSON replies, run-configuration tables and plain
// objects: member order is kept, integers stay apart from reals and null
// apart from an absent member.
using Value = nlohmann::ordered_json;

// Parses JSON text; none when the text is not valid JSON.
std::optional<Value> parseJson(std::string_view text);

// Writes compact JSON (indent < 0) or indented JSON. A NaN or infinite number
// is written as null, so the output is always valid JSON.
std::string toJson(const Value& value, int indent = -1);

// Reads a member of an object; null when the value is no object or lacks it.
const Value& member(const Value& object, std::string_view key);

} // namespace platform
