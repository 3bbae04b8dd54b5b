#pragma once

#include "screen/template/content/TemplateBlockBase.h"

namespace screen::tmpl::content {

// Base of the text and separator blocks: they load nothing, take no input
// and never send "ready". The content layer is untouchable (taps go
// through), the content is built once, and when anything was built the
// block is flattened on the next frame.
class TemplateBlockStatic : public TemplateBlockBase {
public:
    using TemplateBlockBase::TemplateBlockBase;

protected:
    void _initialize() final;
    // Builds into _content; answers whether anything was built.
    virtual bool _build() = 0;
};

} // namespace screen::tmpl::content
