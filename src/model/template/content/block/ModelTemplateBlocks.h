#pragma once

#include "model/base/ModelBrochureLink.h"
#include "model/base/ModelClickArea.h"
#include "model/base/ModelGalleryItem.h"
#include "model/base/ModelImage.h"
#include "model/base/ModelIntent.h"
#include "model/base/ModelVideo.h"
#include "model/template/content/block/ModelTemplateBlockBase.h"

namespace model::tmpl::content::block {

// One column of a "home" block.
class ModelTemplateBlockHomeContainer {
public:
    // An invisible area on the block's background that fires its "default" intent.
    std::shared_ptr<base::ModelClickArea> clickArea;
    // "left", "middle" or "right"; the key in the block's column table.
    base::Text type;
    base::Text subline;
    // The column's links: one button per intent with a "title" parameter, by linkage.
    base::Table<base::ModelIntent> intents;
};

// One column of a "home-variant-2" block.
class ModelTemplateBlockHomeContainerVariant2 {
public:
    base::Text type;
    base::Text subline;
    // One button per intent with a "title" parameter whose target exists, by linkage.
    base::Table<base::ModelIntent> intents;
    std::shared_ptr<base::ModelImage> image;
};

// One tile of an "image-tiles" block.
class ModelTemplateBlockImageTile {
public:
    base::Text headline;
    // Required: the reader keeps only tiles that have one.
    std::shared_ptr<base::ModelImage> image;
    // "default" fires when the tile is tapped.
    base::Table<base::ModelIntent> intents;

    bool valid() const { return image != nullptr; }
};

// "home"
class ModelTemplateBlockHome final : public ModelTemplateBlockBase {
public:
    // The background.
    std::shared_ptr<base::ModelImage> image;
    base::Text headline;
    base::Table<ModelTemplateBlockHomeContainer> container;
};

// "home-variant-2"
class ModelTemplateBlockHomeVariant2 final : public ModelTemplateBlockBase {
public:
    std::shared_ptr<base::ModelImage> logo;
    base::Text headline;
    base::Table<ModelTemplateBlockHomeContainerVariant2> container;
};

// "head-image"
class ModelTemplateBlockHeadImage final : public ModelTemplateBlockBase {
public:
    base::Text headline;
    base::Text subline;
    std::shared_ptr<base::ModelImage> image;
};

// "headline"
class ModelTemplateBlockHeadline final : public ModelTemplateBlockBase {
public:
    base::Text text;
};

// "subline"
class ModelTemplateBlockSubline final : public ModelTemplateBlockBase {
public:
    base::Text text;
};

// "copy"; the text may carry HTML markup, shown as HTML.
class ModelTemplateBlockCopy final : public ModelTemplateBlockBase {
public:
    base::Text text;
};

// "fond-head-subline-copy"; the copy is shown as HTML.
class ModelTemplateBlockFondHeadSublineCopy final : public ModelTemplateBlockBase {
public:
    base::Text headline;
    base::Text subline;
    base::Text copy;
};

// "gallery-slider-horizontal"
class ModelTemplateBlockGallerySliderHorizontal final : public ModelTemplateBlockBase {
public:
    base::List<base::ModelGalleryItem> gallery;
};

// "gallery-slider-selectable-horizontal"
class ModelTemplateBlockGallerySliderSelectableHorizontal final : public ModelTemplateBlockBase {
public:
    base::List<base::ModelGalleryItem> gallery;
};

// "image-left-copy-right" and "image-right-copy-left"
class ModelTemplateBlockImageCopy final : public ModelTemplateBlockBase {
public:
    // The side of the image: "left" or "right".
    base::Text align;
    base::Text headline;
    base::Text copy;
    std::shared_ptr<base::ModelImage> image;
    // "default" fires on a tap on the block.
    base::Table<base::ModelIntent> intents;
};

// "separator-line"
class ModelTemplateBlockSeparatorLine final : public ModelTemplateBlockBase {};

// "separator-shadow"
class ModelTemplateBlockSeparatorShadow final : public ModelTemplateBlockBase {};

// "video-left-copy-right" and "video-right-copy-left"
class ModelTemplateBlockVideoCopy final : public ModelTemplateBlockBase {
public:
    // The side of the video: "left" or "right".
    base::Text align;
    base::Text copy;
    // Also the video's title.
    base::Text headline;
    // The teaser picture.
    std::shared_ptr<base::ModelImage> image;
    // Its source is an online URL, kept as written.
    std::shared_ptr<base::ModelVideo> video;
};

// "video-list"
class ModelTemplateBlockVideoList final : public ModelTemplateBlockBase {
public:
    base::Text headline;
    base::List<base::ModelVideoLink> videos;
    std::shared_ptr<base::ModelImage> image;
};

// "brochure"
class ModelTemplateBlockBrochure final : public ModelTemplateBlockBase {
public:
    base::Text headline;
    base::Text copy;
    std::shared_ptr<base::ModelBrochureLink> brochureLink;
    // The cover.
    std::shared_ptr<base::ModelImage> image;
};

// "image-tiles"
class ModelTemplateBlockImageTiles final : public ModelTemplateBlockBase {
public:
    base::List<ModelTemplateBlockImageTile> tiles;
};

} // namespace model::tmpl::content::block
