#pragma once

#include "model/base/ModelParameter.h"
#include "model/template/faq/ModelTemplateFaq.h"
#include "platform/file/FilePath.h"
#include "../productsearch/ProductSearchFixture.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace faqtest {

// The FAQ fixture database, built from its SQL script (and any extra SQL)
// into a file.
inline std::string buildDatabase(const std::string& path, const std::string& extraSql = {})
{
    return productsearchtest::buildDatabaseFrom("faq/faq.sql", path, extraSql);
}

// A FAQ model whose "database" is the file URL of `databaseFile` (as the
// content reader resolves it) with every text of the panel and template.
inline std::shared_ptr<model::tmpl::faq::ModelTemplateFaq> faqModel(const std::string& databaseFile)
{
    auto model = std::make_shared<model::tmpl::faq::ModelTemplateFaq>();
    model->parameters = std::make_shared<model::base::ModelParameterCollection>();
    model->parameters->addParam(std::make_shared<model::base::ModelParameter>(
        "database", model::base::ModelParameter::Value{platform::file::toUrl(databaseFile)}));
    model->translations.emplace();
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
             {"headline", "FAQ"},
             {"input-search", "Suchbegriff"},
             {"category", "Kategorie"},
             {"input-default-category", "Kategorie wählen"},
             {"subcategory", "Unterkategorie"},
             {"input-default-subcategory", "Alle Unterkategorien"},
             {"button-submit", "Suchen"},
             {"teaser-category-headline", "Kategorie"},
             {"teaser-category-copy", "Wählen Sie eine Kategorie."},
             {"teaser-subcategory-headline", "Unterkategorie"},
             {"teaser-subcategory-copy", "Grenzen Sie die Suche ein."},
             {"error-result-empty", "Nichts gefunden"},
             {"extend-result-button", "Mehr"},
             {"extend-result-copy-prefix", "Noch"},
             {"extend-result-copy-suffix", "Einträge"}}) {
        model->translations->set(key, text);
    }
    return model;
}

} // namespace faqtest
