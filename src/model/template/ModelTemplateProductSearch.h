#pragma once

#include "model/base/ModelImage.h"
#include "model/base/ModelParameter.h"
#include "model/template/ModelTemplateBase.h"

namespace model::tmpl {

// The product search ("product-search").
class ModelTemplateProductSearch final : public ModelTemplateBase {
public:
    // A label for some of a product's TPI documents: the document ids (without
    // ".pdf") it names and the text shown for them.
    struct TpiLabel {
        std::vector<std::string> files;
        base::Text text;
    };

    // "teaser" is shown by the search.
    base::Table<base::ModelImage> images;
    // "database" (relative to the build directory, resolved by the search
    // itself) and the table names.
    std::shared_ptr<base::ModelParameterCollection> parameters;
    // The search's texts, "product-detail-tpi" among them.
    base::TextTable translations;
    // Entries with at least one file and a text; none when there is none.
    std::optional<std::vector<TpiLabel>> tpiFilter;

    // The label of a TPI document: none without translations; else the text
    // of the first entry that lists the id; else "product-detail-tpi".
    base::Text getTpiLabel(std::string_view id) const;
};

} // namespace model::tmpl
