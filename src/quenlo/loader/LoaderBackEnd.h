#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"

#include <QByteArray>

#include <any>
#include <memory>
#include <string>

class QImage;

namespace quenlo::loader {

class ImageDecoder;

// What the loader's two back-ends (LoaderFile, LoaderURL) share once a whole
// body has arrived: decoding it by content type (see
// quenlo::file::ContentType), pictures on the image decoder, and ending the
// load with "complete" (the decoded resource) or "error" (an error code).
class LoaderBackEnd : public platform::EventDispatcher {
public:
    ~LoaderBackEnd() override;

    virtual void stop();
    void dispose() override;

protected:
    LoaderBackEnd();

    // Decodes the whole body for _contentType. JSON, XML, text and bytes end
    // the load before the call returns; a picture goes to the image decoder
    // and ends it when the decoder reports. A body that does not decode ends
    // it with "net-unexpected-data".
    void _decodeBody(QByteArray body);
    // Sends "complete" with the resource.
    virtual void _completeWith(std::any resource);
    // Stops, then sends "error" with the code.
    void _fail(const std::string& code);

    // Forgets the content type and drops the image decoder; a back-end adds
    // its own source.
    virtual void _reset();
    virtual void _initLoader();
    virtual void _resetLoader();
    virtual void _onLoaderComplete(const QImage& image);
    virtual void _onLoaderError(const std::string& code);

    std::string _contentType;
    std::shared_ptr<ImageDecoder> _loader;

private:
    platform::Subscriptions _loaderSubscriptions;
};

} // namespace quenlo::loader
