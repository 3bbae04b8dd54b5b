#pragma once

#include <string>
#include <utility>
#include <vector>

namespace demodb {

struct SeriesFixture {
    std::string name;
    // The stem of its product-line codes ("AQN" makes "AQN-WT").
    std::string stem;
};

struct TypeFixture {
    // The A426 code.
    std::string code;
    std::string name;
    // The ident of the matrix sector it belongs to.
    std::string sector;
    double basePrice = 0;
};

struct ColourFixture {
    std::string code;
    std::string name;
    // The C511 finish code and its name.
    std::string finish;
    std::string finishName;
};

struct SectorFixture {
    int id = 0;
    std::string ident;
    std::string name;
};

struct SparePartFixture {
    std::string name;
    std::string unit;
    std::string accessory;
};

// The fixture lists under demo/products/: one record a line, fields
// separated by "|", lines starting with "#" and empty lines skipped.
struct DemoFixtures {
    std::vector<SeriesFixture> series;
    std::vector<TypeFixture> types;
    std::vector<ColourFixture> colours;
    std::vector<SectorFixture> sectors;
    std::vector<SparePartFixture> spareParts;
    std::vector<std::string> materials;
    std::vector<std::string> features;
    // Model names of the product lines beyond one per series and type.
    std::vector<std::string> models;
    // Sentences each put into one product's long text alone.
    std::vector<std::string> rareTexts;
    // Full key to text.
    std::vector<std::pair<std::string, std::string>> globalTexts;
    // Key below a sector's prefix to text.
    std::vector<std::pair<std::string, std::string>> sectorTexts;

    // std::runtime_error naming the file and line that does not fit.
    static DemoFixtures load(const std::string& productsDirectory);
};

} // namespace demodb
