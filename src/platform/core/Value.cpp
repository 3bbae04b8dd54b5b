#include "platform/core/Value.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Builds the value as the library's own DOM builder does (a repeated key
// keeps its first position and takes the last value), but finds repeated
// keys of large objects through a hash index: the ordered object's own
// insert searches linearly, which makes an object of n members cost n².
class ValueBuilder
{
public:
    using string_t = Value::string_t;
    using binary_t = Value::binary_t;

    explicit ValueBuilder(Value& root) : m_root(root) {}

    bool null() { put(nullptr); return true; }
    bool boolean(bool v) { put(v); return true; }
    bool number_integer(Value::number_integer_t v) { put(v); return true; }
    bool number_unsigned(Value::number_unsigned_t v) { put(v); return true; }
    bool number_float(Value::number_float_t v, const string_t&) { put(v); return true; }
    bool string(string_t& v) { put(std::move(v)); return true; }
    bool binary(binary_t& v) { put(std::move(v)); return true; }

    bool start_object(std::size_t)
    {
        m_stack.push_back({put(Value::value_t::object), nullptr});
        return true;
    }

    bool key(string_t& key)
    {
        Open& open = m_stack.back();
        // The ordered object is a vector of members underneath.
        Elements& members = open.value->get_ref<Value::object_t&>();
        const std::size_t hash = std::hash<std::string_view>{}(key);
        if (open.index) {
            auto [first, last] = open.index->equal_range(hash);
            for (auto it = first; it != last; ++it) {
                if (members[it->second].first == key) {
                    m_member = &members[it->second].second;
                    return true;
                }
            }
        } else {
            for (auto& member : members) {
                if (member.first == key) {
                    m_member = &member.second;
                    return true;
                }
            }
        }
        Elements& elements = members;
        if (elements.size() == elements.capacity()) grow(elements);
        elements.emplace_back(std::move(key), nullptr);
        m_member = &elements.back().second;
        if (open.index) {
            open.index->emplace(hash, elements.size() - 1);
        } else if (elements.size() >= kIndexFrom) {
            open.index = std::make_unique<Index>();
            open.index->reserve(elements.size() * 2);
            for (std::size_t i = 0; i < elements.size(); ++i)
                open.index->emplace(std::hash<std::string_view>{}(elements[i].first), i);
        }
        return true;
    }

    bool end_object() { m_stack.pop_back(); return true; }

    bool start_array(std::size_t)
    {
        m_stack.push_back({put(Value::value_t::array), nullptr});
        return true;
    }

    bool end_array() { m_stack.pop_back(); return true; }

    template<class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&)
    {
        return false;
    }

private:
    using Elements = std::vector<std::pair<const std::string, Value>>;
    using Index = std::unordered_multimap<std::size_t, std::size_t>;
    static constexpr std::size_t kIndexFrom = 16;

    struct Open
    {
        Value* value;
        std::unique_ptr<Index> index; // objects of kIndexFrom members or more
    };

    // A member's key is const, so the vector's own growth copies every
    // member whole (their values included) instead of moving it: growing
    // an object would copy all the subtrees parsed so far. Its members are
    // complete when a new key arrives, and nothing points into them, so
    // the values move and only the keys are copied.
    static void grow(Elements& elements)
    {
        Elements larger;
        larger.reserve(std::max<std::size_t>(4, elements.capacity() * 2));
        for (auto& member : elements) larger.emplace_back(member.first, std::move(member.second));
        elements.swap(larger);
    }

    template<class T>
    Value* put(T&& v)
    {
        if (m_stack.empty()) {
            m_root = Value(std::forward<T>(v));
            return &m_root;
        }
        Value* parent = m_stack.back().value;
        if (parent->is_array()) {
            auto& array = parent->get_ref<Value::array_t&>();
            array.emplace_back(std::forward<T>(v));
            return &array.back();
        }
        *m_member = Value(std::forward<T>(v));
        return m_member;
    }

    Value& m_root;
    std::vector<Open> m_stack;
    Value* m_member = nullptr;
};

static_assert(std::is_base_of_v<std::vector<std::pair<const std::string, Value>>, Value::object_t>);

} // namespace

std::optional<Value> parseJson(std::string_view text)
{
    Value v;
    ValueBuilder builder(v);
    if (!Value::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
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
