#include "application/utils/BitmapLoader.h"

#include "platform/core/WorkerPool.h"
#include "platform/file/FilePath.h"
#include "platform/net/HttpClient.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <atomic>
#include <cctype>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <utility>

namespace application::utils {

namespace {

using platform::display::Image;
using platform::display::Texture;

struct Entry {
    std::string url;
    BitmapLoader::DoneFn onDone;
    BitmapLoader::ErrorFn onError;
    bool asTexture = false;
    std::shared_ptr<platform::net::HttpRequest> http;
    // Read by the decoding worker, so that an aborted picture is not decoded.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

struct State {
    std::map<BitmapLoader::Ticket, Entry> pending;
    BitmapLoader::Ticket next = 0;
};

State& state()
{
    static State s;
    return s;
}

// The decoding workers.
platform::WorkerPool& workers()
{
    static platform::WorkerPool pool(4);
    return pool;
}

bool isWebUrl(const std::string& url)
{
    auto startsWith = [&](const char* prefix) {
        std::size_t n = std::char_traits<char>::length(prefix);
        if (url.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// Decoded pixels in the form the renderer draws fastest, or why there are none.
struct Decoded {
    QImage image;
    std::string error;
};

Decoded decode(QImageReader& reader)
{
    Decoded out;
    reader.setDecideFormatFromContent(true);
    try {
        QImage image = reader.read();
        if (image.isNull()) {
            out.error = reader.errorString().toStdString();
            if (out.error.empty()) out.error = "No picture";
            return out;
        }
        const QImage::Format want =
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        if (image.format() != want) image.convertTo(want);
        if (image.isNull()) {
            out.error = "The picture could not be converted";
            return out;
        }
        out.image = std::move(image);
    } catch (const std::exception& e) {
        out.error = e.what();
    } catch (...) {
        out.error = "The decoder failed";
    }
    return out;
}

void finish(BitmapLoader::Ticket ticket, std::optional<Decoded> decoded);

// Decodes on a worker and brings the outcome back to the UI thread. A file
// that cannot be opened is an I/O failure; content that is not a picture is
// a decoding failure, which is also reported.
void decodeOnWorker(BitmapLoader::Ticket ticket, std::shared_ptr<std::atomic<bool>> cancelled,
                    std::optional<std::string> path, QByteArray bytes)
{
    // An aborted ticket is no longer pending, so finish() drops what comes back.
    workers().run(
        [cancelled, path = std::move(path), bytes = std::move(bytes)]() mutable -> std::optional<Decoded> {
            if (cancelled->load()) return std::nullopt;
            Decoded result;
            bool ioFailure = false;
            if (path) {
                QImageReader reader(QString::fromStdString(*path));
                result = decode(reader);
                ioFailure = result.image.isNull()
                    && (reader.error() == QImageReader::FileNotFoundError
                        || reader.error() == QImageReader::DeviceError);
            } else {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer);
                result = decode(reader);
            }
            if (ioFailure) return std::nullopt;
            return result;
        },
        [ticket](std::optional<Decoded> outcome) { finish(ticket, std::move(outcome)); }, std::nullopt,
        [ticket](std::exception_ptr) { finish(ticket, Decoded{{}, "The decoder failed"}); });
}

// The one place where a request ends: the entry leaves the table first, so
// nothing can end it a second time, then exactly one callback runs.
// `decoded` empty: an I/O or network failure.
void finish(BitmapLoader::Ticket ticket, std::optional<Decoded> decoded)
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
            decoded->image = QImage();
            if (!entry.asTexture) bitmap.image = std::make_shared<Image>(bitmap.texture);
            ok = bitmap.texture->pixelWidth() > 0;
        } catch (const std::exception& e) {
            decoded->error = e.what();
        }
        if (!ok && decoded->error.empty()) decoded->error = "No texture could be made of the picture";
    }

    if (!ok) {
        if (bitmap.texture) bitmap.texture->dispose();
        if (entry.onError) {
            try {
                entry.onError();
            } catch (...) {
                // An error handler that fails has nothing left to report to.
            }
        }
        if (decoded) std::cerr << "Picture not usable: " << entry.url << ": " << decoded->error << std::endl;
        return;
    }

    try {
        if (entry.onDone) entry.onDone(bitmap);
    } catch (const std::exception& e) {
        std::cerr << "Unhandled error in a picture callback for " << entry.url << ": " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "Unhandled error in a picture callback for " << entry.url << std::endl;
    }
}

void start(BitmapLoader::Ticket ticket, Entry& entry)
{
    if (isWebUrl(entry.url)) {
        auto request = platform::net::HttpClient::current().send(platform::net::Request::get(entry.url));
        entry.http = request;
        request->addEventListener(platform::net::HttpRequest::EVENT_COMPLETE,
                                  platform::makeListener([ticket](platform::Event& e) {
                                      auto& pending = state().pending;
                                      auto it = pending.find(ticket);
                                      if (it == pending.end()) return;
                                      const auto* response = e.dataAs<platform::net::Response>();
                                      const int status = response ? response->status() : 0;
                                      if (status < 200 || status > 299) {
                                          finish(ticket, std::nullopt);
                                          return;
                                      }
                                      QByteArray bytes = QByteArray::fromStdString(response->body);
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
    const Ticket ticket = s.next++;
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
            platform::postToUi([ticket] { finish(ticket, std::nullopt); });
        } catch (...) {
            s.pending.erase(ticket);
        }
    }
    return ticket;
}

void BitmapLoader::abort(Ticket ticket)
{
    auto& pending = state().pending;
    auto it = pending.find(ticket);
    if (it == pending.end()) return;
    Entry entry = std::move(it->second);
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
    std::vector<Ticket> tickets;
    for (const auto& [ticket, entry] : state().pending) tickets.push_back(ticket);
    for (Ticket t : tickets) abort(t);
}

bool BitmapLoader::isPending(Ticket ticket)
{
    return state().pending.count(ticket) != 0;
}

std::size_t BitmapLoader::pendingCount()
{
    return state().pending.size();
}

} // namespace application::utils
