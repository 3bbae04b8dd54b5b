/*
 * Generates a product range from the fixtures and a seed, and writes it with its filter matrix,
 * texts and relations. Lines are drawn first, then products that point into them; each sector's
 * matrix record is worked out by testing its filter items against those products, so layer items
 * without a match drop out. One SeededRandom runs through lines, products and relations in turn,
 * and an added, dropped or moved draw changes what is drawn after it. Texts are gathered before
 * the database is opened, so a missing one stops the run with nothing written.
 */
#include "demo-db/ProductDatabase.h"

#include "demo-db/DatabaseFile.h"
#include "demo-db/SeededRandom.h"
#include "platform/core/Value.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace demodb {

using platform::Value;
using platform::sql::Connection;
using platform::sql::SqlValue;

namespace {

// Types whose lines have an exploded drawing and spare parts.
const std::set<std::string> WITH_SPARE_PARTS{"WT", "BW", "KU", "KB", "BT", "DS"};
// Types of fittings with a spout (projection), showers with a diameter, and
// the cistern, which comes in no colour.
const std::set<std::string> WITH_PROJECTION{"WT", "BW", "BI", "KU", "KB"};
const std::set<std::string> WITH_DIAMETER{"KO", "DS"};
const std::string COLOURLESS = "SK";

// No value equals 150 or 200, the bounds of the projection ranges, which are exclusive: 120 and
// 140 are short, 165 and 185 medium, 210 and 240 long. A value on a bound would match no range.
const std::vector<int> PROJECTIONS{120, 140, 165, 185, 210, 240};
// Also the source of the shower diameter filter, which gets one item per value here.
const std::vector<int> DIAMETERS{130, 200, 250, 300};
// Never a bound of the flow ranges (6 and 12), so each lies in one range.
const std::vector<double> FLOWS{5.2, 5.7, 7.4, 9.8, 12.6, 15.3, 19.7};

// One product line, a series in one type. It points into the DemoFixtures it was made from, which
// must outlive it and keep its vectors unchanged.
struct Line {
    std::string code;
    const SeriesFixture* series;
    // Empty for the first line of a series and type.
    std::string model;
    const TypeFixture* type;
    // Position in the vector of lines. Document and spare part numbers are computed from it, so
    // reordering the lines renumbers them.
    std::size_t index;
    // True makes all products of the line historical; false still lets single articles become so.
    bool historical;
    // 0: colour picture; 1: grey picture only; 2: line drawing only.
    int pictures;
    // Indices into DemoFixtures::spareParts, possibly with repeats. Empty also means that the line
    // has no exploded drawing.
    std::vector<std::size_t> spareParts;
};

// One article in one colour, which is one row of "products". The line pointer refers to an element
// of the vector given to makeProducts, so that vector must not grow or move while products are in
// use.
struct Product {
    std::int64_t id;
    const Line* line;
    const ColourFixture* colour; // none for the colourless cistern
    // Shared by all colours of the article; the material number is what tells them apart.
    std::string article;
    std::string material;
    bool historical;
    std::optional<int> projection;
    std::optional<int> diameter;
    std::optional<double> flow;
    std::string mounting;
    // 0 stands for no price and is shown as "auf Anfrage".
    double priceA;
    std::vector<std::string> features;
    std::string materialText;
    // A sentence no other product has; mostly empty.
    std::string rareText;
};

// Works byte by byte, so UTF-8 characters such as "ä" pass through unchanged. Quotes are not
// replaced: the result fits between tags, not inside an attribute value.
std::string escapeHtml(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// "1.234,50 €"
std::string euros(double value)
{
    // Counts in whole cents, rounded half up, so that the fraction can never round to 100: 1234.5
    // becomes 123450, split into "1234" and "50".
    const long cents = static_cast<long>(value * 100 + 0.5);
    std::string whole = std::to_string(cents / 100);
    // Goes from right to left, so an inserted dot never shifts a position still to come: "1234567"
    // becomes "1234.567", then "1.234.567".
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ".");
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ",%02ld", cents % 100);
    return whole + fraction + " €";
}

// Any type not named here is mounted on the wall. The results must be among the values listed for
// the mounting layer in sectorGroups, or the product could not be found by its mounting.
std::string mountingOf(const std::string& type)
{
    if (type == "WT" || type == "BI" || type == "KU" || type == "KB") return "deck";
    if (type == "SK") return "concealed";
    return "wall";
}

