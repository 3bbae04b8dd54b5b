/*
 * Loads pictures by ticket, web URLs over HTTP and anything else as a local file, then decodes
 * them and hands back a texture, wrapped in an image unless only the texture was asked for. Each
 * request is an entry in one shared table, and later steps carry the ticket and look the entry up
 * again. Taking the entry out ends the request: finish() then reports, abort() stays silent. The
 * table has no lock, so whatever touches it must run on one thread.
 */
#include "application/utils/BitmapLoader.h"

#include "platform/core/WorkerPool.h"
#include "platform/display/ImageDecoding.h"
#include "platform/file/FilePath.h"
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QImage>

#include <atomic>
#include <cctype>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <utility>

namespace application::utils {

namespace {

using platform::display::DecodedImage;
using platform::display::DecodeFailure;
using platform::display::Image;
using platform::display::Texture;

struct Entry {
    std::string url;
    BitmapLoader::DoneFn onDone;
    BitmapLoader::ErrorFn onError;
    bool asTexture = false;
    // Set for web URLs only; it stays empty for files.
    std::shared_ptr<platform::net::HttpRequest> http;
    // Read by the decoding worker, so that an aborted picture is not decoded.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

struct State {
    // A std::map keeps references to an entry valid while others come and go; load() and start()
    // work on such a reference.
    std::map<BitmapLoader::Ticket, Entry> pending;
    // Not reset, even by dispose(), so that a late result for an old ticket cannot hit a newer
    // request.
    BitmapLoader::Ticket next = 0;
};

State& state()
{
    static State s;
    return s;
}

bool isWebUrl(const std::string& url)
{
    auto startsWith = [&](const char* prefix) {
        std::size_t n = std::char_traits<char>::length(prefix);
        if (url.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            // The cast is needed because std::tolower is undefined for the negative values a plain
            // char can hold.
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

void finish(BitmapLoader::Ticket ticket, std::optional<DecodedImage> decoded);

// Decodes on a worker and brings the outcome back to the UI thread. A file
// that cannot be opened is an I/O failure; content that is not a picture is
// a decoding failure, which is also reported. An aborted ticket is no longer
// pending, so finish() drops whatever comes back for it.
void decodeOnWorker(BitmapLoader::Ticket ticket, std::shared_ptr<std::atomic<bool>> cancelled,
                    std::optional<std::string> path, QByteArray bytes)
{
    auto done = [ticket](DecodedImage decoded) {
        // An empty result makes finish() call onError without logging.
        if (decoded.failure == DecodeFailure::Unreadable) return finish(ticket, std::nullopt);
        finish(ticket, std::move(decoded));
    };
    // The path decides the source: with one, bytes is unused; without one, bytes holds the
    // downloaded body.
    if (path) {
        platform::display::decodeImageFileAsync(std::move(*path), std::move(done), std::nullopt, std::move(cancelled));
    } else {
        platform::display::decodeImageAsync(std::move(bytes), std::move(done), std::nullopt, std::move(cancelled));
    }
}

// The one place where a request ends: the entry leaves the table first, so
// nothing can end it a second time, then exactly one callback runs.
// `decoded` empty: an I/O or network failure.
void finish(BitmapLoader::Ticket ticket, std::optional<DecodedImage> decoded)
{
    auto& pending = state().pending;
    auto it = pending.find(ticket);
    if (it == pending.end()) return; // aborted
    Entry entry = std::move(it->second);
    pending.erase(it);
    if (entry.http) {
        entry.http->dispose();
        entry.http.reset();
    }

    BitmapLoader::Bitmap bitmap;
    bool ok = false;
    if (decoded && !decoded->image.isNull()) {
        try {
            bitmap.texture = Texture::fromImage(std::move(decoded->image));
            // Lets go of the decoded pixels now instead of holding them through the callback.
            decoded->image = QImage();
            if (!entry.asTexture) bitmap.image = std::make_shared<Image>(bitmap.texture);
            // A texture without width counts as a failure too.
            ok = bitmap.texture->pixelWidth() > 0;
        } catch (const std::exception& e) {
            decoded->message = e.what();
        }
        if (!ok && decoded->message.empty()) decoded->message = "No texture could be made of the picture";
    }

    if (!ok) {
        // On failure no callback receives the texture, so it is disposed of here.
        if (bitmap.texture) bitmap.texture->dispose();
        if (entry.onError) {
            try {
                entry.onError();
            } catch (...) {
                // An error handler that fails has nothing left to report to.
            }
        }
        // Logs only content that arrived but could not be used; for I/O and network failures
        // decoded is empty.
        if (decoded) std::cerr << "Picture not usable: " << entry.url << ": " << decoded->message << std::endl;
        return;
    }

    try {
        // An exception from onDone is logged and goes no further; it does not lead to onError,
        // since the request has already had its one callback.
        if (entry.onDone) entry.onDone(bitmap);
    } catch (const std::exception& e) {
        std::cerr << "Unhandled error in a picture callback for " << entry.url << ": " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "Unhandled error in a picture callback for " << entry.url << std::endl;
    }
}

// Expects the entry to be in the table already. May throw, which load() turns into a failure
// reported later.
void start(BitmapLoader::Ticket ticket, Entry& entry)
{
    if (isWebUrl(entry.url)) {
        auto request = platform::net::HttpClient::current().send(platform::net::Request::get(entry.url));
        // Kept so that abort() can cancel the transfer and finish() can dispose of it.
        entry.http = request;
        request->addEventListener(platform::net::HttpRequest::EVENT_COMPLETE,
                                  platform::makeListener([ticket](platform::Event& e) {
                                      auto& pending = state().pending;
                                      auto it = pending.find(ticket);
                                      if (it == pending.end()) return;
                                      const auto* response = e.dataAs<platform::net::Response>();
                                      // A missing response counts as status 0 and fails the range
                                      // test; 200 and 299 pass, 199 and 300 do not.
                                      const int status = response ? response->status() : 0;
                                      if (status < 200 || status > 299) {
                                          finish(ticket, std::nullopt);
                                          return;
                                      }
                                      QByteArray bytes = QByteArray::fromStdString(response->body);
                                      // The entry stays pending during decoding and shares its
                                      // cancelled flag with the worker, so abort() still takes
                                      // effect.
                                      decodeOnWorker(ticket, it->second.cancelled, std::nullopt, std::move(bytes));
                                  }));
        request->addEventListener(platform::net::HttpRequest::EVENT_ERROR,
                                  platform::makeListener([ticket](platform::Event&) { finish(ticket, std::nullopt); }));
        return;
    }
    std::optional<std::string> path = platform::file::toNativePath(entry.url);
    if (!path) throw std::invalid_argument("Not a picture file or URL: " + entry.url);
    decodeOnWorker(ticket, entry.cancelled, std::move(path), {});
}

} // namespace

BitmapLoader::Ticket BitmapLoader::load(const std::string& url, DoneFn onDone, ErrorFn onError, bool asTexture)
{
    State& s = state();
    // The first ticket is 0, so 0 cannot stand for "no request".
    const Ticket ticket = s.next++;
    // Entered before start(), because the steps begun there find the entry by its ticket.
    Entry& entry = s.pending[ticket];
    entry.url = url;
    entry.onDone = std::move(onDone);
    entry.onError = std::move(onError);
    entry.asTexture = asTexture;
    try {
        start(ticket, entry);
    } catch (const std::exception& e) {
        // Reported like any other failure: later, on the event loop.
        std::cerr << "Picture request not started: " << e.what() << std::endl;
        try {
            // Posting lets the caller receive the ticket before onError runs.
            platform::postToUi([ticket] { finish(ticket, std::nullopt); });
        } catch (...) {
            // The failure can no longer be delivered; erasing the entry keeps the ticket from
            // staying pending for ever.
            s.pending.erase(ticket);
        }
    }
    return ticket;
}

// Ends a request without running either callback. A ticket that has already ended is ignored.
void BitmapLoader::abort(Ticket ticket)
{
    auto& pending = state().pending;
    auto it = pending.find(ticket);
    if (it == pending.end()) return;
    Entry entry = std::move(it->second);
    // Erased before the transfer is disposed of, so that an event sent meanwhile finds no entry.
    pending.erase(it);
    entry.cancelled->store(true);
    if (entry.http) {
        try {
            entry.http->dispose();
        } catch (...) {
            // A transfer that cannot be cancelled is left to end; nobody listens.
        }
    }
}

void BitmapLoader::dispose()
{
    // Tickets are copied first, since abort() erases from the table and would invalidate the
    // iterator of a direct walk. New loads are still accepted afterwards.
    std::vector<Ticket> tickets;
    for (const auto& [ticket, entry] : state().pending) tickets.push_back(ticket);
    for (Ticket t : tickets) abort(t);
}

bool BitmapLoader::isPending(Ticket ticket)
{
    // Already false inside onDone and onError, because finish() removes the entry before calling
    // them.
    return state().pending.count(ticket) != 0;
}

std::size_t BitmapLoader::pendingCount()
{
    return state().pending.size();
}

} // namespace application::utils
