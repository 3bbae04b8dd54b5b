#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace model::base {

// A text that may be absent. Absent ("none") stays apart from the empty text,
// which translations and parameter attributes can hold.
using Text = std::optional<std::string>;

// A number that was not given is NaN.
inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// An ordered list of shared records that may be absent as a whole; absent and
// empty are different answers.
template <class T>
using List = std::optional<std::vector<std::shared_ptr<T>>>;

// A table of one value per key: setting a key again replaces its value.
// Entries whose key is absent share one unnamed entry that no lookup by name
// finds. Named entries iterate in key order.
template <class V>
class KeyedTable {
public:
    void set(std::optional<std::string> key, V value)
    {
        if (key) {
            _named.insert_or_assign(std::move(*key), std::move(value));
        } else {
            _unnamed = std::move(value);
        }
    }

    // The value under the name, or nullptr.
    const V* find(std::string_view key) const
    {
        auto it = _named.find(key);
        return it == _named.end() ? nullptr : &it->second;
    }
    V* find(std::string_view key)
    {
        auto it = _named.find(key);
        return it == _named.end() ? nullptr : &it->second;
    }

    // The value under the name, or an empty value (nullptr for records).
    V get(std::string_view key) const
    {
        const V* v = find(key);
        return v ? *v : V();
    }

    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Named entries plus the unnamed one.
    std::size_t size() const { return _named.size() + (_unnamed ? 1 : 0); }
    bool empty() const { return size() == 0; }

    const std::map<std::string, V, std::less<>>& named() const { return _named; }
    const std::optional<V>& unnamed() const { return _unnamed; }

private:
    std::map<std::string, V, std::less<>> _named;
    std::optional<V> _unnamed;
};

// A keyed table of shared records that may be absent as a whole.
template <class T>
using Table = std::optional<KeyedTable<std::shared_ptr<T>>>;

// A keyed table of texts that may be absent as a whole.
using TextTable = std::optional<KeyedTable<std::string>>;

} // namespace model::base
