/*
 * Serves a catalogue folder over HTTP and can spoil single answers on request. Each constructor
 * loads the folder and then mounts prefix routes, so the handlers find a loaded source. An API
 * request passes through malformed, kindOf and faultFor before its reply is built as a Value, and
 * withFault turns that into the bytes sent. Installed and selected hashes are resolved into trees
 * of path to file, and comparing two trees gives both download sizes and file operations. The URLs
 * put into replies are built from the same parts that answerFile and answerImage take apart again,
 * so the two sides must change together.
 */
#include "services/catalogue/CatalogueService.h"

#include <QByteArray>
#include <QUrl>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace services::catalogue {

using http::RecordedRequest;
using http::Reply;
using platform::Value;

namespace {

// The variables every request carries, once each.
constexpr const char* COMMON[] = {"app-identifier", "app-version",  "device-type", "device-family",
                                  "resolution-x",   "resolution-y", "dpi",         "system-language"};
// Lists: only as repeated "name[]" pairs.
constexpr const char* LISTS[] = {"packages-selected", "packages-installed"};

// Slashes are left out of the encoding so that the folders of the path survive: "a b/c.png"
// becomes "a%20b/c.png".
std::string pathPart(const std::string& text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text), "/").toStdString();
}

// Only digits pass, so an empty text, "-1" and "1.5" are all refused. Nothing is converted, so a
// long number cannot overflow.
bool isUnsigned(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A missing variable and an empty one both come back as an empty text. Callers that must tell them
// apart, such as malformed, read queryValues themselves.
std::string single(const RecordedRequest& request, const char* name)
{
    auto values = request.queryValues(name);
    return values.empty() ? std::string() : values.front();
}

// Both resolutions point to the same picture.
Value imageObject(const std::string& url)
{
    return {{"sd", {{"url", url}}}, {"hd", {{"url", url}}}};
}

// One file of a tree, with where it comes from.
struct TreeFile {
    // Both pointers are borrowed from the CatalogueSource the tree was built from, so a tree must
    // not be kept across a reload, which replaces that source.
    const Variant* variant;
    const CatalogueFile* file;
};
using Tree = std::map<std::string, TreeFile>;

// The files of the variants with the hashes, the first one of a path counting.
Tree treeOf(const CatalogueSource& source, const std::string& revision, const std::string& market,
            const std::string& language, const std::vector<std::string>& hashes)
{
    Tree tree;
    for (const auto& hash : hashes) {
        const Variant* v = source.variantByHash(revision, market, language, hash);
        // A hash the source does not know adds nothing to the tree and is not an error.
        if (!v) continue;
        // emplace leaves an existing path alone, which is what makes the order of the hashes
        // matter.
        for (const auto& [path, file] : v->files) tree.emplace(path, TreeFile{v, &file});
    }
    return tree;
}

// Collects every parent folder, not just the nearest: "a/b/c.png" gives "a" and "a/b", while a
// file at the top gives none.
std::set<std::string> foldersOf(const Tree& tree)
{
    std::set<std::string> folders;
    for (const auto& [path, file] : tree) {
        for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            folders.insert(path.substr(0, slash));
    }
    return folders;
}

// Tests the proper parents only, so a folder that is itself in the set does not count as under it.
// For "a/b/c" the set is asked for "a" and "a/b".
bool under(const std::string& path, const std::set<std::string>& folders)
{
    for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (folders.count(path.substr(0, slash))) return true;
    }
    return false;
}

// The content decides, not the path alone: a path that is installed with another digest counts as
// different, as does one that is missing.
bool sameFile(const Tree& tree, const std::string& path, const CatalogueFile& file)
{
    auto it = tree.find(path);
    return it != tree.end() && it->second.file->digest == file.digest;
}

