/*
 * Runs a small state machine over three stacked areas (loader, error, success) that share one
 * abort button. _initialize builds them all and calls _download, which either goes straight to
 * _tryShow for a fresh stored file or starts a downloader whose events lead to the error area or
 * to _tryShow. _tryShow checks the file again, may go back to _download when it is stale, and
 * otherwise registers the intent for the close event and closes on the next frame. _showArea makes
 * each change of view and also ends a running download, so a new downloader is created after it,
 * not before.
 */
#include "screen/popup/OnlineFilePopup.h"

#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/net/CustomDownloader.h"
#include "application/utils/Helper.h"
#include "application/utils/ScaleUtil.h"
#include "model/base/ModelIntent.h"
#include "platform/core/Scheduler.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"
#include "platform/net/HttpTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/Intent.h"
#include "screen/ScreenMath.h"
#include "screen/popup/PopupViews.h"
#include "screen/theme/VelmoTheme.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <utility>

namespace screen::popup {

using application::net::CustomDownloader;
using application::utils::Helper;
using application::utils::scaled;
using screen::theme::VelmoTheme;

namespace {

constexpr std::uint32_t COLOR_HEADLINE = 0x333333;
constexpr std::uint32_t COLOR_ERROR = 0xFF0000;
constexpr std::uint32_t COLOR_COPY = 0x666666;

// The last path segment of a URL: after the scheme and authority, without
// query and fragment.
std::string lastSegment(const std::string& url)
{
    // Query and fragment go first, so that a slash or "://" inside them is not taken for part of
    // the path. A path /docs/Plan.PDF with the query v=2 ends up as "Plan.PDF".
    std::string path = url.substr(0, url.find_first_of("?#"));
    const auto scheme = path.find("://");
    if (scheme != std::string::npos) {
        // The search starts behind the three characters of "://", whose own slashes would
        // otherwise match.
        const auto pathStart = path.find('/', scheme + 3);
        // A URL of scheme and host alone has no path and yields an empty segment, which targetFor
        // refuses; without this the host would pass as a file name.
        path = pathStart == std::string::npos ? std::string() : path.substr(pathStart);
    }
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of a plain name when it is short letters and digits only.
std::string extensionOf(const std::string& name)
{
    const auto dot = name.rfind('.');
    // No extension for a name without a dot, with its last dot in front (".profile") or with
    // nothing behind it ("name.").
    if (dot == std::string::npos || dot == 0 || dot + 1 >= name.size()) return {};
    const std::string ext = name.substr(dot + 1);
    if (ext.size() > 8) return {};
    // The characters are taken as unsigned char because isalnum and tolower are undefined for
    // negative values. "Plan.PDF" gives "pdf", "a.tar.gz" gives "gz", and "a.p-f" gives nothing.
    if (!std::all_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isalnum(c) != 0; })) return {};
    std::string lower = ext;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// Makes a label with format and width but no text. The caller sets the text and validates before
// it reads the height. Without a theme the label keeps its default format, and colour, font and
// centring have no effect.
std::shared_ptr<platform::ui::Label> copyLabel(double width, double scale, std::uint32_t colour, const char* font,
                                               int size, bool centred = false)
{
    auto label = std::make_shared<platform::ui::Label>();
    if (auto theme = VelmoTheme::current()) {
        theme->applyNewFormatOnProperties(label->textProperties(), true, font, scaled(size, scale), colour,
                                          std::nullopt, std::nullopt,
                                          centred ? std::optional(platform::display::TextAlign::Center)
                                                  : std::nullopt);
    }
    label->setWidth(width);
    return label;
}

// Centres a button of three quarters of the inner width: 300 gives a width of 225 and an x of
// 37.5, rounded to 38. The y is left to the caller.
std::shared_ptr<platform::ui::Button> blueButton(double innerWidth, const std::string& label)
{
    auto theme = VelmoTheme::current();
    auto button = theme ? theme->getButtonBlue() : std::make_shared<platform::ui::Button>();
    const double w = roundHalfUp(innerWidth * 0.75);
    button->setWidth(w);
    button->setLabel(label);
    button->setX(roundHalfUp((innerWidth - w) * 0.5));
    return button;
}

} // namespace

std::optional<std::string> OnlineFilePopup::targetFor(const std::string& temp, const std::string& folder,
                                                      const std::string& url)
{
    if (temp.empty()) return std::nullopt;
    const std::string name = lastSegment(url);
    // A forward slash cannot occur here, since lastSegment cuts behind the last one, so the
    // backslash is the separator left to test for.
    if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos) return std::nullopt;
    // The digest covers the query too, so the same path with v=1 and with v=2 gives two files. The
    // path is built from these 40 hex digits and the filtered extension; the URL's own file name
    // does not enter it.
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(url), QCryptographicHash::Sha1).toHex();
    std::string file = digest.toStdString();
    const std::string ext = extensionOf(name);
    if (!ext.empty()) file += "." + ext;
    return platform::file::resolve(temp, folder + "/" + file);
}

