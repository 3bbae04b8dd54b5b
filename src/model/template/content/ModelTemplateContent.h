#pragma once

#include "model/template/ModelTemplateBase.h"
#include "model/template/content/block/ModelTemplateBlockBase.h"

namespace model::tmpl::content {

// A vertical run of blocks.
class ModelTemplateContentBlockContainer {
public:
    static constexpr const char* TYPE_BLOCK_CONTAINER = "block-container";
    static constexpr const char* TYPE_TEASER_CONTAINER = "teaser-container";

    // "block-container", or "teaser-container" for a slide's teaser.
    base::Text type;
    // Empty when the container has blocks of no known keyword; none when it has none.
    base::List<block::ModelTemplateBlockBase> blocks;
};

// A content page ("content"), also the content of each slide.
class ModelTemplateContent final : public ModelTemplateBase {
public:
    // Empty when the file has containers of other types only; none when it has none.
    base::List<ModelTemplateContentBlockContainer> contents;
};

} // namespace model::tmpl::content
