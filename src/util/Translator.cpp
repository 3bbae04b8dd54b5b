#include "util/Translator.h"

#include "platform/sql/Connection.h"
#include "platform/sql/SqlText.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace util {

using platform::sql::Connection;
using platform::sql::SqlError;
using platform::sql::SqlValue;

Translator::Translator(std::shared_ptr<Connection> connection, std::string databaseFile, std::string table)
    : _connection(std::move(connection)), _dbFile(std::move(databaseFile)), _table(std::move(table))
{
}

void Translator::collectText(const std::string& key)
{
    auto it = _texts.find(key);
    if (it != _texts.end() && !it->second.empty()) return;
    _collect.push_back(key);
}

namespace {

// Closes a connection that this load opened, also when the load throws.
struct CloseIfOpened {
    Connection* connection = nullptr;
    ~CloseIfOpened()
    {
        if (connection) connection->close();
    }
};

} // namespace

void Translator::loadCollectedTexts()
{
    if (_collect.empty()) return;
    if (!_connection) throw std::logic_error("Translator has no connection");
    // The name is written into the statement, so only a plain one is taken.
    if (!platform::sql::isPlainName(_table)) {
        throw SqlError(SQLITE_ERROR, "invalid translations table name: " + _table);
    }

    CloseIfOpened guard;
    if (!_connection->isOpen()) {
        _connection->openReadOnly(_dbFile);
        guard.connection = _connection.get();
    }

    const std::string head = "SELECT `key`, `value` FROM " + platform::sql::quoteIdentifier(_table)
                             + " WHERE `key` IN (";
    const auto limit = static_cast<std::size_t>(std::max(1, _connection->maxParameters()));

    // Rows are taken into the cache only once every share has been read, so
    // a failing share leaves the cache and the queue as they were.
    std::vector<std::pair<std::string, std::string>> rows;
    for (std::size_t from = 0; from < _collect.size(); from += limit) {
        const std::size_t count = std::min(limit, _collect.size() - from);
        auto statement = _connection->prepare(head + platform::sql::placeholders(count) + ")");
        std::vector<SqlValue> keys(_collect.begin() + static_cast<std::ptrdiff_t>(from),
                                   _collect.begin() + static_cast<std::ptrdiff_t>(from + count));
        statement.bindAll(keys);
        auto result = statement.fetch();
        statement.clearBindings();
        for (const auto& row : result) rows.emplace_back(row.text("key"), row.text("value"));
    }

    for (auto& [key, value] : rows) _texts.insert_or_assign(std::move(key), std::move(value));
    _collect.clear();
}

std::optional<std::string> Translator::getText(std::string_view key, bool nullIfMissing) const
{
    auto it = _texts.find(key);
    if (it != _texts.end() && !it->second.empty()) return it->second;
    if (nullIfMissing) return std::nullopt;
    return std::string(key);
}

void Translator::dispose()
{
    if (_connection && _connection->isOpen()) _connection->close();
    _connection.reset();
    _texts.clear();
}

} // namespace util
