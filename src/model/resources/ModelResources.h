#pragma once

#include "model/base/ModelFile.h"
#include "model/base/ModelImage.h"
#include "model/base/ModelMeta.h"
#include "model/resources/ModelNavigationItem.h"

namespace model::resources {

// The resources file "application/data/resources.xml" of the installed catalogue.
class ModelResources final : public base::ModelFile {
public:
    std::shared_ptr<base::ModelMeta> meta;
    base::Table<base::ModelImage> images;
    // The top level of the main navigation, in document order.
    base::List<ModelNavigationItem> navigation;
    // File URLs of the file's links by type.
    base::TextTable links;
    // The catalogue's texts by key; a key may hold the empty text.
    base::TextTable translations;

    // Translations present and at least one navigation item.
    bool valid() const { return translations.has_value() && navigation.has_value() && !navigation->empty(); }
};

} // namespace model::resources