// Bytes choosing a variant downloads over what is installed.
double downloadSize(const Variant& variant, const Tree& installed)
{
    // A changed file counts with its full size. With files of 100 (unchanged), 50 (changed) and 30
    // (new) bytes the result is 80.
    double size = 0;
    for (const auto& [path, file] : variant.files) {
        if (!sameFile(installed, path, file)) size += static_cast<double>(file.size);
    }
    return size;
}

} // namespace

// The presence of _ownServer and _authority marks a service that runs its own server; listen and
// authorityPem test for them.
CatalogueService::CatalogueService(std::string catalogueRoot)
    : _authority(std::make_unique<http::TestCertificateAuthority>()), _ownServer(std::make_unique<http::HttpServer>())
{
    _root = std::move(catalogueRoot);
    _server = _ownServer.get();
    reload();
    mountRoutes();
}

// _authority and _ownServer stay null here, which makes listen refuse and authorityPem return an
// empty text.
CatalogueService::CatalogueService(std::string catalogueRoot, http::HttpServer& sharedServer)
    : _root(std::move(catalogueRoot)), _server(&sharedServer)
{
    reload();
    mountRoutes();
}

// The handlers hold `this` and read _source and _faults at the time of each request, so a reload
// or a new fault takes effect without mounting again. No request may reach them once the service
// is gone.
void CatalogueService::mountRoutes()
{
    _server->routePrefix("GET", API_PATH, [this](const RecordedRequest& r) { return answerApi(r); });
    _server->routePrefix("GET", FILES_PATH, [this](const RecordedRequest& r) { return answerFile(r); });
    _server->routePrefix("GET", FLAGS_PATH, [this](const RecordedRequest& r) { return answerImage(r); });
    _server->routePrefix("GET", ICONS_PATH, [this](const RecordedRequest& r) { return answerImage(r); });
}

// Members are destroyed in reverse order of declaration, so an own server goes before the faults
// and the source its handlers read. Keep _ownServer declared after them.
CatalogueService::~CatalogueService() = default;

void CatalogueService::listen(quint16 port)
{
    if (!_ownServer) throw std::logic_error("Catalogue service: a shared server is listened on by its owner");
    _server->listenTls(_authority->issue(), port);
}

const std::string& CatalogueService::authorityPem() const
{
    // The function returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    return _authority ? _authority->certificatePem() : none;
}

std::string CatalogueService::apiUrl() const
{
    return _server->url(API_PATH);
}

void CatalogueService::reload()
{
    // On the first call there is no source yet, so nothing is carried over and the catalogue's own
    // current revision stands.
    const std::string current = _source ? _source->current : std::string();
    // Loading finishes before the old source is replaced, so when it throws the previous catalogue
    // stays in use. After it succeeds, pointers into the old source are invalid.
    _source = std::make_unique<CatalogueSource>(CatalogueSource::load(_root));
    // A revision chosen earlier survives the reload only if the new catalogue still has it.
    if (!current.empty() && _source->revision(current)) _source->current = current;
    // The catalogue's preview is taken only while none is set, so a reload does not undo a choice
    // made by setPreviewRevision.
    if (_previewRevision.empty()) _previewRevision = _source->preview;
}

void CatalogueService::setCurrentRevision(const std::string& revision)
{
    // Checked before anything changes, so a refused name leaves the served revision as it was.
    if (!_source->revision(revision)) throw std::invalid_argument("No revision " + revision);
    _source->current = revision;
}

void CatalogueService::setPreviewRevision(const std::string& revision)
{
    // An empty name skips the check because it is a valid choice: servedRevision then falls back
    // to the current revision.
    if (!revision.empty() && !_source->revision(revision)) throw std::invalid_argument("No revision " + revision);
    _previewRevision = revision;
}

void CatalogueService::addFault(CatalogueFault fault)
{
    // The order of adding matters, since the earliest matching fault wins. Adding may move the
    // list in memory, so a pointer from faultFor must not be kept beyond the request it was
    // fetched for.
    _faults.push_back(std::move(fault));
}

