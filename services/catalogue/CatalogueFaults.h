#pragma once

#include "platform/core/Value.h"
#include "services/http/HttpServer.h"

#include <functional>
#include <optional>
#include <string>

namespace services::catalogue {

// What a request of the catalogue service asks for.
enum class RequestKind {
    Markets,        // "delta-update" without "market"
    Packages,       // "delta-update" with "market", without "packages-selected[]"
    FileOperations, // "delta-update" with "packages-selected[]"
    AppUpdate,      // "app-update"
    File,           // a catalogue file; its path is the one it has in the catalogue
    Image,          // a flag or an icon; its path is the file name
};

const char* kindName(RequestKind kind);
// The kind named by kindName; none for another text.
std::optional<RequestKind> kindNamed(const std::string& name);

// One scripted fault: it hits the `from`-th request of its kind (and path)
// and the `times` - 1 after it, or every one from then on when `times` is 0
// or less.
struct CatalogueFault {
    enum class Body { Normal, Null, Html, CutJson, Given };

    RequestKind kind = RequestKind::Markets;
    // File and Image: only requests for this path; empty: any.
    std::string path;
    int from = 1;
    int times = 1;

    // Answer with this status (the body stays as the reply would be).
    std::optional<int> status;
    Body body = Body::Normal;
    std::string givenBody;
    // API replies only: changes the reply before it is sent.
    std::function<void(platform::Value& reply)> patch;
    // Delay, hold, stall, drop after n bytes, a longer Content-Length.
    http::Faults transport;

    // Counted by the service: matching requests seen so far.
    int seen = 0;
};

// Reply patches that make a reply break one rule.
namespace patches {
// The first file operation's "f" becomes `path`.
std::function<void(platform::Value&)> filePath(std::string path);
// Every entry loses its "base".
std::function<void(platform::Value&)> noBase();
// Every entry's "base" becomes `base` ("http://...", "file:///...").
std::function<void(platform::Value&)> base(std::string base);
// The first download's "s" becomes `size` (a text, null, -1, ...).
std::function<void(platform::Value&)> size(platform::Value size);
// Every download's "s" is multiplied by `factor` (below 1: sizes the
// server reports too small).
std::function<void(platform::Value&)> scaleSizes(double factor);
// The first package's first flag becomes null.
std::function<void(platform::Value&)> nullFlag();
// The first image definition ("sd") of the first market or package becomes null.
std::function<void(platform::Value&)> nullImageDefinition();
// The patch named by one of "bad-f", "no-base", "http-base", "file-base",
// "non-numeric-s", "null-flag", "null-image-definition" (for scripts);
// none for another name.
std::function<void(platform::Value&)> named(const std::string& name, const std::string& argument = {});
} // namespace patches

// A fault from a script entry:
//   { "kind": "files", "path": "a/b.png", "from": 1, "times": 1,
//     "status": 500, "body": "null" | "html" | "cut" | <text>,
//     "patch": "bad-f", "argument": "../x",
//     "faults": { "delayBeforeHeadMs", "stallAfter", "dropAfter", "contentLength" } }
// with kinds "markets", "packages", "file-operations", "app-update",
// "file", "image". std::invalid_argument names what does not fit.
CatalogueFault faultFromScript(const platform::Value& entry);

} // namespace services::catalogue
