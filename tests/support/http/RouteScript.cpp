/*
 * Turns a parsed JSON script into serveDirectory() and route() calls on a server. Type-checking
 * helpers read the values and throw std::invalid_argument at the first misfit. Folders are
 * registered first, then each route as soon as it has been read, so a script that fails midway
 * leaves its earlier entries on the server.
 */
#include "support/http/RouteScript.h"

#include <QDir>

#include <stdexcept>

namespace testsupport::http {

namespace {

// An absolute path comes back unchanged: with base "/srv", "data/x.bin" gives "/srv/data/x.bin"
// but "/tmp/x" stays "/tmp/x".
std::string resolve(const std::string& base, const std::string& path)
{
    return QDir(QString::fromStdString(base)).absoluteFilePath(QString::fromStdString(path)).toStdString();
}

// Null is refused too, which is what makes "path" mandatory; callers test optional members for
// null first.
std::string text(const platform::Value& v, const char* name)
{
    if (!v.is_string()) throw std::invalid_argument(std::string("Route script: \"") + name + "\" must be a text");
    return v.get<std::string>();
}

std::size_t count(const platform::Value& v, const char* name)
{
    // A value built from a signed int is not stored as unsigned, hence the second test: 5 passes
    // either way, -1 and 5.0 throw.
    if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<long long>() >= 0))
        throw std::invalid_argument(std::string("Route script: \"") + name + "\" must be a whole number");
    return v.get<std::size_t>();
}

// A key that is present counts even at zero: "stallAfter": 0 sets the optional and stalls after
// the head, while leaving it out means no stall. Faults::held and noLength have no key here, so
// naming them throws.
Faults faultsFrom(const platform::Value& f)
{
    Faults out;
    if (f.is_null()) return out;
    if (!f.is_object()) throw std::invalid_argument("Route script: \"faults\" must be an object");
    for (const auto& [key, value] : f.items()) {
        if (key == "delayBeforeHeadMs") out.delayBeforeHeadMs = static_cast<int>(count(value, "delayBeforeHeadMs"));
        else if (key == "trickleChunk") out.trickleChunk = count(value, "trickleChunk");
        else if (key == "dropAfter") out.dropAfter = count(value, "dropAfter");
        else if (key == "stallAfter") out.stallAfter = count(value, "stallAfter");
        else if (key == "contentLength") out.contentLength = count(value, "contentLength");
        else throw std::invalid_argument("Route script: unknown fault \"" + key + "\"");
    }
    return out;
}

} // namespace

void applyRouteScript(HttpServer& server, const platform::Value& script, const std::string& baseDirectory)
{
    if (!script.is_object()) throw std::invalid_argument("Route script: the script must be an object");
    const auto& dirs = platform::member(script, "directories");
    if (!dirs.is_null() && !dirs.is_array()) throw std::invalid_argument("Route script: \"directories\" must be a list");
    if (dirs.is_array()) {
        for (const auto& d : dirs) {
            const auto& prefix = platform::member(d, "prefix");
            server.serveDirectory(prefix.is_null() ? "/" : text(prefix, "prefix"),
                                  resolve(baseDirectory, text(platform::member(d, "path"), "path")));
        }
    }
    const auto& routes = platform::member(script, "routes");
    if (!routes.is_null() && !routes.is_array()) throw std::invalid_argument("Route script: \"routes\" must be a list");
    // A script may set up folders alone.
    if (!routes.is_array()) return;
    for (const auto& r : routes) {
        const auto& method = platform::member(r, "method");
        const std::string path = text(platform::member(r, "path"), "path");
        Reply reply;
        const auto& status = platform::member(r, "status");
        if (!status.is_null()) reply.status = static_cast<int>(count(status, "status"));
        const auto& headers = platform::member(r, "headers");
        if (!headers.is_null()) {
            if (!headers.is_object()) throw std::invalid_argument("Route script: \"headers\" must be an object");
            for (const auto& [name, value] : headers.items()) reply.headers.emplace_back(name, text(value, "headers"));
        }
        const auto& body = platform::member(r, "body");
        if (!body.is_null()) reply.body = text(body, "body");
        const auto& file = platform::member(r, "file");
        if (!file.is_null()) {
            // Only the path and first header are taken from this reply, so the status and headers
            // read above survive.
            Reply f = Reply::fromFile(resolve(baseDirectory, text(file, "file")));
            reply.file = f.file;
            // The null test must come first, and fromFile() must supply at least one header for
            // front() to be valid.
            if (headers.is_null() || !headers.contains("Content-Type")) reply.headers.insert(reply.headers.begin(), f.headers.front());
        }
        reply.faults = faultsFrom(platform::member(r, "faults"));
        // The method is passed on as written, so scripts must use upper case.
        server.route(method.is_null() ? "GET" : text(method, "method"), path, std::move(reply));
    }
}

} // namespace testsupport::http