void CatalogueService::clearFaults()
{
    // The counts of seen requests live in the faults and go with them.
    _faults.clear();
}

// --- telling requests apart ----------------------------------------------------

std::string CatalogueService::malformed(const RecordedRequest& r)
{
    // The checks run in order and the first rule broken gives the text, which answerApi puts into
    // its 400 reply. Later checks rely on earlier ones having passed.
    if (r.method != "GET") return "not a GET request";
    if (!r.body.empty()) return "a request body";
    for (const char* name : COMMON) {
        const auto values = r.queryValues(name);
        if (values.size() != 1) return std::string(values.empty() ? "missing " : "repeated ") + name;
        if (values.front().empty()) return std::string("empty ") + name;
    }
    if (!isUnsigned(single(r, "resolution-x")) || !isUnsigned(single(r, "resolution-y"))) return "resolution not a number";
    const auto restriction = r.queryValues("restriction");
    if (restriction.size() > 1) return "repeated restriction";
    if (restriction.size() == 1 && restriction.front().empty()) return "empty restriction";
    for (const char* list : LISTS) {
        // "packages-selected=x" is refused while "packages-selected[]=x" is accepted. A list that
        // is absent altogether is fine.
        if (!r.queryValues(list).empty()) return std::string(list) + " not sent as a list";
        for (const auto& value : r.queryValues(std::string(list) + "[]")) {
            if (value.empty()) return std::string("empty ") + list + "[]";
        }
    }
    const auto method = r.queryValues("method");
    if (method.size() != 1) return "method missing or repeated";
    // An app update needs no market or language, so those are not checked for it.
    if (method.front() == "app-update") return {};
    if (method.front() != "delta-update") return "unknown method " + method.front();
    const auto market = r.queryValues("market");
    const auto language = r.queryValues("language");
    if (market.size() > 1 || language.size() > 1) return "repeated market or language";
    // Each has at most one value by now, so comparing emptiness is enough to demand both or
    // neither. The next check can then read both front values once it knows there is a market.
    if (market.empty() != language.empty()) return "market and language go together";
    if (!market.empty() && (market.front().empty() || language.front().empty())) return "empty market or language";
    // Hashes are looked up within a market and language, so a selection means nothing without
    // them.
    if (market.empty() && !r.queryValues("packages-selected[]").empty()) return "a selection without market";
    return {};
}

std::optional<RequestKind> CatalogueService::kindOf(const RecordedRequest& r)
{
    auto startsWith = [&](const char* prefix) { return r.path.rfind(prefix, 0) == 0; };
    if (startsWith(FILES_PATH)) return RequestKind::File;
    if (startsWith(FLAGS_PATH) || startsWith(ICONS_PATH)) return RequestKind::Image;
    // File and image paths were settled above without looking at their query; only API requests
    // must be well formed to have a kind.
    if (!startsWith(API_PATH) || !malformed(r).empty()) return std::nullopt;
    if (single(r, "method") == "app-update") return RequestKind::AppUpdate;
    // The order goes from the least specific request to the most specific. malformed has already
    // ruled out a selection without market, so nothing is lost by testing the market first.
    if (r.queryValues("market").empty()) return RequestKind::Markets;
    if (r.queryValues("packages-selected[]").empty()) return RequestKind::Packages;
    return RequestKind::FileOperations;
}

// Kinds are worked out again from the recorded requests, so those answered with a fault are
// included. A request without a kind equals none and is left out, as are those for other paths on
// a shared server.
std::vector<RecordedRequest> CatalogueService::requestsOf(RequestKind kind) const
{
    std::vector<RecordedRequest> out;
    for (const auto& r : _server->requests()) {
        if (kindOf(r) == kind) out.push_back(r);
    }
    return out;
}

// --- faults -------------------------------------------------------------------

