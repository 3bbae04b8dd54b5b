#pragma once

#include "screen/popup/OnlineFilePopup.h"

namespace screen::popup {

// The online dialog for videos: "video" folder, "videoloader-" texts, a "video"
// intent for the fetched file.
class VideoOnlinePopup final : public OnlineFilePopup {
public:
    static const Kind KIND;
    explicit VideoOnlinePopup(std::string sourceUrl, double popupWidth = NONE, double popupHeight = NONE,
                            double scale = NONE);
};

} // namespace screen::popup
