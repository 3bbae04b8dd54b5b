#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sql {
class Connection;
}

namespace util {

// Texts by key from the translations table of a product database (columns
// `key` and `value`). A view collects every key a screen needs, loads them
// together, then asks for each; loaded texts stay cached for the
// translator's life, so a key with a text is never asked for again.
//
// A load costs one statement for as many keys as one statement may bind
// (Connection::maxParameters), and one more for each further such share, so
// any number of keys loads. The table's name comes from the catalogue: it
// must be a plain name (letters, digits, underscore) and is written quoted.
class Translator final {
public:
    static constexpr const char* DEFAULT_TABLE = "translations";

    // `connection` is the owner's, shared with it; `databaseFile` is what the
    // connection is opened on when a load finds it closed. Opens nothing.
    Translator(std::shared_ptr<platform::sql::Connection> connection, std::string databaseFile,
               std::string table = DEFAULT_TABLE);

    // Queues the key unless a non-empty text for it is cached.
    void collectText(const std::string& key);
    // Loads every queued key and empties the queue; nothing happens when the
    // queue is empty. A connection found closed is opened read-only for the
    // load and closed again; an open one stays open. Engine errors (a file
    // that does not open, a missing table or column) and a table name that
    // is not plain are thrown as platform::sql::SqlError; then the cache and
    // the queue stay as they were.
    void loadCollectedTexts();
    // The cached text when it is non-empty; else none when asked for, or
    // the key. Never touches the database.
    std::optional<std::string> getText(std::string_view key, bool nullIfMissing = false) const;
    // Closes the connection when it is open, then drops it and the cache.
    void dispose();

    const std::string& table() const { return _table; }
    std::size_t collectedCount() const { return _collect.size(); }

private:
    std::shared_ptr<platform::sql::Connection> _connection;
    std::string _dbFile;
    std::map<std::string, std::string, std::less<>> _texts;
    std::vector<std::string> _collect;
    std::string _table;
};

} // namespace util