// The series with its model name ("Aquano Select"), as the texts name the line.
std::string seriesName(const Line& l)
{
    return l.model.empty() ? l.series->name : l.series->name + " " + l.model;
}

// Draws a first set of lines for every series, then adds model lines until the count suits the
// number of products. A first set that already reaches the target is kept whole.
std::vector<Line> makeLines(const DemoFixtures& f, std::size_t productCount, SeededRandom& rng)
{
    std::vector<Line> lines;
    auto add = [&](const SeriesFixture& s, const TypeFixture& t, std::string code, std::string model) {
        // The draws sit in a braced list, which C++ evaluates from left to right, so their order
        // is fixed. The picture value is halved by integer division: 0 and 1 give 0, 2 and 3 give
        // 1, 4 and 5 give 2.
        Line line{std::move(code), &s, std::move(model), &t, lines.size(), rng.chance(15), rng.between(0, 5) / 2 % 3, {}};
        if (WITH_SPARE_PARTS.count(t.code)) {
            const int parts = rng.between(3, 7);
            for (int p = 0; p < parts; ++p) line.spareParts.push_back(rng.below(f.spareParts.size()));
        }
        lines.push_back(std::move(line));
    };
    for (const SeriesFixture& s : f.series) {
        // Shuffling the indices and keeping the front picks distinct types. The kept part is then
        // sorted, so the lines follow the order of the fixture rather than that of the shuffle.
        std::vector<std::size_t> order = rng.shuffledIndices(f.types.size());
        const std::size_t count = std::min<std::size_t>(order.size(), static_cast<std::size_t>(rng.between(4, 6)));
        std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count));
        for (std::size_t k = 0; k < count; ++k) {
            add(s, f.types[order[k]], s.stem + "-" + f.types[order[k]].code, {});
        }
    }
    // Further model lines of series and types the range already has, so that
    // a large database has lines of a realistic size rather than a few huge
    // ones: "AQN-WT-03" is the Aquano Select Waschtischarmatur.
    const std::size_t target =
        std::min(ProductDatabaseOptions::MAX_LINES, productCount / ProductDatabaseOptions::LINE_SIZE);
    // A copy, because add() grows `lines` and may move its elements while `like` is still in use.
    // Picking from the copy also keeps model lines from being based on other model lines, which
    // would stack suffixes.
    const std::vector<Line> base = lines;
    std::map<std::string, int> models;
    while (lines.size() < target) {
        const Line& like = rng.pick(base);
        // Counts the extra lines per base code. The first has n = 1 and gets the suffix "-02" and
        // the first model name, since the base line itself counts as number one.
        const int n = ++models[like.code];
        const std::size_t m = static_cast<std::size_t>(n - 1);
        std::string model = f.models[m % f.models.size()];
        // Once the names are used up they start again with a number: with 10 models, the eleventh
        // extra line has m = 10 and gets the first name followed by " 2".
        if (m >= f.models.size()) model += " " + std::to_string(m / f.models.size() + 1);
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%02d", n + 1);
        add(*like.series, *like.type, like.code + suffix, std::move(model));
    }
    // Every sector needs current and historical products: the first line of
    // each type is current, the second historical.
    std::map<std::string, int> seen;
    // Runs after all draws and overrides the drawn flag, so it does not disturb the random
    // sequence.
    for (Line& l : lines) {
        const int n = seen[l.type->code]++;
        if (n == 0) l.historical = false;
        if (n == 1) l.historical = true;
    }
    return lines;
}

