#pragma once

#include "quenlo/file/File.h"

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"
#include "platform/net/HttpTypes.h"

#include <memory>
#include <optional>
#include <string>

namespace quenlo::loader {

class LoaderFile;
class LoaderURL;

// Loads one resource, from a URL or from a local file, and hands it over
// decoded by content type (quenlo::file::ContentType).
//
// Events:
//   "complete"    the decoded resource; the loader has already stopped;
//   "error"       std::string: "net-communication" or "net-unexpected-data"
//                 (quenlo::errors::ErrorConstants); the loader has stopped;
//   "progress"    LoadProgress, as bytes arrive;
//   "loading"     no payload, once, right before the fetch starts;
//   "http-status" platform::net::ResponseHead, URL loads only.
// "progress", "loading" and "http-status" reach only listeners that were
// registered when load() was called. While an "http-status" listener was
// registered, a status other than 200 is no error: the body is decoded as
// for 200.
//
// One loader carries one load at a time: load() abandons a running load
// without any event of it, and each load gets a new back-end.
class XLoader : public platform::EventDispatcher {
public:
    static constexpr const char* TYPE_URL = "t-url";
    static constexpr const char* TYPE_FILE = "t-file";

    XLoader();
    ~XLoader() override;

    // Copied into every URL back-end. The HTTP client keeps no cache, so
    // every load goes to the network either way.
    bool useCache = false;

    // A request built by the caller (address, method, query variables); the
    // loader sends a copy whose Content-Type is set for "c-json"
    // ("application/json") and "c-xml" ("text/xml"). sourceType: none or
    // "t-url".
    virtual void load(const platform::net::Request& source, const std::string& contentType = "c-binary",
                      const std::optional<std::string>& sourceType = std::nullopt);
    // A local file; sourceType: none or "t-file".
    virtual void load(const file::File& source, const std::string& contentType = "c-binary",
                      const std::optional<std::string>& sourceType = std::nullopt);
    // A text: with "t-file" a native path or file URL, with "t-url" the
    // address of a GET request, with none the kind _detectUrlScheme tells.
    virtual void load(const std::string& source, const std::string& contentType = "c-binary",
                      const std::optional<std::string>& sourceType = std::nullopt);
    void load(const char* source, const std::string& contentType = "c-binary",
              const std::optional<std::string>& sourceType = std::nullopt)
    {
        load(std::string(source), contentType, sourceType);
    }

    // Abandons the running load; no event of it follows.
    virtual void stop();
    // Removes every listener, then stops.
    void dispose() override;

    // "t-file" for a file URL (platform::file::isFileUrl: "app:",
    // "app-storage:" or "file:" in any letter case); "t-url" otherwise.
    virtual std::string _detectUrlScheme(const std::string& text) const;

protected:
    virtual void _loadFile(const std::string& pathOrUrl, const file::File* file);
    virtual void _loadUri(const platform::net::Request& request);
    virtual void _initFileLoader();
    virtual void _resetFileLoader();
    virtual void _initURLLoader();
    virtual void _resetURLLoader();
    virtual void _reset();

    std::shared_ptr<LoaderFile> _fileLoader;
    std::shared_ptr<LoaderURL> _urlLoader;
    std::optional<std::string> _contentType;

private:
    void listenToOutcome(platform::EventDispatcher& backEnd);
    struct Relays {
        bool progress = false;
        bool loading = false;
        bool httpStatus = false;
    };
    Relays _relays;
    platform::Subscriptions _backEndSubscriptions;
};

} // namespace quenlo::loader
