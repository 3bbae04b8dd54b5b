#pragma once

#include "model/base/ModelTypes.h"

namespace model::base {

class ModelVideo {
public:
    static constexpr const char* REFERER_INTERNAL = "internal";
    static constexpr const char* REFERER_ONLINE = "online";

    // The video's role as written.
    Text type;
    double width = NaN;
    double height = NaN;
    // A file URL (video-list links, resolved by the reader) or the text as written.
    Text source;
    // "online" marks a video fetched from the web; any other value is a local video.
    Text referer = std::string(REFERER_INTERNAL);

    bool isOnline() const { return referer && *referer == REFERER_ONLINE; }
};

// One link of a video list: the label (also the video's title) and the video.
class ModelVideoLink {
public:
    Text text;
    std::shared_ptr<ModelVideo> video;
};

} // namespace model::base