// Each round makes one article of a line and then one product per colour of it; what is drawn
// before the colours, such as flow, features and base price, is common to them. The rare sentences
// land in the middle of equal slices: with 100 products and 4 sentences, at indices 12, 37, 62 and
// 87.
std::vector<Product> makeProducts(const DemoFixtures& f, const std::vector<Line>& lines, std::size_t count,
                                  SeededRandom& rng)
{
    std::vector<Product> products;
    products.reserve(count);
    std::size_t articleNumber = 0;
    // Each line gets an article before any line gets a second one.
    std::size_t nextLine = 0;
    while (products.size() < count) {
        // With fewer products than lines the first loop over the lines is cut short, and the later
        // lines stay without products.
        const Line& line = nextLine < lines.size() ? lines[nextLine++] : lines[rng.below(lines.size())];
        // 7919 is prime to 90000, so the first 90000 articles differ.
        const std::string article = std::to_string(10000 + (articleNumber++ * 7919) % 90000);
        const bool historical = line.historical || rng.chance(8);
        const std::string& type = line.type->code;

        std::optional<int> projection;
        std::optional<int> diameter;
        std::optional<double> flow;
        if (WITH_PROJECTION.count(type)) projection = rng.pick(PROJECTIONS);
        if (WITH_DIAMETER.count(type)) diameter = rng.pick(DIAMETERS);
        // Products of the "installation" sector have no flow rate, and so no flow filter and no
        // flow diagram.
        if (line.type->sector != "installation") flow = rng.pick(FLOWS);
        // Both picks may hit the same feature; the second is then dropped. At least one always
        // remains, which the web text needs when it reads features[0].
        std::vector<std::string> features{rng.pick(f.features), rng.pick(f.features)};
        if (features[1] == features[0]) features.pop_back();
        const std::string materialText = rng.pick(f.materials);
        const double base = line.type->basePrice + rng.between(0, 60);

        std::vector<const ColourFixture*> colours;
        if (type == COLOURLESS) {
            // A null colour still makes the loop below run once, so the cistern gets exactly one
            // product.
            colours.push_back(nullptr);
        } else {
            std::vector<std::size_t> order = rng.shuffledIndices(f.colours.size());
            const std::size_t n = static_cast<std::size_t>(rng.between(1, 4));
            std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n));
            for (std::size_t k = 0; k < n; ++k) colours.push_back(&f.colours[order[k]]);
        }
        // The count is checked here as well, so the last article may lose some of its colours
        // rather than exceed the requested number.
        for (std::size_t c = 0; c < colours.size() && products.size() < count; ++c) {
            const std::int64_t id = static_cast<std::int64_t>(products.size()) + 1;
            // Each further colour adds 12 percent of the base price: 200 gives 200, 224 and 248.
            double price = base * (1.0 + 0.12 * static_cast<double>(c));
            // A historical product still on sale is discontinued, else historic.
            if (historical && rng.chance(50)) price = 0;
            products.push_back(Product{id, &line, colours[c], article, "M" + std::to_string(4100000 + id), historical,
                                       projection, diameter, flow, mountingOf(type), price, features, materialText, {}});
        }
    }
    // Each rare sentence goes to one product, spread over the range.
    for (std::size_t k = 0; k < f.rareTexts.size() && k < products.size(); ++k)
        products[(k * 2 + 1) * products.size() / (2 * f.rareTexts.size())].rareText = f.rareTexts[k];
    return products;
}

// ---- the matrix ---------------------------------------------------------

using Predicate = std::function<bool(const Product&)>;

// One choice within a layer. It states its condition twice: `sap` is the form written to the
// matrix, `matches` the same test in C++, used here to find the status and relations. Change one
// and the other must follow, or the record will promise products its own condition does not
// select.
struct ItemDef {
    std::string key;
    std::string ident; // empty: none
    std::string name;  // empty: none
    Value sap;
    Predicate matches;
    // Written as a number in relation lists (the key is a number's text).
    bool numericKey = false;
};

struct ChildDef {
    std::string key;
    std::string type; // "layer" or "checkbox"
    std::string ident;
    // Left out of the record when absent, as for the mounting layer.
    std::optional<int> order;
    std::vector<ItemDef> items;
};

struct GroupDef {
    std::string key;
    std::string ident; // empty: a group without ident
    std::vector<ChildDef> children;
};

