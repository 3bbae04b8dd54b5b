#pragma once

#include "model/base/ModelMeta.h"

namespace model::tmpl::content::block {

// Base of every block record. Each block class derives directly from it and
// is final, so the class alone tells which view shows a record.
class ModelTemplateBlockBase {
public:
    virtual ~ModelTemplateBlockBase() = default;

    // The block keyword as written.
    base::Text type;
    // Paddings and height ("dimension"), the head image's text places
    // ("dimension-headline", "dimension-subline"), "slide" / "dragable".
    std::shared_ptr<base::ModelMeta> meta;

protected:
    ModelTemplateBlockBase() = default;
    ModelTemplateBlockBase(const ModelTemplateBlockBase&) = default;
    ModelTemplateBlockBase& operator=(const ModelTemplateBlockBase&) = default;
};

} // namespace model::tmpl::content::block
