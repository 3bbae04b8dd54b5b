/*
 * Tests how a sector record, a tree of groups, layers and items with relation lists, is cut down
 * to one programme, put into display order and asked which items can still be chosen. reduce and
 * relationLists change the record in place for a programme number; convert then builds sorted
 * lists from it, and available answers a choice, in some cases with a database query. Expected
 * keys are compared as vectors, so a wrong order fails just as a missing key does.
 */
#include "screen/component/productsearch/ProductSearchMatrix.h"
#include "screen/component/productsearch/ProductSearchStructureConverter.h"

#include "platform/sql/Connection.h"
#include "platform/sql/SqlError.h"

#include "ProductSearchFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using platform::Value;
using screen::component::productsearch::ProductSearchMatrix;
using screen::component::productsearch::ProductSearchStructureConverter;
using Keys = std::vector<std::string>;

static_assert(!std::is_default_constructible_v<ProductSearchStructureConverter>);
static_assert(!std::is_default_constructible_v<ProductSearchMatrix>);

class ProductSearchMatrixTest : public productsearchtest::ProductSearchFixture {
protected:
    // Both steps get the same programme number and work on a separate record, so nothing done for
    // one programme reaches the next case. The display and availability tests start from this
    // reduced state.
    Value prepared(int program)
    {
        Value record = sectorRecord();
        ProductSearchMatrix::reduce(record, program);
        ProductSearchMatrix::relationLists(record, program);
        return record;
    }
};

// The keys of a converted list, and of each converted child list below it.
Keys ids(const Value& list)
{
    Keys keys;
    for (const auto& node : list) keys.push_back(node["id"].get<std::string>());
    return keys;
}

// The reference points into list, so the converted value has to outlive it. ASSERT macros cannot
// be used in a function that returns a value, so a missing id only records a failure, and the
// static value gives the caller something to refer to.
const Value& convertedChild(const Value& list, const std::string& id)
{
    for (const auto& node : list) {
        if (node["id"] == id) return node;
    }
    static const Value none;
    ADD_FAILURE() << "no child " << id;
    return none;
}

TEST(ProductSearchMatrixKeys, KeysReadAsTexts)
{
    EXPECT_EQ(ProductSearchMatrix::keyText(Value(5)), "5");
    // A whole number stored as floating point loses its fraction, so 5 and 5.0 give the same key,
    // while the text "05" keeps its zero and stays a different one.
    EXPECT_EQ(ProductSearchMatrix::keyText(Value(5.0)), "5");
    EXPECT_EQ(ProductSearchMatrix::keyText(Value(-3)), "-3");
    EXPECT_EQ(ProductSearchMatrix::keyText(Value("05")), "05");
    EXPECT_EQ(ProductSearchMatrix::keyText(Value(2.5)), "2.5");
}

TEST_F(ProductSearchMatrixTest, ProgrammeFlags)
{
    EXPECT_EQ(ProductSearchMatrix::availablePrograms(sectorRecord(1)), 3);
    EXPECT_EQ(ProductSearchMatrix::availablePrograms(sectorRecord(3)), 0);
    // The checkbox has status 2 and the item below the untyped layer has status 3. The expected
    // answer is 2, so the statuses are not simply joined, which would give 3.
    EXPECT_EQ(ProductSearchMatrix::availablePrograms(Value::parse(
                  R"({"children":{"g":{"children":{"c":{"type":"checkbox","status":2},"l":{"children":{"i":{"status":3}}}}}}})")),
              2);
    EXPECT_EQ(ProductSearchMatrix::availablePrograms(Value::parse(R"({"children":{"g":{"type":"group"}}})")), 0);
}

struct ReductionCase {
    int program;
    // Per group key: its children's keys; per layer key: its items' keys.
    std::vector<std::pair<std::string, Keys>> groups;
    std::vector<std::pair<std::string, Keys>> layers;
};