// Sets up all filters a sector could have, without regard to whether products match; buildSector
// removes the empty ones. The predicates outlive this function, so they hold their codes and
// numbers by value.
std::vector<GroupDef> sectorGroups(const DemoFixtures& f, const SectorFixture& sector, const std::vector<Line>& lines)
{
    ChildDef type{"type", "layer", "type", 1, {}};
    ChildDef series{"series", "layer", "series", 2, {}};
    ChildDef finish{"finish", "layer", "finish", 3, {}};
    for (const TypeFixture& t : f.types) {
        if (t.sector != sector.ident) continue;
        const std::string code = t.code;
        type.items.push_back(
            {code, {}, {}, Value{{"A426", {code}}}, [code](const Product& p) { return p.line->type->code == code; }});
    }
    for (const Line& l : lines) {
        if (l.type->sector != sector.ident) continue;
        const std::string code = l.code;
        series.items.push_back(
            {code, {}, {}, Value{{"A407", {code}}}, [code](const Product& p) { return p.line->code == code; }});
    }
    std::set<std::string> finishes;
    for (const ColourFixture& c : f.colours) {
        // Several colours may share a finish, which is one filter item; only the first of them
        // adds it.
        if (!finishes.insert(c.finish).second) continue;
        const std::string code = c.finish;
        finish.items.push_back({code, {}, {}, Value{{"C511", {code}}}, [code](const Product& p) {
                                    return p.colour && p.colour->finish == code;
                                }});
    }

    // Builds a condition on a column from comparison chains, with $1 in the place of the value:
    // flow_rate and "$1<6" give {"e:flow_rate": ["$1<6"]}. Several chains are alternatives, as the
    // long projection shows: over 200 or under 100.
    auto range = [](const char* column, std::vector<std::string> chains) {
        Value values = Value::array();
        for (auto& c : chains) values.push_back(c);
        return Value{{std::string("e:") + column, values}};
    };
    ChildDef flow{"flow", "layer", "flow", 2, {}};
    flow.items = {
        {"flow-low", "low", {}, range("flow_rate", {"$1<6"}), [](const Product& p) { return p.flow && *p.flow < 6; }},
        {"flow-medium",
         "medium",
         {},
         range("flow_rate", {"6<$1<12"}),
         [](const Product& p) { return p.flow && *p.flow > 6 && *p.flow < 12; }},
        {"flow-high",
         "high",
         {},
         range("flow_rate", {"12<$1"}),
         [](const Product& p) { return p.flow && *p.flow > 12; }},
    };
    ChildDef projection{"projection", "layer", "projection", 1, {}};
    projection.items = {
        {"projection-short",
         "short",
         {},
         range("width_mm", {"$1<150"}),
         [](const Product& p) { return p.projection && *p.projection < 150; }},
        {"projection-medium",
         "medium",
         {},
         range("width_mm", {"150<$1<200"}),
         [](const Product& p) { return p.projection && *p.projection > 150 && *p.projection < 200; }},
        {"projection-long",
         "long",
         {},
         range("width_mm", {"200<$1", "$1<100"}),
         [](const Product& p) { return p.projection && (*p.projection > 200 || *p.projection < 100); }},
    };
    // Diameters listed from large to small: this layer keeps data order.
    ChildDef diameter{"showerdiameter", "layer", "showerdiameter", 3, {}};
    // The key is the number as text, such as "300", while the condition holds the number itself.
    // There is no ident, so the name is written straight into the record and needs no translation.
    for (auto it = DIAMETERS.rbegin(); it != DIAMETERS.rend(); ++it) {
        const int d = *it;
        diameter.items.push_back({std::to_string(d),
                                  {},
                                  "Ø " + std::to_string(d) + " mm",
                                  Value{{"diameter_mm", {d}}},
                                  [d](const Product& p) { return p.diameter == d; },
                                  true});
    }
    // Has no items and is written all the same, so the technology group is present in every
    // sector.
    ChildDef eco{"eco", "checkbox", "eco", 9, {}};

    ChildDef mounting{"mounting", "layer", "mounting", std::nullopt, {}};
    for (const char* m : {"wall", "deck", "concealed"}) {
        const std::string value = m;
        mounting.items.push_back(
            {"mounting-" + value, value, {}, Value{{"mounting", {value}}}, [value](const Product& p) {
                 return p.mounting == value;
             }});
    }

    return {
        {"design", "design", {series, finish, type}},
        {"technology", "technology", {diameter, flow, projection, eco}},
        {"more", "", {mounting}},
    };
}

struct SectorBuild {
    Value record;
    // Text keys below the sector's prefix that the record makes the panel look up.
    std::vector<std::string> sectorKeys;
    // Full text keys ("sap." ...) with their texts.
    std::map<std::string, std::string> texts;
};

