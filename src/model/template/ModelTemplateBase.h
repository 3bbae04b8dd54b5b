#pragma once

#include "model/base/ModelButton.h"
#include "model/base/ModelFile.h"
#include "model/base/ModelMeta.h"

namespace model::tmpl {

// Base of every template record. Each template class derives directly from
// it and is final, so the class alone tells which screen shows a record.
class ModelTemplateBase : public base::ModelFile {
public:
    // The template keyword of the file; none on slides.
    base::Text type;
    // The buttons of the context-menu bar while the template is shown.
    base::List<base::ModelButton> contextMenu;
    // "context" / "force-menu", "settings" / "elasticity", "settings" / "auto-padding".
    std::shared_ptr<base::ModelMeta> meta;

protected:
    ModelTemplateBase() = default;
};

} // namespace model::tmpl
