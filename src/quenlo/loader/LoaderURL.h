#pragma once

#include "quenlo/loader/LoaderBackEnd.h"

#include "platform/core/Subscriptions.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpTypes.h"

#include <memory>
#include <string>

namespace quenlo::loader {

// Fetches one resource over HTTP as one whole body and decodes it by
// content type (see quenlo::file::ContentType).
//
// Events: "loading" (no payload) right before the request goes out, when
// somebody listens; "http-status" (platform::net::ResponseHead) when the
// status is known and somebody listens: the status is then the listener's
// business and any status goes on to decoding; "progress" (LoadProgress);
// "complete" with the decoded resource; "error" with an error code. After
// "error" the back-end has stopped itself; after "complete" its owner stops
// it.
class LoaderURL : public LoaderBackEnd {
public:
    LoaderURL();
    ~LoaderURL() override;

    // Whether the HTTP client's response cache may be used. The client keeps
    // no cache, so every load goes to the network either way.
    bool useCache = false;

    // Abandons the running load and starts this one. A missing (empty),
    // refused or unknown content type throws std::invalid_argument before
    // anything is sent.
    virtual void load(const platform::net::Request& request, const std::string& contentType = "c-binary");

protected:
    virtual void _onURLLoaderEventComplete(const platform::net::Response& response);
    virtual void _onURLLoaderEventHttpStatus(const platform::net::ResponseHead& head);
    virtual void _onURLLoaderEventError(const std::string& code);
    virtual void _onURLLoaderEventProgress(const platform::net::Progress& progress);
    void _reset() override;
    virtual void _initURLLoader(const platform::net::Request& request);
    virtual void _resetURLLoader();

    std::shared_ptr<platform::net::HttpRequest> _urlLoader;

private:
    platform::Subscriptions _urlLoaderSubscriptions;
};

} // namespace quenlo::loader
