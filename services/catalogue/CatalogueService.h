#pragma once

#include "services/catalogue/CatalogueFaults.h"
#include "services/catalogue/CatalogueSource.h"
#include "services/http/HttpServer.h"
#include "services/http/TestCertificates.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services::catalogue {

// The catalogue API as a real server would answer it, over TLS on
// 127.0.0.1, from a catalogue folder (CatalogueSource): the market list,
// the package offer, the file operations and the app offer at
// "/kolvane/api/", and the catalogue's files, flags and icons from the same
// host.
//
// It tells the requests apart by "method", "market" and
// "packages-selected[]", refuses a request whose common query is not
// complete (a variable missing or given twice, a list not sent as repeated
// "name[]" pairs, an empty "restriction") with 400, and records every
// request (server().requests()).
//
// Answers: file operations are the difference between the installed and
// the selected hashes (files created or changed, files and whole folders
// gone); a variant's size is what choosing it downloads over what is
// installed; "update-notification" is set when an installed hash is not in
// the revision served; a market marked preview, and the preview revision,
// are served only to requests with "restriction" "preview"; the app offer
// is off unless turned on. Scripted faults (CatalogueFault) change single
// answers.
class CatalogueService {
public:
    static constexpr const char* API_PATH = "/kolvane/api/";
    static constexpr const char* FILES_PATH = "/kolvane/files/";
    static constexpr const char* FLAGS_PATH = "/kolvane/flags/";
    static constexpr const char* ICONS_PATH = "/kolvane/icons/";

    // Reads the folder; std::runtime_error when it does not fit. The service
    // has a server and an authority of its own.
    explicit CatalogueService(std::string catalogueRoot);
    // The same on a server that others share (the demo program's, beside the
    // loyalty service); its owner listens, and the server must outlive the
    // service's routes.
    CatalogueService(std::string catalogueRoot, http::HttpServer& sharedServer);
    ~CatalogueService();
    CatalogueService(const CatalogueService&) = delete;
    CatalogueService& operator=(const CatalogueService&) = delete;

    // Listens over TLS with a certificate of the service's own authority
    // (std::logic_error on a shared server).
    void listen(quint16 port = 0);
    // The authority clients must trust (PEM); empty on a shared server.
    const std::string& authorityPem() const;

    // "https://127.0.0.1:<port>/kolvane/api/".
    std::string apiUrl() const;
    http::HttpServer& server() { return *_server; }
    const CatalogueSource& source() const { return *_source; }

    // Reads the folder again (files changed on disk).
    void reload();
    // The revision served; std::invalid_argument for one that does not exist.
    void setCurrentRevision(const std::string& revision);
    // The revision served under "restriction" "preview"; empty: the current one.
    void setPreviewRevision(const std::string& revision);
    // Whether "app-update" offers the app update of catalogue.json.
    void setAppOffer(bool on) { _appOffer = on; }

    void addFault(CatalogueFault fault);
    void clearFaults();

    // What a recorded request asked for; none for a malformed one and for
    // paths the service does not serve.
    static std::optional<RequestKind> kindOf(const http::RecordedRequest& request);
    // The recorded requests of one kind, in order.
    std::vector<http::RecordedRequest> requestsOf(RequestKind kind) const;
    // Why the service refuses a request to the API (empty: it does not).
    static std::string malformed(const http::RecordedRequest& request);

private:
    http::Reply answerApi(const http::RecordedRequest& request);
    http::Reply answerFile(const http::RecordedRequest& request);
    http::Reply answerImage(const http::RecordedRequest& request);
    void mountRoutes();
    CatalogueFault* faultFor(RequestKind kind, const std::string& path);
    http::Reply withFault(CatalogueFault* fault, platform::Value reply, int status = 200);

    std::string servedRevision(const http::RecordedRequest& request) const;
    platform::Value markets(const http::RecordedRequest& request) const;
    platform::Value packages(const http::RecordedRequest& request) const;
    platform::Value fileOperations(const http::RecordedRequest& request) const;
    platform::Value appUpdate() const;
    std::string fileBase(const std::string& revision, const Offer& offer, const Variant& variant) const;

    std::string _root;
    std::unique_ptr<CatalogueSource> _source;
    std::string _previewRevision;
    bool _appOffer = false;
    std::vector<CatalogueFault> _faults;
    // Own authority and server, or none of either on a shared server.
    std::unique_ptr<http::TestCertificateAuthority> _authority;
    std::unique_ptr<http::HttpServer> _ownServer;
    http::HttpServer* _server = nullptr;
};

} // namespace services::catalogue
