#pragma once

#include "demo-db/DemoFixtures.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace demodb {

// The table names of the demo product database, which the product-search
// template names in its parameters.
namespace tables {
inline constexpr const char* PRODUCTS = "products";
inline constexpr const char* MATRIX = "matrix";
inline constexpr const char* TRANSLATIONS = "translations";
inline constexpr const char* TPI_RELATION = "tpi_relation";
inline constexpr const char* SPARE_PARTS = "spare_parts";
} // namespace tables

struct ProductDatabaseOptions {
    // Products (an article in one colour) in all; at most MAX_PRODUCTS.
    std::size_t products = 3000;
    std::uint64_t seed = 1;

    static constexpr std::size_t MAX_PRODUCTS = 90000;
    // Products per product line, about, and the most lines there are.
    static constexpr std::size_t LINE_SIZE = 25;
    static constexpr std::size_t MAX_LINES = 2000;
};

// Generates the product database from the fixture lists: product lines of
// every series (one per series and type first, then further model lines, one
// for every LINE_SIZE products, at most MAX_LINES in all), articles in several colours, current and historical, with
// prices, texts, pictures and drawings per line; one matrix row per sector
// whose record's groups, layers, checkboxes and items filter over real
// columns, with the relations and statuses the products give; every text the
// filter panel and the result screens look up; the TPI relation and the spare
// parts of the lines with an exploded drawing. One seed and size give the
// same bytes. std::invalid_argument for a size out of range.
void writeProductDatabase(const DemoFixtures& fixtures, const ProductDatabaseOptions& options, const std::string& path);

} // namespace demodb
