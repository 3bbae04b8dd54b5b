/*
 * Supplies the PDF variant of the online-file dialog: the constructor passes its arguments and the
 * fixed KIND to OnlineFilePopup and adds no behaviour.
 */
#include "screen/popup/PdfOnlinePopup.h"

namespace screen::popup {

const OnlineFilePopup::Kind PdfOnlinePopup::KIND{"pdf", "pdfloader-headline", "pdfloader-copy", "pdfloader-error",
                                                 "pdfloader-button-show", "pdf"};

PdfOnlinePopup::PdfOnlinePopup(std::string sourceUrl, double popupWidth, double popupHeight, double scale)
    : OnlineFilePopup(KIND, std::move(sourceUrl), popupWidth, popupHeight, scale)
{
}

} // namespace screen::popup
