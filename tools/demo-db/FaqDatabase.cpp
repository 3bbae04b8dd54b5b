/*
 * Flattens the category tree of the FAQ fixture into rows and writes them with the entries and the
 * links between both. The categories are walked and checked before the database is opened, and the
 * ids found there are what the entries' category lists are checked against. Entries are checked
 * while they are inserted; an exception then leaves the fill callback before anything reaches the
 * target path.
 */
#include "demo-db/FaqDatabase.h"

#include "demo-db/DatabaseFile.h"
#include "platform/file/FileSystem.h"

#include <functional>
#include <set>
#include <stdexcept>

namespace demodb {

using platform::Value;
using platform::sql::SqlValue;

namespace {

const char* const SCHEMA = R"(
CREATE TABLE "faq_categories" ("id" INTEGER PRIMARY KEY, "id_parent" INTEGER, "name" TEXT NOT NULL,
                               "children" INTEGER NOT NULL, "order" INTEGER NOT NULL);
CREATE TABLE "faq_items" ("id" INTEGER PRIMARY KEY, "question" TEXT NOT NULL, "answer" TEXT NOT NULL);
CREATE TABLE "faq_category_items" ("id_item" INTEGER NOT NULL, "id_category" INTEGER NOT NULL,
                                   "order" INTEGER NOT NULL);
CREATE INDEX "faq_category_items_category" ON "faq_category_items" ("id_category");
)";

const Value& list(const Value& object, const char* key, const std::string& where)
{
    const Value& v = platform::member(object, key);
    if (!v.is_array()) throw std::invalid_argument(where + ": \"" + key + "\" is no list");
    return v;
}

std::int64_t id(const Value& object, const std::string& where)
{
    // Only JSON integers pass: 1.0 or "1" is refused.
    const Value& v = platform::member(object, "id");
    if (!v.is_number_integer()) throw std::invalid_argument(where + ": \"id\" is no whole number");
    return v.get<std::int64_t>();
}

std::string text(const Value& object, const char* key, const std::string& where)
{
    const Value& v = platform::member(object, key);
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
        throw std::invalid_argument(where + ": \"" + key + "\" is no text");
    return v.get<std::string>();
}

} // namespace

Value readFaqFixture(const std::string& path)
{
    auto bytes = platform::file::readBytes(path);
    if (!bytes) throw std::runtime_error("cannot read " + path + ": " + bytes.error().text);
    auto json = platform::parseJson(bytes.value());
    if (!json) throw std::runtime_error(path + " is not valid JSON");
    return *json;
}

void writeFaqDatabase(const Value& faq, const std::string& path)
{
    struct Category {
        std::int64_t id;
        SqlValue parent;
        std::string name;
        bool hasChildren;
        int order;
    };
    std::vector<Category> categories;
    std::set<std::int64_t> ids;
    // Parents are added before their children, and a child row carries its parent's id. It is a
    // std::function because the lambda has to call itself by name.
    std::function<void(const Value&, SqlValue)> walk = [&](const Value& level, SqlValue parent) {
        // Starts again on every level, so the first category under any parent gets 10, the second
        // 20.
        int order = 0;
        for (const Value& c : level) {
            const std::int64_t cid = id(c, "category");
            // The set spans the whole tree, so the same id under two different parents is refused
            // too.
            if (!ids.insert(cid).second) throw std::invalid_argument("category " + std::to_string(cid) + " twice");
            // The key alone decides: an empty "children" list still marks the category as having
            // children.
            const bool hasChildren = c.contains("children");
            categories.push_back({cid, parent, text(c, "name", "category"), hasChildren, order += 10});
            if (hasChildren) walk(list(c, "children", "category"), SqlValue(cid));
        }
    };
    // Top-level categories get NULL as their parent.
    walk(list(faq, "categories", "faq"), SqlValue(nullptr));

    writeDatabaseFile(path, [&](platform::sql::Connection& db) {
        db.execute(SCHEMA);
        auto category = db.prepare(R"(INSERT INTO "faq_categories" VALUES (?, ?, ?, ?, ?))");
        for (const Category& c : categories) {
            category.bindAll({c.id, c.parent, c.name, c.hasChildren ? 1 : 0, c.order});
            // An INSERT yields no row; fetch() is what runs it.
            category.fetch();
        }
        auto item = db.prepare(R"(INSERT INTO "faq_items" VALUES (?, ?, ?))");
        auto link = db.prepare(R"(INSERT INTO "faq_category_items" VALUES (?, ?, ?))");
        std::set<std::int64_t> entries;
        // Counts entries across the whole file, not within a category: the third entry has 30 in
        // each category it is linked to. Gaps inside a category do no harm, as the fixture's order
        // is kept.
        int order = 0;
        for (const Value& e : list(faq, "entries", "faq")) {
            const std::int64_t eid = id(e, "entry");
            if (!entries.insert(eid).second) throw std::invalid_argument("entry " + std::to_string(eid) + " twice");
            item.bindAll({eid, text(e, "question", "entry"), text(e, "answer", "entry")});
            item.fetch();
            order += 10;
            for (const Value& c : list(e, "categories", "entry")) {
                if (!c.is_number_integer() || !ids.count(c.get<std::int64_t>()))
                    throw std::invalid_argument("entry " + std::to_string(eid) + " names an unknown category");
                link.bindAll({eid, c.get<std::int64_t>(), order});
                link.fetch();
            }
        }
    });
}

} // namespace demodb
