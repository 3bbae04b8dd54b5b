#pragma once

#include "quenlo/file/File.h"

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"

#include <QByteArray>

#include <memory>
#include <string>

class QImage;

namespace platform::file {
class FileStream;
}

namespace quenlo::loader {

class ImageDecoder;

// Reads one local file through an asynchronous file stream and decodes it
// by content type (see quenlo::file::ContentType).
//
// Events: "loading" (no payload) right before the file is opened, when
// somebody listens; "progress" (LoadProgress) as bytes arrive, for the byte
// keys only; "complete" with the decoded resource, after which the back-end
// has stopped itself; "error" with an error code, likewise. A file that does
// not exist, or a text that names no file, fails before the call returns.
class LoaderFile : public platform::EventDispatcher {
public:
    LoaderFile();
    ~LoaderFile() override;

    // `url`: an absolute native path or a file URL ("file:", "app:",
    // "app-storage:").
    virtual void loadUrl(const std::string& url, const std::string& contentType = "c-binary");
    virtual void load(const file::File& file, const std::string& contentType = "c-binary");
    virtual void stop();
    void dispose() override;

protected:
    // A missing, refused or unknown content type throws std::invalid_argument
    // here, before the file is opened.
    virtual void _loadFileInternal(const file::File& file, const std::string& contentType = "c-binary");
    virtual void _reset();
    virtual void _initFileStream();
    virtual void _resetFileStream();
    virtual void _onFileStreamProgress();
    virtual void _onFileStreamComplete();
    virtual void _onFileStreamError(const std::string& code);
    virtual void _initLoader();
    virtual void _resetLoader();
    virtual void _onLoaderComplete(const QImage& image);
    virtual void _onLoaderError(const std::string& code);

    std::shared_ptr<platform::file::FileStream> _fileStream;
    QByteArray _fileStreamBytes;
    std::string _contentType;
    std::shared_ptr<ImageDecoder> _loader;

private:
    void completeWith(std::any resource);
    platform::Subscriptions _fileStreamSubscriptions;
    platform::Subscriptions _loaderSubscriptions;
};

} // namespace quenlo::loader
