/*
 * Turns a directory of "|"-separated text lists into one DemoFixtures value. Each list goes
 * through readList, which fixes the number of fields a record must have, so load can index the
 * fields without checking them again. Numbers are converted on the way, and the link from types to
 * sectors is checked last, once both lists are in memory.
 */
#include "demo-db/DemoFixtures.h"

#include "platform/file/FileSystem.h"

#include <stdexcept>

namespace demodb {

namespace {

using Records = std::vector<std::vector<std::string>>;

// The records of one list, each with exactly `fields` fields.
Records readList(const std::string& directory, const std::string& name, std::size_t fields)
{
    const std::string path = directory + "/" + name;
    auto text = platform::file::readText(path);
    if (!text) throw std::runtime_error("cannot read " + path + ": " + text.error().text);

    Records records;
    const std::string& all = text.value();
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        start = end + 1;
        // Counted before comments and empty lines are skipped, so the number in an error message
        // is the one an editor shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;

        std::vector<std::string> record;
        // Keeps empty fields instead of merging bars: "AQN|" gives "AQN" and "", which passes a
        // count of two and is then refused as an empty field.
        for (std::size_t from = 0;;) {
            const std::size_t bar = line.find('|', from);
            record.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
        if (record.size() != fields)
            throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": " + std::to_string(fields)
                                     + " fields expected");
        for (const std::string& field : record)
            if (field.empty()) throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": an empty field");
        records.push_back(std::move(record));
    }
    if (records.empty()) throw std::runtime_error(path + " holds no records");
    return records;
}

// Accepts the text only if std::stod used all of it: "12x" stops after 2 of 3 characters and is
// refused. Text that is no number or out of range makes stod throw, and that ends in the same
// error.
double number(const std::string& text, const std::string& what)
{
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        if (used == text.size()) return v;
    } catch (const std::exception&) {
    }
    throw std::runtime_error(what + ": \"" + text + "\" is no number");
}

} // namespace

DemoFixtures DemoFixtures::load(const std::string& dir)
{
    DemoFixtures f;
    for (auto& r : readList(dir, "series.txt", 2)) f.series.push_back({r[0], r[1]});
    for (auto& r : readList(dir, "types.txt", 4)) f.types.push_back({r[0], r[1], r[2], number(r[3], "types.txt")});
    for (auto& r : readList(dir, "colours.txt", 4)) f.colours.push_back({r[0], r[1], r[2], r[3]});
    for (auto& r : readList(dir, "sectors.txt", 3))
        f.sectors.push_back({static_cast<int>(number(r[0], "sectors.txt")), r[1], r[2]});
    for (auto& r : readList(dir, "spare-parts.txt", 3)) f.spareParts.push_back({r[0], r[1], r[2]});
    for (auto& r : readList(dir, "materials.txt", 1)) f.materials.push_back(r[0]);
    for (auto& r : readList(dir, "features.txt", 1)) f.features.push_back(r[0]);
    for (auto& r : readList(dir, "models.txt", 1)) f.models.push_back(r[0]);
    for (auto& r : readList(dir, "rare-texts.txt", 1)) f.rareTexts.push_back(r[0]);
    for (auto& r : readList(dir, "texts-global.txt", 2)) f.globalTexts.emplace_back(r[0], r[1]);
    for (auto& r : readList(dir, "texts-sector.txt", 2)) f.sectorTexts.emplace_back(r[0], r[1]);

    // The matrix collects types and products by comparing this ident with each sector's. A type
    // with a misspelt sector would get products that appear in no sector's filters, so loading
    // stops here.
    for (const TypeFixture& t : f.types) {
        bool known = false;
        for (const SectorFixture& s : f.sectors) known = known || s.ident == t.sector;
        if (!known) throw std::runtime_error("types.txt: the sector \"" + t.sector + "\" of " + t.code + " is unknown");
    }
    return f;
}

} // namespace demodb
