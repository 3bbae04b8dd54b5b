#pragma once

#include "platform/core/Value.h"

#include <string>

namespace demodb {

// Writes the FAQ database (tables faq_categories, faq_category_items,
// faq_items) from the FAQ fixture:
//   {"categories": [{"id", "name", "children": [subcategories]}],
//    "entries": [{"id", "categories": [category ids], "question", "answer"}]}
// Categories and entries keep the fixture's order as their "order".
// std::invalid_argument naming what does not fit (an entry in an unknown
// category, an id twice).
void writeFaqDatabase(const platform::Value& faq, const std::string& path);

// Reads the fixture; std::runtime_error when it cannot be read or is no JSON.
platform::Value readFaqFixture(const std::string& path);

} // namespace demodb
