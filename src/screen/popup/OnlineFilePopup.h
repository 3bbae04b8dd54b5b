#pragma once

#include "platform/core/Subscriptions.h"
#include "screen/popup/DialogPopup.h"

#include <memory>
#include <optional>
#include <string>

namespace application::net {
class CustomDownloader;
}

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

namespace screen::popup {

// A modal dialog that fetches one remote file into a folder of the app's
// temp directory, shows the progress with an abort button, on failure an
// error text with a retry button, and once the file is there closes itself
// after one frame of its success view; its own "close" then dispatches an
// intent of the kind's type with the file's URL. A stored file younger than
// 8 hours (by its creation time) is used without a request.
//
// The target file is named by a digest of the whole URL and the extension of
// the URL's last path segment (query and fragment cut off), so two URLs that
// end in the same name never share a file. A last segment that is empty,
// "." or "..", or that holds a separator gives no target: the error view.
class OnlineFilePopup : public DialogPopup {
public:
    static constexpr double FRESH_MS = 8.0 * 60 * 60 * 1000;

    // What tells the twins apart.
    struct Kind {
        const char* folder;
        const char* headlineKey;
        const char* copyKey;
        const char* errorKey;
        const char* showKey;
        const char* intentType;
    };

    // The target path for a URL inside `folder` of the temp directory `temp`;
    // none for a URL whose last segment names no plain file.
    static std::optional<std::string> targetFor(const std::string& temp, const std::string& folder,
                                                const std::string& url);

    ~OnlineFilePopup() override;

    const std::string& sourceUrl() const { return _sourceUrl; }
    const std::optional<std::string>& targetFile() const { return _targetFile; }
    // "loader", "error" or "success".
    std::string visibleArea() const;
    const std::shared_ptr<platform::ui::Label>& progressCopy() const { return _progressCopy; }
    const std::shared_ptr<platform::ui::Label>& headline() const { return _headline; }
    const std::shared_ptr<platform::ui::Label>& errorCopy() const { return _errorCopy; }
    const std::shared_ptr<platform::ui::Label>& loaderCopy() const { return _loaderCopy; }
    const std::shared_ptr<platform::ui::Button>& retryButton() const { return _retryButton; }
    const std::shared_ptr<platform::ui::Button>& showButton() const { return _showButton; }
    const std::shared_ptr<platform::ui::Button>& abortButton() const { return _abortButton; }
    bool isDownloading() const { return _downloader != nullptr; }

    void dispose() override;

protected:
    OnlineFilePopup(const Kind& kind, std::string sourceUrl, double popupWidth, double popupHeight, double scale);

    void _initialize() override;

private:
    void _download();
    void _tryShow();
    void _tryRemove();
    void _showArea(const std::string& name);
    bool isFresh() const;
    void dropDownloader();

    const Kind& _kind;
    std::shared_ptr<platform::display::Sprite> _loaderArea;
    std::shared_ptr<platform::display::Sprite> _errorArea;
    std::shared_ptr<platform::display::Sprite> _successArea;
    std::shared_ptr<platform::display::Sprite> _buttonArea;
    std::shared_ptr<application::net::CustomDownloader> _downloader;
    platform::Subscriptions _downloaderSubscriptions;
    std::string _sourceUrl;
    std::optional<std::string> _targetFile;
    bool _removeFileOnClose = false;
    // The wall-clock time the download of this dialog completed.
    std::optional<double> _fetchedAt;
    bool _openListening = false;
    std::shared_ptr<platform::ui::Label> _progressCopy;
    std::shared_ptr<platform::ui::Label> _headline;
    std::shared_ptr<platform::ui::Label> _errorCopy;
    std::shared_ptr<platform::ui::Label> _loaderCopy;
    std::shared_ptr<platform::ui::Button> _retryButton;
    std::shared_ptr<platform::ui::Button> _showButton;
    std::shared_ptr<platform::ui::Button> _abortButton;
};

} // namespace screen::popup