// Works in two passes over the groups: the first drops items without products and records the
// matches of the rest in `placed`, the second writes the record. In between, the products are used
// to find which items occur together.
SectorBuild buildSector(const DemoFixtures& f, const SectorFixture& sector, const std::vector<Line>& lines,
                        const std::vector<Product>& all)
{
    std::vector<const Product*> products;
    for (const Product& p : all)
        if (p.line->type->sector == sector.ident) products.push_back(&p);

    std::vector<GroupDef> groups = sectorGroups(f, sector, lines);
    // Matches of each item over the sector's products; items without a
    // product, and children left without items, are not written.
    struct Placed {
        const ItemDef* item;
        std::size_t layer; // running number of its layer
        std::vector<bool> matches;
    };
    std::vector<Placed> placed;
    std::size_t layerNumber = 0;
    for (GroupDef& g : groups) {
        for (ChildDef& c : g.children) {
            // Counted for every child, even one that ends up empty: the number only has to differ
            // between layers.
            ++layerNumber;
            auto& items = c.items;
            // Must come before the addresses of the items are stored below, as erasing moves the
            // items that remain. After this the item lists are left alone, so the pointers stay
            // valid.
            items.erase(std::remove_if(items.begin(), items.end(),
                                       [&](const ItemDef& item) {
                                           return std::none_of(products.begin(), products.end(),
                                                               [&](const Product* p) { return item.matches(*p); });
                                       }),
                        items.end());
            for (const ItemDef& item : items) {
                std::vector<bool> m(products.size());
                for (std::size_t i = 0; i < products.size(); ++i) m[i] = item.matches(*products[i]);
                placed.push_back({&item, layerNumber, std::move(m)});
            }
        }
    }

    // 1 for current products only, 2 for historical only, 3 for both. Items without a match are
    // gone by now, so 1 never stands for an empty item.
    auto statusOf = [&](const std::vector<bool>& m) {
        bool current = false, historical = false;
        for (std::size_t i = 0; i < m.size(); ++i)
            if (m[i]) (products[i]->historical ? historical : current) = true;
        return current && historical ? 3 : historical ? 2 : 1;
    };
    // Which items share a product, and in which programme (bit 1: a current
    // product, bit 2: a historical one), from each product's own items: a
    // product matches one item or none per layer, so this stays linear in
    // the products however many lines there are.
    const std::size_t n = placed.size();
    // A table of n by n bytes; the entry at x * n + y holds the programme bits of the products
    // that items x and y have in common.
    std::vector<unsigned char> shared(n * n, 0);
    std::vector<std::size_t> mine;
    for (std::size_t i = 0; i < products.size(); ++i) {
        mine.clear();
        for (std::size_t x = 0; x < n; ++x)
            if (placed[x].matches[i]) mine.push_back(x);
        const unsigned char bit = products[i]->historical ? 2 : 1;
        // Visits each pair in both directions, so the table is symmetric. Items of the same layer
        // are skipped, which also keeps an item from being related to itself. A historical product
        // of type WT in line AQN-WT, for example, sets bit 2 for that pair both ways.
        for (std::size_t x : mine)
            for (std::size_t y : mine)
                if (placed[x].layer != placed[y].layer) shared[x * n + y] |= bit;
    }
    // Turns one row of the table into lists of item keys, "1" for the current programme and "2"
    // for the historical one. A pair with both bits appears in both lists, and an empty list is
    // left out.
    auto relationOf = [&](std::size_t x) {
        Value current = Value::array(), historical = Value::array();
        for (std::size_t y = 0; y < n; ++y) {
            const unsigned char bits = shared[x * n + y];
            if (!bits) continue;
            // Diameter keys go out as numbers, 300 rather than "300"; the other keys stay text.
            const Value key = placed[y].item->numericKey ? Value(std::stoi(placed[y].item->key)) : Value(placed[y].item->key);
            if (bits & 1) current.push_back(key);
            if (bits & 2) historical.push_back(key);
        }
        Value r = Value::object();
        if (!current.empty()) r["1"] = std::move(current);
        if (!historical.empty()) r["2"] = std::move(historical);
        return r;
    };

    SectorBuild build;
    Value children = Value::object();
    // Index into `placed`. This pass must visit the items in the same order as the first one, and
    // each item must advance it exactly once, or statuses and relations would go to the wrong
    // items.
    std::size_t p = 0;
    for (const GroupDef& g : groups) {
        // Start of the text keys in this group: the low flow item gives
        // "technology.flow.low.name". A group without ident adds nothing, so the wall mounting
        // becomes "mounting.wall.name".
        const std::string G = g.ident.empty() ? "" : g.ident + ".";
        Value groupChildren = Value::object();
        for (const ChildDef& c : g.children) {
            Value child{{"type", c.type}, {"ident", c.ident}};
            if (c.order) child["order"] = *c.order;
            // Written with a fixed status instead of one computed from matches, as there are no
            // items to compute it from.
            if (c.type == "checkbox") {
                child["status"] = 3;
                groupChildren[c.key] = std::move(child);
                build.sectorKeys.push_back(G + c.ident + ".name");
                continue;
            }
            if (c.items.empty()) continue;
            Value items = Value::object();
            for (const ItemDef& item : c.items) {
                const std::size_t here = p++;
                Value v{{"status", statusOf(placed[here].matches)}, {"sap", item.sap}, {"relation", relationOf(here)}};
                // Items with neither ident nor name are the types, lines and finishes. Their texts
                // are stored under "sap." keys by writeProductDatabase, so no sector key is asked
                // for.
                if (!item.ident.empty()) {
                    v["ident"] = item.ident;
                    build.sectorKeys.push_back(G + c.ident + "." + item.ident + ".name");
                } else if (!item.name.empty()) {
                    v["name"] = item.name;
                }
                items[item.key] = std::move(v);
            }
            child["children"] = std::move(items);
            groupChildren[c.key] = std::move(child);
            build.sectorKeys.push_back(G + c.ident + ".name");
        }
        // Reached by a group whose layers all lost their items, such as "design" in a sector
        // without products; it adds no text keys either.
        if (groupChildren.empty()) continue;
        Value group{{"type", "group"}};
        if (!g.ident.empty()) {
            group["ident"] = g.ident;
            build.sectorKeys.push_back(G + "name");
        }
        group["children"] = std::move(groupChildren);
        children[g.key] = std::move(group);
    }
    build.record = Value{{"ident", sector.ident},
                         {"type", "sector"},
                         {"sap", {{"sector", {sector.ident}}}},
                         {"children", std::move(children)}};
    return build;
}

