#include "platform/core/Value.h"

namespace platform {

std::optional<Value> parseJson(std::string_view text)
{
    Value v = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}

std::string toJson(const Value& value, int indent)
{
    // nlohmann writes non-finite numbers as null already; replace keeps
    // invalid UTF-8 from throwing half-way through a write.
    return value.dump(indent, ' ', false, Value::error_handler_t::replace);
}

const Value& member(const Value& object, std::string_view key)
{
    static const Value null;
    if (!object.is_object()) return null;
    auto it = object.find(key);
    if (it == object.end()) return null;
    return *it;
}

} // namespace platform
