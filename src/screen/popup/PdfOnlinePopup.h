#pragma once

#include "screen/popup/OnlineFilePopup.h"

namespace screen::popup {

// The online dialog for documents: "pdf" folder, "pdfloader-" texts, a "pdf"
// intent for the fetched file.
class PdfOnlinePopup final : public OnlineFilePopup {
public:
    static const Kind KIND;
    explicit PdfOnlinePopup(std::string sourceUrl, double popupWidth = NONE, double popupHeight = NONE,
                            double scale = NONE);
};

} // namespace screen::popup