// ---- writing ------------------------------------------------------------

const char* const SCHEMA = R"(
CREATE TABLE "products" (
  "id" INTEGER PRIMARY KEY, "A407" TEXT NOT NULL, "A426" TEXT NOT NULL, "C511" TEXT NOT NULL,
  "sector" TEXT NOT NULL, "article" TEXT NOT NULL, "color_code" TEXT NOT NULL, "color_name" TEXT NOT NULL,
  "text_short" TEXT, "text_web" TEXT, "text_long" TEXT, "productline_text" TEXT, "vvs" TEXT,
  "item_historical" TEXT NOT NULL, "material" TEXT NOT NULL,
  "image_color" TEXT, "image_grey" TEXT, "image_linedrawing" TEXT, "image_dimdrawing" TEXT,
  "image_expdrawing" TEXT, "pq" TEXT,
  "price_a" REAL, "price_app" TEXT, "price_app_suffix" TEXT,
  "width_mm" INTEGER, "diameter_mm" INTEGER, "flow_rate" REAL, "eco" TEXT, "mounting" TEXT);
CREATE INDEX "products_A407" ON "products" ("A407");
CREATE INDEX "products_article" ON "products" ("article", "color_code");
CREATE TABLE "matrix" ("id" INTEGER PRIMARY KEY, "ident" TEXT NOT NULL, "data" TEXT NOT NULL);
CREATE TABLE "translations" ("key" TEXT PRIMARY KEY, "value" TEXT NOT NULL);
CREATE TABLE "tpi_relation" ("material" TEXT NOT NULL, "profile_id" TEXT NOT NULL, "Reihenfolge" INTEGER NOT NULL);
CREATE INDEX "tpi_relation_material" ON "tpi_relation" ("material");
CREATE TABLE "spare_parts" (
  "material" TEXT NOT NULL, "accessory" TEXT NOT NULL, "order" INTEGER NOT NULL, "position" TEXT NOT NULL,
  "name" TEXT NOT NULL, "spare_part" TEXT NOT NULL, "unit" TEXT NOT NULL, "replaced" TEXT NOT NULL);
CREATE INDEX "spare_parts_material" ON "spare_parts" ("material");
)";

