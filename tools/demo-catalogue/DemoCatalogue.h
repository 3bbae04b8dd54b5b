#pragma once

#include <string>
#include <vector>

namespace democatalogue {

struct DemoCatalogueOptions {
    // The project's demo/ folder: texts, the loyalty state, the product and
    // FAQ fixtures.
    std::string sourceDir;
    // Where the catalogue folder ("catalogue", in the catalogue service's
    // layout) and the technical documents ("tpi") are written; both are made
    // anew.
    std::string outputDir;
    // The ffmpeg program that makes the videos from its test sources.
    std::string ffmpeg = "ffmpeg";
};

// One market of the demo and the languages it offers.
struct DemoMarket {
    std::string code;
    std::string name;
    std::vector<std::string> languages;
    bool preview = false;
};

// The demo's markets: "de" (the default) in German and English, "at" in
// German, "ch" in German, French and English, "gb" in English and "lab",
// offered only under the preview restriction.
const std::vector<DemoMarket>& demoMarkets();

// The revisions written: "1", current, and "2", which changes pages and
// pictures, adds a page, removes a file and changes a package's variants.
inline const std::vector<std::string> DEMO_REVISIONS{"1", "2"};

// Writes the whole demo catalogue; the same sources give the same bytes.
// std::runtime_error naming what failed.
void writeDemoCatalogue(const DemoCatalogueOptions& options);

} // namespace democatalogue