CatalogueFault* CatalogueService::faultFor(RequestKind kind, const std::string& path)
{
    CatalogueFault* hit = nullptr;
    for (auto& fault : _faults) {
        // The API handler passes an empty path, so a fault for an API kind matches only if its own
        // path is empty.
        if (fault.kind != kind || (!fault.path.empty() && fault.path != path)) continue;
        // Every matching fault counts the request, even when an earlier one has already hit. That
        // is why the loop does not stop at the first hit; otherwise later faults would fall behind
        // in their numbering.
        const int n = ++fault.seen;
        // With `from` 3 and `times` 2 the window is n >= 3 and n < 5, so the third and fourth
        // requests are hit.
        const bool inWindow = n >= fault.from && (fault.times <= 0 || n < fault.from + fault.times);
        if (inWindow && !hit) hit = &fault;
    }
    return hit;
}

// The steps build on each other: the patch changes the value, the value becomes text, and the body
// choice then keeps, cuts or replaces that text. Without a fault the reply goes out as it is.
Reply CatalogueService::withFault(CatalogueFault* fault, Value reply, int status)
{
    if (fault && fault->patch) fault->patch(reply);
    std::string body = platform::toJson(reply);
    Reply out = Reply::json(body, status);
    if (!fault) return out;
    switch (fault->body) {
    case CatalogueFault::Body::Normal: break;
    case CatalogueFault::Body::Null: out = Reply::json("null", status); break;
    case CatalogueFault::Body::Html:
        out = Reply::text("<!DOCTYPE html><html><body><h1>Service unavailable</h1></body></html>",
                          "text/html; charset=utf-8", status);
        break;
    // Half of the patched text is sent: 100 bytes become the first 50.
    case CatalogueFault::Body::CutJson: out = Reply::json(body.substr(0, body.size() / 2), status); break;
    case CatalogueFault::Body::Given: out = Reply::json(fault->givenBody, status); break;
    }
    // Status and transport come last because the cases above build a new Reply, which would
    // discard them.
    if (fault->status) out.status = *fault->status;
    out.faults = fault->transport;
    return out;
}

// --- the API ----------------------------------------------------------------------

Reply CatalogueService::answerApi(const RecordedRequest& r)
{
    // The route matches by prefix, so longer paths arrive here too; only the exact one is
    // answered.
    if (r.path != API_PATH) return Reply::notFound();
    // Refused before faultFor is called, so a malformed request does not use up a fault's count.
    if (auto reason = malformed(r); !reason.empty()) return Reply::text("Bad request: " + reason + "\n", "text/plain", 400);
    // Reading the optional is valid because the path is the API's and malformed found nothing, the
    // two things kindOf needs to name a kind here.
    const RequestKind kind = *kindOf(r);
    CatalogueFault* fault = faultFor(kind, {});
    switch (kind) {
    case RequestKind::Markets: return withFault(fault, markets(r));
    case RequestKind::Packages: return withFault(fault, packages(r));
    case RequestKind::FileOperations: return withFault(fault, fileOperations(r));
    case RequestKind::AppUpdate: return withFault(fault, appUpdate());
    default: return Reply::notFound();
    }
}

std::string CatalogueService::servedRevision(const RecordedRequest& r) const
{
    // Any other restriction, or none, gets the current revision, as does "preview" when no preview
    // revision is set.
    if (single(r, "restriction") == "preview" && !_previewRevision.empty()) return _previewRevision;
    return _source->current;
}