// _kind is kept as a reference, so the Kind passed in must outlive the dialog. The parameter
// sourceUrl has been moved from when the body runs, which is why the body reads _sourceUrl.
// Without an app object the target stays unset, and _download then shows the error area.
OnlineFilePopup::OnlineFilePopup(const Kind& kind, std::string sourceUrl, double popupWidth, double popupHeight,
                                 double scale)
    : DialogPopup(popupWidth, popupHeight, scale), _kind(kind), _sourceUrl(std::move(sourceUrl))
{
    if (std::isnan(this->popupWidth)) this->popupWidth = dialogWidthOfStage();
    _forceSizeByPopupHeight = true;
    paddingLeft = paddingRight = paddingTop = paddingBottom = scaled(20, this->scale);
    if (auto* kol = app::KolApp::instance()) _targetFile = targetFor(kol->directoryTemp(), _kind.folder, _sourceUrl);
}

OnlineFilePopup::~OnlineFilePopup() = default;

void OnlineFilePopup::_initialize()
{
    if (std::isnan(popupWidth)) popupWidth = dialogWidthOfStage(stage());
    DialogPopup::_initialize();
    const double s = scale;
    const double inner = roundHalfUp(popupWidth - paddingLeft - paddingRight);

    _headline = copyLabel(inner, s, COLOR_HEADLINE, VelmoTheme::FONT_LINO240, 20);
    _headline->setText(globalText(_kind.headlineKey) + " ");
    _content->addChild(_headline);
    _headline->validate();
    // All three areas start at this y, and _showArea leaves one of them visible.
    const double viewsY = roundHalfUp(_headline->height() + 5 * s);

    _errorArea = std::make_shared<platform::display::Sprite>();
    _errorArea->setY(viewsY);
    _content->addChild(_errorArea);
    _errorCopy = copyLabel(inner, s, COLOR_ERROR, VelmoTheme::FONT_ARIAL, 13);
    _errorCopy->setText(globalText(_kind.errorKey) + " \n" + globalText("internet-required") + " ");
    _errorArea->addChild(_errorCopy);
    _errorCopy->validate();
    _retryButton = blueButton(inner, " " + globalText("dialogue-button-retry") + " ");
    _retryButton->setY(roundHalfUp(_errorCopy->height() + 20 * s));
    _errorArea->addChild(_retryButton);
    _retryButton->validate();
    _errorArea->setVisible(false);

    _successArea = std::make_shared<platform::display::Sprite>();
    _successArea->setY(viewsY);
    _content->addChild(_successArea);
    _showButton = blueButton(inner, " " + globalText(_kind.showKey) + " ");
    _showButton->setY(roundHalfUp(10 * s));
    _successArea->addChild(_showButton);
    _showButton->validate();
    _successArea->setVisible(false);

    _loaderArea = std::make_shared<platform::display::Sprite>();
    _loaderArea->setY(viewsY);
    _content->addChild(_loaderArea);
    _loaderCopy = copyLabel(inner, s, COLOR_COPY, VelmoTheme::FONT_ARIAL, 13);
    _loaderCopy->setText(globalText(_kind.copyKey) + " ");
    _loaderArea->addChild(_loaderCopy);
    _loaderCopy->validate();
    // Without a theme there is no animation and the progress text takes its place. With a text 30
    // high at scale 1 that is y 50; an animation 40 high at y 50 moves the progress text to 100.
    double progressY = roundHalfUp(_loaderCopy->height() + 20 * s);
    if (auto theme = VelmoTheme::current()) {
        auto anim = theme->getLoaderAnimation();
        anim->setScale(s * 0.5);
        anim->setPosition(roundHalfUp((inner - anim->width()) * 0.5), roundHalfUp(_loaderCopy->height() + 20 * s));
        _loaderArea->addChild(anim);
        progressY = roundHalfUp(anim->y() + anim->height() + 10 * s);
    }
    _progressCopy = copyLabel(inner, s, COLOR_COPY, VelmoTheme::FONT_ARIAL, 13, true);
    // The placeholder gives the label a height before _showArea measures the loader area.
    _progressCopy->setText("0KB/0KB");
    _progressCopy->setY(progressY);
    _loaderArea->addChild(_progressCopy);
    _progressCopy->validate();

    _buttonArea = std::make_shared<platform::display::Sprite>();
    _content->addChild(_buttonArea);
    _abortButton = blueButton(inner, " " + globalText("dialogue-button-abort") + " ");
    _buttonArea->addChild(_abortButton);
    _abortButton->validate();

    auto on = [this](void (OnlineFilePopup::*action)()) {
        return platform::makeListener(platform::guarded(*this, [this, action](platform::Event&) { (this->*action)(); }));
    };
    _retryButton->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                   platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                       // A file left by the failed attempt may be minutes old and
                                       // would pass as fresh, so _download would show it and send
                                       // no request.
                                       _tryRemove();
                                       _download();
                                   })));
    _showButton->addEventListener(platform::ui::Button::EVENT_TRIGGERED, on(&OnlineFilePopup::_tryShow));
    _abortButton->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                   platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                       // Aborting from the loader or error area marks the file for
                                       // deletion, which dispose carries out once the download is
                                       // stopped. In the success area the file stays, because the
                                       // intent sent on close points to it.
                                       if (!_successArea->visible()) _removeFileOnClose = true;
                                       close();
                                   })));

    // Sizes the dialog before the download starts. _download comes last because it may reach
    // _tryShow at once, which needs the areas built above.
    _showArea("loader");
    _download();
}

