#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace util {

// Texts by key from a table that came with a server reply (the package
// offer's "translations"). A key the table lacks answers itself, so a
// missing text shows its key rather than an empty field.
class StaticTranslator final {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    // The table is shared, not copied; none answers every key with itself.
    explicit StaticTranslator(std::shared_ptr<const Table> translations = nullptr)
        : _translations(std::move(translations))
    {
    }

    // The table's text for the key, an empty one included; else the key.
    std::string get(std::string_view key) const
    {
        if (_translations) {
            if (auto it = _translations->find(key); it != _translations->end()) return it->second;
        }
        return std::string(key);
    }

private:
    std::shared_ptr<const Table> _translations;
};

} // namespace util
