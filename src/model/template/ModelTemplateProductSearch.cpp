/*
 * Finds a document's label by scanning the filter entries in order before falling back to a
 * general translation.
 */
#include "model/template/ModelTemplateProductSearch.h"

#include <algorithm>

namespace model::tmpl {

base::Text ModelTemplateProductSearch::getTpiLabel(std::string_view id) const
{
    if (!translations) return std::nullopt;
    if (tpiFilter) {
        for (const auto& entry : *tpiFilter) {
            if (!entry.text || entry.files.empty()) continue;
            if (std::find(entry.files.begin(), entry.files.end(), id) != entry.files.end()) return entry.text;
        }
    }
    // An empty text stored under this key is returned as it is, not as none.
    if (const std::string* t = translations->find("product-detail-tpi")) return *t;
    return std::nullopt;
}

} // namespace model::tmpl