std::string OnlineFilePopup::visibleArea() const
{
    if (_successArea && _successArea->visible()) return "success";
    if (_errorArea && _errorArea->visible()) return "error";
    if (_loaderArea && _loaderArea->visible()) return "loader";
    return {};
}

// Unsubscribes first, so that stopping cannot call this dialog's handlers. The member is emptied
// before stop(), so a nested call finds nothing to do, while d keeps the object alive until it is
// disposed.
void OnlineFilePopup::dropDownloader()
{
    _downloaderSubscriptions.clear();
    if (auto d = std::exchange(_downloader, nullptr)) {
        d->stop();
        d->dispose();
    }
}

void OnlineFilePopup::_showArea(const std::string& name)
{
    dropDownloader();
    // dispose releases _loaderArea first, so a late call ends here before it touches the other
    // areas.
    if (!_loaderArea) return;
    _loaderArea->setVisible(name == "loader");
    _errorArea->setVisible(name == "error");
    _successArea->setVisible(name == "success");
    const auto& shown = name == "error" ? _errorArea : name == "success" ? _successArea : _loaderArea;
    // The abort button follows the visible area, so the popup height changes with each view. An
    // area at y 45 and 120 high at scale 1 puts the button at 185; with a content y of 20, a
    // button 40 high and a bottom padding of 20 the popup is 265 high.
    _buttonArea->setY(roundHalfUp(shown->y() + shown->height() + 20 * scale));
    popupHeight = std::ceil(paddingBottom + _content->y() + _buttonArea->y() + _buttonArea->height());
    draw();
}

bool OnlineFilePopup::isFresh() const
{
    if (!_targetFile) return false;
    const double now = platform::Scheduler::current().wallClock();
    // The file this dialog has just fetched counts from its arrival, so a
    // clock that stands ahead of the file system's cannot send the show
    // step back to the download for ever.
    if (_fetchedAt) return now - *_fetchedAt < FRESH_MS;
    auto created = platform::file::creationTime(*_targetFile);
    // A file whose creation time cannot be read counts as stale and is fetched again.
    if (!created) return false;
    // Both times are in milliseconds and the limit is 28,800,000. An age of 7 hours 59 minutes is
    // 28,740,000 and still fresh; exactly 8 hours is not.
    return now - double(*created) < FRESH_MS;
}