// The list comes from the catalogue as a whole, so the served revision plays no part; the
// restriction only decides whether preview markets are shown.
Value CatalogueService::markets(const RecordedRequest& r) const
{
    const bool preview = single(r, "restriction") == "preview";
    Value list = Value::array();
    for (const auto& m : _source->markets) {
        if (m.preview && !preview) continue;
        Value languages = Value::array();
        for (const auto& code : m.languages) {
            auto it = _source->languages.find(code);
            // A language without a known name is shown by its code.
            languages.push_back({{"alpha3", code}, {"name", it == _source->languages.end() ? code : it->second}});
        }
        Value market = {{"market", m.code}, {"name", m.name}, {"languages", std::move(languages)}};
        if (!m.flag.empty()) market["images"] = {{"flag", imageObject(_server->url(FLAGS_PATH + pathPart(m.flag)))}};
        list.push_back(std::move(market));
    }
    Value reply = {{"markets", std::move(list)}, {"translations", _source->translations}};
    if (!_source->defaultMarket.empty()) reply["default-market"] = _source->defaultMarket;
    return reply;
}

Value CatalogueService::packages(const RecordedRequest& r) const
{
    const std::string revision = servedRevision(r);
    const std::string market = single(r, "market");
    const std::string language = single(r, "language");
    const auto installed = r.queryValues("packages-installed[]");
    const Revision* rev = _source->revision(revision);
    const Offer* offer = rev ? rev->offer(market, language) : nullptr;
    // A market and language without an offer in this revision give an empty list and no other
    // keys, not an error status.
    if (!offer) return {{"packages", Value::array()}};

    const Tree installedTree = treeOf(*_source, revision, market, language, installed);
    const auto current = _source->hashesOf(revision, market, language);
    // With nothing installed this is false, so a first installation gets no update notification.
    const bool outdated = std::any_of(installed.begin(), installed.end(), [&](const std::string& h) {
        return std::find(current.begin(), current.end(), h) == current.end();
    });
    // The variant installed of each package, by code, in whatever revision.
    std::map<std::string, std::string> installedVariant;
    for (const auto& h : installed) {
        // If two installed hashes belong to the same package, the later one in the request
        // decides.
        if (const Variant* v = _source->variantByHash(revision, market, language, h)) installedVariant[v->package] = v->code;
    }

    Value packages = Value::array();
    for (const auto& p : offer->packages) {
        Value flags = Value::array();
        Value included = Value::object();
        for (const auto& v : p.variants) {
            const auto mine = installedVariant.find(p.code);
            // What is installed takes precedence; the catalogue's default selection counts only
            // for a package with nothing installed.
            const bool selected = mine != installedVariant.end() ? mine->second == v.code : v.selected;
            double size = 0;
            Value flag = {{"flags", v.code}, {"name", v.name}, {"selected", selected}};
            if (p.isVirtual) {
                Value hashes = Value::object();
                // A virtual variant has no hash of its own in the reply. It lists the hash of each
                // included variant instead, and its size is the sum of their downloads; included
                // packages the offer lacks are skipped.
                for (const auto& [package, code] : v.includes) {
                    const Package* inner = offer->package(package);
                    if (!inner) continue;
                    for (const auto& iv : inner->variants) {
                        if (iv.code != code) continue;
                        hashes[package] = iv.hash;
                        size += downloadSize(iv, installedTree);
                    }
                }
                included[v.code] = std::move(hashes);
            } else {
                flag["hash"] = v.hash;
                size = downloadSize(v, installedTree);
            }
            flag["size"] = size;
            flags.push_back(std::move(flag));
        }
        Value package = {{"package", p.code}, {"name", p.name}, {"state", p.state}, {"flags", std::move(flags)}};
        if (p.isVirtual) {
            package["virtual"] = true;
            package["included"] = std::move(included);
        }
        if (!p.icon.empty()) {
            // The revision and offer are part of the URL because answerImage finds the icon's
            // folder through them.
            const std::string url = _server->url(ICONS_PATH + pathPart(revision + "/" + offerKey(market, language) + "/" + p.icon));
            package["images"] = {{"icon", imageObject(url)}};
        }
        packages.push_back(std::move(package));
    }
    return {{"packages", std::move(packages)}, {"update-notification", outdated}, {"translations", offer->translations}};
}