TEST_F(ProductSearchMatrixTest, ReductionByProgramme)
{
    // White belongs to both programmes, chrome to 1 and item 5 to 2, so programme 3 shows the
    // three together. A group that loses its last child goes as well: g3 is absent for programme 1
    // and g2 for programme 2.
    const ReductionCase cases[] = {
        {1,
         {{"g1", {"type", "colour", "dia"}}, {"g2", {"extra"}}},
         {{"type", {"mixer", "valve", "odd"}}, {"colour", {"chrome", "white"}}, {"dia", {"300", "100"}}}},
        {2,
         {{"g1", {"type", "colour", "eco"}}, {"g3", {"hist"}}},
         {{"type", {"tap", "valve"}}, {"colour", {"white", "5"}}, {"hist", {"old1"}}}},
        {3,
         {{"g1", {"type", "colour", "eco", "dia"}}, {"g2", {"extra"}}, {"g3", {"hist"}}},
         {{"type", {"mixer", "tap", "valve", "odd"}}, {"colour", {"chrome", "white", "5"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Value record = sectorRecord();
        ProductSearchMatrix::reduce(record, c.program);
        Keys groups;
        for (const auto& [key, group] : record["children"].items()) groups.push_back(key);
        Keys expectedGroups;
        for (const auto& [key, children] : c.groups) expectedGroups.push_back(key);
        EXPECT_EQ(groups, expectedGroups);
        for (const auto& [key, children] : c.groups) {
            Keys got;
            for (const auto& [child, value] : record["children"][key]["children"].items()) got.push_back(child);
            EXPECT_EQ(got, children) << key;
        }
        for (const auto& [layer, items] : c.layers) {
            Keys got;
            for (const auto& [group, value] : record["children"].items()) {
                // A case names a layer without its group, so the groups are searched for it. If
                // none has it, got stays empty and the comparison fails.
                if (!value["children"].contains(layer)) continue;
                for (const auto& [item, v] : value["children"][layer]["children"].items()) got.push_back(item);
            }
            EXPECT_EQ(got, items) << layer;
        }
    }
}

// A group that had no children before the call must stay, whether children is empty or absent,
// unlike one that reduce itself has emptied.
TEST_F(ProductSearchMatrixTest, ReductionLeavesGroupWithoutChildrenAlone)
{
    Value record = Value::parse(R"({"children":{"empty":{"type":"group","children":{}},"bare":{"type":"group"}}})");
    ProductSearchMatrix::reduce(record, 1);
    EXPECT_TRUE(record["children"].contains("empty"));
    EXPECT_TRUE(record["children"].contains("bare"));
}

TEST_F(ProductSearchMatrixTest, RelationListsByProgramme)
{
    struct Case {
        int program;
        const char* layer;
        const char* item;
        Value list;
    };
    // For programme 3 the list of programme 1 comes first and that of 2 follows: chrome gets
    // mixer, valve, 300, odd, then tap. The records are not reduced here, so tap still names
    // chrome for programme 2, although reduce would drop chrome there.
    const Case cases[] = {
        {1, "colour", "chrome", Value::array({"mixer", "valve", "300", "odd"})},
        {2, "colour", "chrome", Value::array({"tap"})},
        {3, "colour", "chrome", Value::array({"mixer", "valve", "300", "odd", "tap"})},
        {3, "colour", "white", Value::array({"mixer", "valve", "100", "300"})},
        {2, "type", "valve", Value::array()},
        {1, "type", "odd", Value::array()},
        {2, "type", "tap", Value::array({"chrome", 5})},
    };
    for (const auto& c : cases) {
        Value record = sectorRecord();
        ProductSearchMatrix::relationLists(record, c.program);
        const Value* list = ProductSearchMatrix::getRelation(record, c.layer, c.item);
        // An item without relations gives an empty list, as valve does for programme 2; a null
        // pointer stands for an unknown layer or item.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(*list, c.list) << c.program << " " << c.item;
    }
    EXPECT_EQ(ProductSearchMatrix::getRelation(sectorRecord(), "colour", "nothing"), nullptr);
    EXPECT_EQ(ProductSearchMatrix::getRelation(sectorRecord(), "nolayer", "chrome"), nullptr);
}

// Items follow their names, not the data: for programme 3 tap moves ahead of mixer. Comparing
// UTF-8 bytes could not put "ä" before "m", since its first byte is higher than that of any ASCII
// letter.
TEST_F(ProductSearchMatrixTest, DisplayOrderByProgramme)
{
    struct Case {
        int program;
        Keys groups;
        Keys firstGroup;
        Keys colour;
        Keys type;
    };
    const Case cases[] = {
        // Layers by `order` (colour 1, type 2), then those without, in data order.
        {1, {"g1", "g2"}, {"colour", "type", "dia"}, {"chrome", "white"}, {"mixer", "valve", "odd"}},
        {2, {"g1", "g3"}, {"colour", "type", "eco"}, {"5", "white"}, {"tap", "valve"}},
        // German order: "ähnlich" before "mischer".
        {3, {"g1", "g2", "g3"}, {"colour", "type", "eco", "dia"}, {"chrome", "5", "white"},
         {"tap", "mixer", "valve", "odd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const Value record = prepared(c.program);
        const Value before = record;
        const Value converted = ProductSearchStructureConverter::convert(record);
        EXPECT_EQ(record, before);
        EXPECT_EQ(converted["ident"], "bath");
        EXPECT_EQ(converted["type"], "sector");
        EXPECT_EQ(ids(converted["children"]), c.groups);
        const Value& g1 = convertedChild(converted["children"], "g1");
        EXPECT_EQ(g1["name"], "fittings");
        EXPECT_EQ(ids(g1["children"]), c.firstGroup);
        EXPECT_EQ(ids(convertedChild(g1["children"], "colour")["children"]), c.colour);
        EXPECT_EQ(ids(convertedChild(g1["children"], "type")["children"]), c.type);
    }
}

// The items of dia stay as the data has them, 300 before 100, where colour and type are sorted by
// name. The group g2 has no ident in the result and is named by its key.
TEST_F(ProductSearchMatrixTest, ShowerDiameterKeepsDataOrderAndItemsKeepTheirMembers)
{
    const Value converted = ProductSearchStructureConverter::convert(prepared(1));
    const Value& g1 = convertedChild(converted["children"], "g1");
    EXPECT_EQ(ids(convertedChild(g1["children"], "dia")["children"]), (Keys{"300", "100"}));
    const Value& chrome = convertedChild(convertedChild(g1["children"], "colour")["children"], "chrome");
    EXPECT_EQ(chrome["name"], "Chrom");
    EXPECT_EQ(chrome["status"], 1);
    EXPECT_EQ(chrome["sap"], Value::parse(R"({"color_code":["100"]})"));
    EXPECT_EQ(chrome["relation"], Value::array({"mixer", "valve", "300", "odd"}));
    const Value& g2 = convertedChild(converted["children"], "g2");
    EXPECT_EQ(g2["name"], "g2");
    EXPECT_FALSE(g2.contains("ident"));
}

TEST_F(ProductSearchMatrixTest, OrderTiesAndLayersWithoutIdentKeepDataOrder)
{
    // Layer c has order 0 and comes first; a and b share order 1 and keep their data order. Layer
    // a has no ident, so Z stays before Y. In b the names are compared without regard to case: w,
    // named "a", moves to the front, while "b" and "B" tie and z stays before y.
    const Value record = Value::parse(R"({"children":{"g":{"type":"group","children":{
        "a":{"type":"layer","order":1,"children":{"z":{"name":"Z"},"y":{"name":"Y"}}},
        "b":{"type":"layer","ident":"x","order":1,"children":{"z":{"name":"b"},"y":{"name":"B"},"w":{"name":"a"}}},
        "c":{"type":"layer","order":0}}}}})");
    const Value converted = ProductSearchStructureConverter::convert(record);
    const Value& g = converted["children"][0];
    EXPECT_EQ(ids(g["children"]), (Keys{"c", "a", "b"}));
    EXPECT_EQ(ids(convertedChild(g["children"], "a")["children"]), (Keys{"z", "y"}));
    EXPECT_EQ(ids(convertedChild(g["children"], "b")["children"]), (Keys{"w", "z", "y"}));
}

struct AvailabilityCase {
    const char* name;
    int program;
    const char* options;
    // No value means that nothing restricts the items; an empty list means that none is left.
    std::optional<Keys> available;
    bool queries;
};

class ProductSearchAvailabilityTest : public ProductSearchMatrixTest,
                                      public ::testing::WithParamInterface<AvailabilityCase> {};

TEST_P(ProductSearchAvailabilityTest, AvailableItems)
{
    const auto& c = GetParam();
    const Value record = prepared(c.program);
    platform::sql::Connection connection;
    // A case that runs no query must not need the database at all.
    if (c.queries) connection.openReadOnly(databaseFile);
    const auto available = ProductSearchMatrix::available(record, Value::parse(c.options), connection, "products");
    EXPECT_EQ(available, c.available);
}

// A single choice needs no query: the relation list of the item is followed by the items of its
// own layer, so chrome gives mixer, valve, 300, odd, then chrome and white. With two related
// choices the confirmed candidates come first and the chosen items last: 300, white, valve. An
// empty relation list does not narrow the other choice, and two empty ones give an empty answer
// without a query.
INSTANTIATE_TEST_SUITE_P(
    Sector, ProductSearchAvailabilityTest,
    ::testing::Values(
        AvailabilityCase{"NoChoice", 1, "{}", std::nullopt, false},
        AvailabilityCase{"NoOptions", 1, "null", std::nullopt, false},
        AvailabilityCase{"OneLayer", 1, R"({"colour":["chrome"]})",
                         Keys{"mixer", "valve", "300", "odd", "chrome", "white"}, false},
        AvailabilityCase{"OneLayerNumberKeys", 2, R"({"type":["tap"]})", Keys{"chrome", "5", "tap", "valve"}, false},
        AvailabilityCase{"OneLayerEmptyList", 1, R"({"dia":["100"]})", Keys{"300", "100"}, false},
        AvailabilityCase{"TwoRelatedLayers", 1, R"({"colour":["white"],"type":["valve"]})",
                         Keys{"300", "white", "valve"}, true},
        AvailabilityCase{"CandidateWithoutProduct", 1, R"({"colour":["white"],"type":["mixer"]})",
                         Keys{"100", "white", "mixer"}, true},
        AvailabilityCase{"EmptyListBesideChoice", 1, R"({"colour":["chrome"],"dia":["100"]})",
                         Keys{"mixer", "valve", "300", "odd", "chrome"}, true},
        AvailabilityCase{"TwoEmptyLists", 1, R"({"type":["odd"],"dia":["100"]})", Keys{}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// available passes the engine's error on instead of answering with an empty list. In the filter
// tests the same ghost option has to end as Outcome::None.
TEST_F(ProductSearchMatrixTest, RefusedConfirmationIsThrown)
{
    const Value record = prepared(1);
    platform::sql::Connection connection;
    connection.openReadOnly(databaseFile);
    // The ghost's condition names a column the products table lacks.
    EXPECT_THROW(ProductSearchMatrix::available(record, Value::parse(R"({"type":["mixer"],"extra":["ghost"]})"),
                                                connection, "products"),
                 platform::sql::SqlError);
}

} // namespace
