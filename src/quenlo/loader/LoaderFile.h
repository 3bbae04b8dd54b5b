#pragma once

#include "quenlo/file/File.h"
#include "quenlo/loader/LoaderBackEnd.h"

#include "platform/core/Subscriptions.h"

#include <QByteArray>

#include <memory>
#include <string>

namespace platform::file {
class FileStream;
}

namespace quenlo::loader {

// Reads one local file through an asynchronous file stream and decodes it
// by content type (see quenlo::file::ContentType).
//
// Events: "loading" (no payload) right before the file is opened, when
// somebody listens; "progress" (LoadProgress) as bytes arrive, for the byte
// keys only; "complete" with the decoded resource, after which the back-end
// has stopped itself; "error" with an error code, likewise. A file that does
// not exist, or a text that names no file, fails before the call returns.
class LoaderFile : public LoaderBackEnd {
public:
    LoaderFile();
    ~LoaderFile() override;

    // `url`: an absolute native path or a file URL ("file:", "app:",
    // "app-storage:").
    virtual void loadUrl(const std::string& url, const std::string& contentType = "c-binary");
    virtual void load(const file::File& file, const std::string& contentType = "c-binary");

protected:
    // A missing, refused or unknown content type throws std::invalid_argument
    // here, before the file is opened.
    virtual void _loadFileInternal(const file::File& file, const std::string& contentType = "c-binary");
    void _reset() override;
    // Stops before "complete", so that a listener that starts another load
    // from its handler keeps it.
    void _completeWith(std::any resource) override;
    virtual void _initFileStream();
    virtual void _resetFileStream();
    virtual void _onFileStreamProgress();
    virtual void _onFileStreamComplete();
    virtual void _onFileStreamError(const std::string& code);

    std::shared_ptr<platform::file::FileStream> _fileStream;
    QByteArray _fileStreamBytes;

private:
    platform::Subscriptions _fileStreamSubscriptions;
};

} // namespace quenlo::loader