// Ends in a slash so that appending an operation's "f" gives a full file URL. The four leading
// parts (revision, offer, package, variant) are the ones answerFile splits off.
std::string CatalogueService::fileBase(const std::string& revision, const Offer& offer, const Variant& variant) const
{
    return _server->url(FILES_PATH
                       + pathPart(revision + "/" + offerKey(offer.market, offer.language) + "/" + variant.package + "/"
                                  + variant.code + "/"));
}

Value CatalogueService::fileOperations(const RecordedRequest& r) const
{
    const std::string revision = servedRevision(r);
    const std::string market = single(r, "market");
    const std::string language = single(r, "language");
    const auto selectedHashes = r.queryValues("packages-selected[]");
    const Tree installed = treeOf(*_source, revision, market, language, r.queryValues("packages-installed[]"));
    const Tree selected = treeOf(*_source, revision, market, language, selectedHashes);
    const Revision* rev = _source->revision(revision);
    const Offer* offer = rev ? rev->offer(market, language) : nullptr;

    Value packages = Value::array();
    // Removals first, in an entry of their own: whole folders the new tree
    // has no more (also where a file takes a folder's place), then single
    // files.
    const auto selectedFolders = foldersOf(selected);
    std::set<std::string> goneFolders;
    // The set is sorted, so a parent is seen before its subfolders and one entry covers them all.
    // With "a/b/x" and "a/b/c/y" installed and only "a/z" selected, "a" stays, "a/b" is removed
    // and "a/b/c" is skipped as lying under it.
    for (const auto& folder : foldersOf(installed)) {
        if (selectedFolders.count(folder) || under(folder, goneFolders)) continue;
        goneFolders.insert(folder);
    }
    Value removals = Value::array();
    for (const auto& folder : goneFolders) removals.push_back({{"a", "d"}, {"f", folder}});
    for (const auto& [path, file] : installed) {
        // Files inside a removed folder go with it and need no removal of their own.
        if (selected.count(path) || under(path, goneFolders)) continue;
        removals.push_back({{"a", "d"}, {"f", path}});
    }
    if (!removals.empty() && offer) {
        // A removal downloads nothing, but its entry still carries a "base", so one is borrowed
        // from any variant at hand. With an empty selection the installed tree cannot be empty,
        // since the removals came from it.
        const Variant* any = selected.empty() ? installed.begin()->second.variant : selected.begin()->second.variant;
        packages.push_back({{"base", fileBase(revision, *offer, *any)}, {"files", std::move(removals)}});
    }

    // Entries follow the order of the selection. A variant whose files are all installed still
    // gets an entry, with an empty list.
    for (const auto& hash : selectedHashes) {
        const Variant* v = _source->variantByHash(revision, market, language, hash);
        if (!v || !offer) continue;
        Value files = Value::array();
        for (const auto& [path, file] : v->files) {
            // The lookup is in the merged installed tree, so a file already there with the same
            // digest is not sent again, even if it came from another package. Otherwise "c" marks
            // a path that is new and "u" one whose content differs.
            auto was = installed.find(path);
            if (was != installed.end() && was->second.file->digest == file.digest) continue;
            files.push_back({{"a", was == installed.end() ? "c" : "u"}, {"f", path}, {"s", file.size}});
        }
        packages.push_back({{"base", fileBase(revision, *offer, *v)}, {"files", std::move(files)}});
    }
    return {{"packages", std::move(packages)}};
}

Value CatalogueService::appUpdate() const
{
    // The switch alone is not enough: the catalogue must also hold an update object, or the answer
    // stays negative.
    if (!_appOffer || !_source->appUpdate.is_object()) return {{"update-notification", false}};
    return {{"update-notification", true}, {"update", _source->appUpdate}};
}

// --- files, flags and icons ----------------------------------------------------------