void OnlineFilePopup::_download()
{
    if (!_targetFile) {
        _showArea("error");
        return;
    }
    if (platform::file::exists(*_targetFile) && isFresh()) {
        _tryShow();
        return;
    }
    // Forgets the arrival time of an earlier download, by which isFresh would otherwise judge the
    // file of this new attempt.
    _fetchedAt.reset();
    // Must come before _downloader is set, because _showArea drops the current downloader.
    _showArea("loader");
    if (_progressCopy) _progressCopy->setText("0KB/0KB");
    platform::net::Request request;
    request.url = _sourceUrl;
    auto downloader = std::make_shared<CustomDownloader>(request, *_targetFile);
    _downloader = downloader;
    _downloaderSubscriptions.listen(*downloader, CustomDownloader::HTTP_STATUS,
                                    platform::guarded(*this, [this](platform::Event&) {
                                        // Any status but 200 counts as failure, other 2xx codes
                                        // included.
                                        if (!_downloader || _downloader->responseStatus() == 200) return;
                                        // The download is stopped before the file is deleted, so
                                        // that it does not go on writing to the target. _showArea
                                        // drops the downloader again, which then does nothing.
                                        dropDownloader();
                                        _tryRemove();
                                        _showArea("error");
                                    }));
    _downloaderSubscriptions.listen(*downloader, CustomDownloader::PROGRESS,
                                    platform::guarded(*this, [this](platform::Event& e) {
                                        auto* p = e.dataAs<platform::net::Progress>();
                                        if (!p || !_progressCopy) return;
                                        // A negative total, meaning that the size is not known, is
                                        // shown as zero.
                                        const double total = p->total < 0 ? 0 : double(p->total);
                                        _progressCopy->setText(Helper::getHumanReadableFilzesize(double(p->loaded), 2) +
                                                               "/" + Helper::getHumanReadableFilzesize(total, 2));
                                    }));
    _downloaderSubscriptions.listen(*downloader, CustomDownloader::ERROR,
                                    platform::guarded(*this, [this](platform::Event&) { _showArea("error"); }));
    _downloaderSubscriptions.listen(*downloader, CustomDownloader::COMPLETE,
                                    platform::guarded(*this, [this](platform::Event&) {
                                        dropDownloader();
                                        // Set before _tryShow, whose isFresh check relies on it;
                                        // this ends the loop between _tryShow and _download.
                                        _fetchedAt = platform::Scheduler::current().wallClock();
                                        _tryShow();
                                    }));
    // Started after all listeners are in place, so that an event raised at once is not missed.
    downloader->download();
}

// Reached from a finished download, from a fresh stored file and from the show button, so it
// checks existence and age itself and does not rely on the caller.
void OnlineFilePopup::_tryShow()
{
    if (!_targetFile || !platform::file::exists(*_targetFile)) {
        _showArea("error");
        return;
    }
    if (!isFresh()) {
        _download();
        return;
    }
    _showArea("success");
    // _tryShow can run more than once before the dialog closes; the flag keeps it to one listener
    // and so to one intent.
    if (!_openListening) {
        _openListening = true;
        // Type and URL are copied into the listener, which therefore needs neither this dialog nor
        // _targetFile, which dispose resets. An abort before the success area leaves no listener
        // and sends no intent.
        const std::string type = _kind.intentType;
        const std::string url = platform::file::toUrl(*_targetFile);
        addEventListener(EVENT_CLOSE, platform::makeListener([type, url](platform::Event&) {
                             auto model = std::make_shared<model::base::ModelIntent>();
                             model->linkage = "default";
                             model->type = type;
                             model->source = url;
                             auto intent = std::make_shared<Intent>(model);
                             intent->dispatch();
                             intent->dispose();
                         }));
    }
    // Closing waits a frame because _tryShow may run inside _initialize, when a fresh file is
    // found as the dialog is being built.
    nextFrame([this] { close(); });
}

void OnlineFilePopup::_tryRemove()
{
    if (!_targetFile) return;
    if (platform::file::exists(*_targetFile)) (void)platform::file::deleteFile(*_targetFile);
}

void OnlineFilePopup::dispose()
{
    if (isDisposed()) return;
    auto pin = lifeline().pin();
    _loaderArea.reset();
    _errorArea.reset();
    _successArea.reset();
    _buttonArea.reset();
    // The order matters: the download stops before the file is deleted, and _targetFile is reset
    // after _tryRemove, which would do nothing without it.
    dropDownloader();
    if (_removeFileOnClose) _tryRemove();
    _targetFile.reset();
    _progressCopy.reset();
    _headline.reset();
    _errorCopy.reset();
    _loaderCopy.reset();
    _retryButton.reset();
    _showButton.reset();
    _abortButton.reset();
    DialogPopup::dispose();
}

} // namespace screen::popup