// An absent measure is stored as NULL, not as 0, which a range condition could match.
SqlValue optionalValue(const std::optional<int>& v)
{
    return v ? SqlValue(*v) : SqlValue(nullptr);
}

void insertProducts(Connection& db, const std::vector<Product>& products)
{
    // The statement names no columns, so the values bound below must follow the 29 columns of
    // SCHEMA in order and number.
    auto insert = db.prepare(R"(INSERT INTO "products" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,
                                ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
    for (const Product& p : products) {
        const Line& l = *p.line;
        const std::string folder = "products/" + l.code + "/";
        const std::string series = escapeHtml(seriesName(l));
        const std::string type = escapeHtml(l.type->name);
        // Kept unescaped for the plain "color_name" column and escaped wherever it goes into HTML.
        // `series` and `type` are escaped from the start.
        const std::string colour = p.colour ? p.colour->name : "";
        std::string textLong = "<p>" + type + " der Serie " + series + " aus " + escapeHtml(p.materialText)
                               + ".</p><p>";
        for (std::size_t i = 0; i < p.features.size(); ++i) textLong += (i ? "<br/>" : "") + escapeHtml(p.features[i]);
        textLong += "</p>";
        if (!p.rareText.empty()) textLong += "<p>" + escapeHtml(p.rareText) + ".</p>";
        if (p.colour)
            textLong += "<p>Oberfläche: " + escapeHtml(colour) + " (" + escapeHtml(p.colour->finishName) + ")</p>";

        const bool withExploded = !l.spareParts.empty();
        // A missing colour is stored as empty text because those columns are NOT NULL. With
        // `pictures` at 0 a line has a colour and a grey picture, at 1 only the grey one, at 2
        // neither. The "eco" flag uses the bound of the low flow filter, 6, and is "no" for
        // products without a flow.
        insert.bindAll({
            p.id,
            l.code,
            l.type->code,
            p.colour ? p.colour->finish : "",
            l.type->sector,
            p.article,
            p.colour ? p.colour->code : "",
            colour,
            // The list row and the detail head the line's text over the
            // short text: the series over the type and finish.
            "<b>" + type + "</b>" + (p.colour ? " " + escapeHtml(colour) : ""),
            type + " " + series + (p.colour ? " in " + escapeHtml(colour) : "") + ", " + escapeHtml(p.features[0]),
            textLong,
            series,
            "VVS " + p.article.substr(0, 3) + " " + p.article.substr(3),
            p.historical ? "yes" : "no",
            p.material,
            l.pictures == 0 ? folder + "colour.png" : "-",
            l.pictures <= 1 ? folder + "grey.png" : "_",
            folder + "line.png",
            folder + "dimensions.png",
            withExploded ? folder + "exploded.png" : "",
            p.flow ? folder + "flow-pressure.png" : "-",
            p.priceA,
            p.priceA > 0 ? euros(p.priceA) : "auf Anfrage",
            p.priceA > 0 ? "UVP inkl. MwSt." : "",
            optionalValue(p.projection),
            optionalValue(p.diameter),
            p.flow ? SqlValue(*p.flow) : SqlValue(nullptr),
            p.flow && *p.flow < 6 ? "yes" : "no",
            p.mounting,
        });
        insert.fetch();
    }
}

// Draws from the same generator as the range itself, so it must run after makeProducts and go
// through the products in order.
void insertRelations(Connection& db, const DemoFixtures& f, const std::vector<Product>& products, SeededRandom& rng)
{
    auto tpi = db.prepare(R"(INSERT INTO "tpi_relation" VALUES (?, ?, ?))");
    auto spare = db.prepare(R"(INSERT INTO "spare_parts" VALUES (?, ?, ?, ?, ?, ?, ?, ?))");
    for (const Product& p : products) {
        const Line& l = *p.line;
        // Ten numbers are set aside per line: the line at index 12 has 400121 and, its index being
        // even, 400122 as well.
        const std::string lineDocument = std::to_string(400000 + l.index * 10 + 1);
        // The pointer difference is the position of the type in the fixture, so the type must be
        // an element of f.types and not a copy. The fourth type gets 300003.
        const std::string typeDocument = std::to_string(300000 + (l.type - f.types.data()));
        tpi.bindAll({p.material, lineDocument, 1});
        tpi.fetch();
        tpi.bindAll({p.material, typeDocument, 2});
        tpi.fetch();
        if (l.index % 2 == 0) {
            tpi.bindAll({p.material, std::to_string(400000 + l.index * 10 + 2), 3});
            tpi.fetch();
        }
        // A few materials name the same document twice.
        if (rng.chance(3)) {
            tpi.bindAll({p.material, lineDocument, 4});
            tpi.fetch();
        }
        // The list belongs to the line, so it is repeated for each of its materials. Orders go 10,
        // 20, 30 while positions go 1, 2, 3.
        for (std::size_t k = 0; k < l.spareParts.size(); ++k) {
            const SparePartFixture& part = f.spareParts[l.spareParts[k]];
            char number[48];
            // Built from the line and the position: index 12, first part, gives "E012001". The
            // widths are minimums, so an index over 999 makes the text longer instead of being
            // cut, and the buffer has room for that.
            std::snprintf(number, sizeof number, "E%03zu%03zu", l.index, k + 1);
            spare.bindAll({p.material, part.accessory, static_cast<int>(k + 1) * 10, std::to_string(k + 1), part.name,
                           number, part.unit, (l.index + k) % 9 == 0 ? "-1" : ""});
            spare.fetch();
        }
    }
}

} // namespace

