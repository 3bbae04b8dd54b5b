/*
 * Turns a scripted JSON entry into a CatalogueFault and supplies the patches that spoil a reply.
 * faultFromScript() finds the request kind in a name table and the patch through patches::named(),
 * then copies the status, body and transport settings. A patch is a function that holds its own
 * copy of its argument and edits the reply in place when it is called later. Those that change
 * file operations share one walk over the packages, which their callback can end early.
 */
#include "services/catalogue/CatalogueFaults.h"

#include <cmath>
#include <stdexcept>

namespace services::catalogue {

using platform::Value;

namespace {

struct KindName {
    RequestKind kind;
    const char* name;
};
// Both lookups read this one table, so a new kind needs a single row to work in both directions.
constexpr KindName KINDS[] = {
    {RequestKind::Markets, "markets"},     {RequestKind::Packages, "packages"},
    {RequestKind::FileOperations, "file-operations"}, {RequestKind::AppUpdate, "app-update"},
    {RequestKind::File, "file"},           {RequestKind::Image, "image"},
};

// Every file operation of a file-operation reply, downloads or all.
template <class F>
void eachOperation(Value& reply, F fn)
{
    Value& packages = reply["packages"];
    for (Value& entry : packages) {
        if (!entry.is_object() || !entry["files"].is_array()) continue;
        for (Value& op : entry["files"]) {
            if (op.is_object()) {
                // False from the callback ends the whole walk, not just this package; patches use
                // that to change a single operation.
                if (!fn(entry, op)) return;
            }
        }
    }
}

bool isDownload(const Value& op)
{
    // An operation without "a" falls back to the empty text and is no download.
    return op.value("a", "") == "c" || op.value("a", "") == "u";
}

} // namespace

const char* kindName(RequestKind kind)
{
    for (const auto& k : KINDS) {
        if (k.kind == kind) return k.name;
    }
    // A kind without a row gives an empty name, not a null pointer.
    return "";
}

std::optional<RequestKind> kindNamed(const std::string& name)
{
    for (const auto& k : KINDS) {
        if (name == k.name) return k.kind;
    }
    return std::nullopt;
}

namespace patches {

std::function<void(Value&)> filePath(std::string path)
{
    return [path](Value& reply) {
        eachOperation(reply, [&](Value&, Value& op) {
            op["f"] = path;
            // Stops after the first operation, whether or not it is a download, so the rest of the
            // reply stays as it was.
            return false;
        });
    };
}

std::function<void(Value&)> noBase()
{
    return [](Value& reply) {
        for (Value& entry : reply["packages"]) {
            if (entry.is_object()) entry.erase("base");
        }
    };
}

std::function<void(Value&)> base(std::string base)
{
    return [base](Value& reply) {
        for (Value& entry : reply["packages"]) {
            if (entry.is_object()) entry["base"] = base;
        }
    };
}

std::function<void(Value&)> size(Value size)
{
    return [size](Value& reply) {
        eachOperation(reply, [&](Value&, Value& op) {
            // True passes over other operations until the first download; only that one gets the
            // new size, which may be of any JSON type.
            if (!isDownload(op)) return true;
            op["s"] = size;
            return false;
        });
    };
}

std::function<void(Value&)> scaleSizes(double factor)
{
    return [factor](Value& reply) {
        eachOperation(reply, [&](Value&, Value& op) {
            // Every download with a numeric size is scaled and rounded down: 1001 at a factor of
            // 0.5 becomes 500. Sizes of other types are left alone.
            if (isDownload(op) && op["s"].is_number()) op["s"] = std::floor(op["s"].get<double>() * factor);
            return true;
        });
    };
}

std::function<void(Value&)> nullFlag()
{
    return [](Value& reply) {
        for (Value& p : reply["packages"]) {
            // Only the first package with a non-empty "flags" list is changed, and only its first
            // flag.
            if (p.is_object() && p["flags"].is_array() && !p["flags"].empty()) {
                p["flags"][0] = nullptr;
                return;
            }
        }
    };
}

std::function<void(Value&)> nullImageDefinition()
{
    return [](Value& reply) {
        for (const char* list : {"markets", "packages"}) {
            // Indexing a missing member would add it as null, so the test keeps a reply with only
            // one of the lists from gaining the other.
            if (!reply.contains(list)) continue;
            for (Value& entry : reply[list]) {
                if (!entry.is_object() || !entry["images"].is_object()) continue;
                for (auto& definitions : entry["images"]) {
                    if (definitions.is_object() && definitions.contains("sd")) {
                        definitions["sd"] = nullptr;
                        // Ends the patch at the first "sd" found, with markets searched before
                        // packages.
                        return;
                    }
                }
            }
        }
    };
}

// An empty argument selects the default given here, and patches without a parameter ignore it. An
// unknown name returns an empty function, which faultFromScript() refuses.
std::function<void(Value&)> named(const std::string& name, const std::string& argument)
{
    if (name == "bad-f") return filePath(argument.empty() ? "../x" : argument);
    if (name == "no-base") return noBase();
    if (name == "http-base") return base(argument.empty() ? "http://127.0.0.1/kolvane/files/" : argument);
    if (name == "file-base") return base(argument.empty() ? "file:///etc/" : argument);
    // The argument is stored as text, so even "5" stays a JSON string and not a number.
    if (name == "non-numeric-s") return size(argument.empty() ? Value("many") : Value(argument));
    if (name == "null-flag") return nullFlag();
    if (name == "null-image-definition") return nullImageDefinition();
    return {};
}

} // namespace patches

CatalogueFault faultFromScript(const Value& entry)
{
    if (!entry.is_object()) throw std::invalid_argument("fault: not an object");
    CatalogueFault fault;
    // A missing kind reads as the empty text, which matches no row, and is refused like an unknown
    // one.
    auto kind = kindNamed(entry.value("kind", ""));
    if (!kind) throw std::invalid_argument("fault: kind");
    fault.kind = *kind;
    fault.path = entry.value("path", "");
    fault.from = entry.value("from", 1);
    fault.times = entry.value("times", 1);
    // `entry` is const, so indexing cannot add a missing member; its presence has to be tested
    // first.
    if (entry.contains("status")) {
        // A status such as 404.5 is refused here, since get<int>() would cut it to 404.
        if (!entry["status"].is_number_integer()) throw std::invalid_argument("fault: status");
        fault.status = entry["status"].get<int>();
    }
    if (entry.contains("body")) {
        const std::string body = entry["body"].is_string() ? entry["body"].get<std::string>() : std::string();
        // Three words select a prepared kind of body and other text is taken as the body itself. A
        // value that is no string, JSON null included, gives an empty body.
        if (body == "null") {
            fault.body = CatalogueFault::Body::Null;
        } else if (body == "html") {
            fault.body = CatalogueFault::Body::Html;
        } else if (body == "cut") {
            fault.body = CatalogueFault::Body::CutJson;
        } else {
            fault.body = CatalogueFault::Body::Given;
            fault.givenBody = body;
        }
    }
    if (entry.contains("patch")) {
        fault.patch = patches::named(entry.value("patch", ""), entry.value("argument", ""));
        if (!fault.patch) throw std::invalid_argument("fault: patch");
    }
    const Value& faults = platform::member(entry, "faults");
    if (faults.is_object()) {
        fault.transport.delayBeforeHeadMs = faults.value("delayBeforeHeadMs", 0);
        // These three are set only when the script names them, which keeps "not given" distinct
        // from 0.
        if (faults.contains("stallAfter")) fault.transport.stallAfter = faults["stallAfter"].get<std::size_t>();
        if (faults.contains("dropAfter")) fault.transport.dropAfter = faults["dropAfter"].get<std::size_t>();
        if (faults.contains("contentLength")) fault.transport.contentLength = faults["contentLength"].get<std::size_t>();
        fault.transport.held = faults.value("held", false);
    }
    return fault;
}

} // namespace services::catalogue
