/*
 * Passes a fixed set of video settings to OnlineFilePopup and overrides none of its methods, so
 * the base class drives the whole dialog.
 */
#include "screen/popup/VideoOnlinePopup.h"

namespace screen::popup {

const OnlineFilePopup::Kind VideoOnlinePopup::KIND{"video", "videoloader-headline", "videoloader-copy",
                                                   "videoloader-error", "videoloader-button-show", "video"};

VideoOnlinePopup::VideoOnlinePopup(std::string sourceUrl, double popupWidth, double popupHeight, double scale)
    : OnlineFilePopup(KIND, std::move(sourceUrl), popupWidth, popupHeight, scale)
{
}

} // namespace screen::popup