void writeProductDatabase(const DemoFixtures& f, const ProductDatabaseOptions& options, const std::string& path)
{
    if (options.products < 1 || options.products > ProductDatabaseOptions::MAX_PRODUCTS)
        throw std::invalid_argument("the product count must lie between 1 and "
                                    + std::to_string(ProductDatabaseOptions::MAX_PRODUCTS));
    // The only source of chance in the run: the same seed, fixtures and product count lead to the
    // same rows.
    SeededRandom rng(options.seed);
    const std::vector<Line> lines = makeLines(f, options.products, rng);
    const std::vector<Product> products = makeProducts(f, lines, options.products, rng);

    // A key that occurs twice in the fixture keeps its first text, as building a map from a range
    // does not overwrite.
    std::map<std::string, std::string> sectorTexts(f.sectorTexts.begin(), f.sectorTexts.end());
    std::map<std::string, std::string> texts(f.globalTexts.begin(), f.globalTexts.end());
    std::vector<std::pair<int, SectorBuild>> sectors;
    for (const SectorFixture& s : f.sectors) {
        SectorBuild b = buildSector(f, s, lines, products);
        const std::string prefix = "product-matrix.sidebar." + s.ident + ".";
        texts[prefix + "name"] = s.name;
        for (const std::string& key : b.sectorKeys) {
            // The keys come from what buildSector really wrote, so a text is required only if a
            // filter in the record uses it. The same fixture text serves every sector, stored once
            // under each sector's prefix.
            auto text = sectorTexts.find(key);
            if (text == sectorTexts.end()) throw std::runtime_error("texts-sector.txt has no text for \"" + key + "\"");
            texts[prefix + key] = text->second;
        }
        sectors.emplace_back(s.id, std::move(b));
    }
    // Generated names replace a global text with the same key. Finishes shared by several colours
    // are assigned repeatedly, and the last name stands.
    for (const Line& l : lines) texts["sap.A407." + l.code + ".name"] = seriesName(l) + " " + l.type->name;
    for (const TypeFixture& t : f.types) texts["sap.A426." + t.code + ".name"] = t.name;
    for (const ColourFixture& c : f.colours) texts["sap.C511." + c.finish + ".name"] = c.finishName;

    // Rows are inserted in a fixed order, since the layout of the file depends on it.
    writeDatabaseFile(path, [&](Connection& db) {
        db.execute(SCHEMA);
        insertProducts(db, products);
        insertRelations(db, f, products, rng);
        auto matrix = db.prepare(R"(INSERT INTO "matrix" VALUES (?, ?, ?))");
        for (const auto& [id, b] : sectors) {
            matrix.bindAll({id, b.record.at("ident").get<std::string>(), platform::toJson(b.record)});
            matrix.fetch();
        }
        auto translation = db.prepare(R"(INSERT INTO "translations" VALUES (?, ?))");
        // The map gives its keys sorted and without duplicates, which satisfies the primary key of
        // "translations" and keeps the order independent of how the texts were gathered.
        for (const auto& [key, value] : texts) {
            translation.bindAll({key, value});
            translation.fetch();
        }
    });
}

} // namespace demodb