Reply CatalogueService::answerFile(const RecordedRequest& r)
{
    // <revision>/<market>-<language>/<package>/<variant>/<path>
    const std::string rest = r.path.substr(std::string(FILES_PATH).size());
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Four parts are cut off and everything after them, slashes included, is the file's path:
    // "r/m-l/p/v/a/b.png" leaves "a/b.png". With fewer parts the answer is 404 and no fault is
    // counted.
    for (int i = 0; i < 4; ++i) {
        const auto slash = rest.find('/', start);
        if (slash == std::string::npos) return Reply::notFound();
        parts.push_back(rest.substr(start, slash - start));
        start = slash + 1;
    }
    const std::string path = rest.substr(start);
    // Looked up before the file is searched for, so a request for a file the catalogue lacks
    // counts too.
    CatalogueFault* fault = faultFor(RequestKind::File, path);
    const Revision* rev = _source->revision(parts[0]);
    const Offer* offer = nullptr;
    if (rev) {
        auto it = rev->offers.find(parts[1]);
        if (it != rev->offers.end()) offer = &it->second;
    }
    const Package* package = offer ? offer->package(parts[2]) : nullptr;
    const CatalogueFile* file = nullptr;
    if (package) {
        for (const auto& v : package->variants) {
            if (v.code != parts[3]) continue;
            auto f = v.files.find(path);
            if (f != v.files.end()) file = &f->second;
        }
    }
    // The request's path serves only as a key into the catalogue; the location on disk comes from
    // the entry found.
    Reply reply = file ? Reply::fromFile(file->absolute, "application/octet-stream") : Reply::notFound();
    if (fault) {
        // A scripted status replaces the content as well and takes precedence over the body
        // choice. Null and CutJson leave the file's content as it is, and the transport faults
        // apply in each case.
        if (fault->status) {
            reply = Reply::text("Scripted status\n", "text/plain", *fault->status);
        } else if (fault->body == CatalogueFault::Body::Given) {
            reply = Reply::text(fault->givenBody, "application/octet-stream");
        } else if (fault->body == CatalogueFault::Body::Html) {
            reply = Reply::text("<html><body>Not here</body></html>", "text/html");
        }
        reply.faults = fault->transport;
    }
    return reply;
}

Reply CatalogueService::answerImage(const RecordedRequest& r)
{
    std::string file;
    const bool isFlag = r.path.rfind(FLAGS_PATH, 0) == 0;
    const std::string rest = r.path.substr(std::string(isFlag ? FLAGS_PATH : ICONS_PATH).size());
    if (isFlag) {
        for (const auto& m : _source->markets) {
            if (!m.flag.empty() && m.flag == rest) file = _root + "/flags/" + m.flag;
        }
    } else {
        // <revision>/<market>-<language>/<icon>
        const auto first = rest.find('/');
        // Without a first slash there is no second to look for; the missing position is passed on
        // and leaves the revision null below.
        const auto second = first == std::string::npos ? first : rest.find('/', first + 1);
        const Revision* rev = second == std::string::npos ? nullptr : _source->revision(rest.substr(0, first));
        if (rev) {
            auto it = rev->offers.find(rest.substr(first + 1, second - first - 1));
            const std::string icon = rest.substr(second + 1);
            if (it != rev->offers.end()) {
                for (const auto& p : it->second.packages) {
                    // The name must be an icon of a package in this offer before a disk path is
                    // made from it.
                    if (!p.icon.empty() && p.icon == icon) file = it->second.directory + "/icons/" + icon;
                }
            }
        }
    }
    CatalogueFault* fault = faultFor(RequestKind::Image, rest);
    Reply reply = file.empty() ? Reply::notFound() : Reply::fromFile(file, "image/png");
    // Only the status and the transport faults are applied to images; a body choice has no effect
    // here.
    if (fault) {
        if (fault->status) reply = Reply::text("Scripted status\n", "text/plain", *fault->status);
        reply.faults = fault->transport;
    }
    return reply;
}

} // namespace services::catalogue
