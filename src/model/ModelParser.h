#pragma once

#include "model/base/ModelFile.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace model {

// The one reader of the catalogue's XML content files: the resources file
// "application/data/resources.xml" and the template files. It turns a file
// into records and answers nullptr for anything it cannot use, never a
// partly built record. Nothing is cached: each read opens the file anew, and
// the parsed document is freed as soon as the records are built.
//
// The result is a resources::ModelResources for a resources file and one of
// the final subclasses of tmpl::ModelTemplateBase for a template file; tell
// them apart with std::dynamic_pointer_cast.
//
// Paths inside the content are relative to the base directory and resolve to
// percent-encoded file URLs; a path that is absolute or leaves the base
// directory is refused and its value stays none. The reader applies the
// current model::AppFacts and model::base::ThemeScale.
class ModelParser {
public:
    ModelParser() = delete;

    // The directory every relative path of the content is resolved against;
    // none until set. Reads before it is set refuse every path.
    static void setBase(std::optional<std::string> directory);
    static const std::optional<std::string>& getBase();

    // Reads the file at a native path.
    static std::shared_ptr<base::ModelFile> parseFile(const std::optional<std::string>& file);
    // Reads the file named by a file URL ("file", "app", "app-storage").
    static std::shared_ptr<base::ModelFile> parseUrl(std::string_view url);
    // Reads the file at a path relative to the base directory.
    static std::shared_ptr<base::ModelFile> parseSource(std::string_view path);
};

} // namespace model
