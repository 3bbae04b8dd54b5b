#pragma once

#include "platform/display/Image.h"
#include "platform/display/Texture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace application::utils {

// Turns a picture file or URL into a texture, or an image of it, by ticket.
//
// load() answers a ticket at once and starts the request: a local file (an
// absolute native path or a "file:", "app:" or "app-storage:" URL) is read
// and decoded on a worker thread (platform::display::decodeImageFileAsync);
// an http or https URL is fetched through the current
// platform::net::HttpClient and its body decoded the same way. The
// picture becomes a texture without mipmaps (the texture then holds the only
// copy of the pixels) and reaches onDone on the UI thread.
//
// Exactly one of the two callbacks is called for every request that is not
// aborted, never before load() has returned, whatever the ending: onDone
// once with the picture, or onError once without arguments (a file that
// cannot be read, content that is no picture or that the decoder refuses, a
// network or TLS failure, a status other than 2xx, a URL of another kind, a
// failure while starting). An error thrown by onError is swallowed; one
// thrown by onDone is reported on stderr. Without an onError a failed
// request is simply dropped.
//
// Tickets count up from 0 over the whole run, one per load(), and are never
// issued twice; abort() and dispose() do not reset the count. Completions
// arrive in the order the loads finish, not in ticket order.
//
// The texture belongs to the receiver, also inside an image: disposing the
// image does not dispose its texture.
class BitmapLoader {
public:
    BitmapLoader() = delete;

    using Ticket = std::uint32_t;

    // What onDone receives: the texture, and with asTexture false also a new
    // image showing it at its natural size (scale 1, at 0, 0).
    struct Bitmap {
        std::shared_ptr<platform::display::Texture> texture;
        std::shared_ptr<platform::display::Image> image;
    };
    using DoneFn = std::function<void(const Bitmap&)>;
    using ErrorFn = std::function<void()>;

    static Ticket load(const std::string& url, DoneFn onDone, ErrorFn onError = {}, bool asTexture = false);

    // Cancels a pending request: its transfer stops and neither callback is
    // called, even when its result is already on its way. A ticket that is
    // not pending does nothing.
    static void abort(Ticket ticket);

    // Aborts every pending request; later loads work as before.
    static void dispose();

    static bool isPending(Ticket ticket);
    static std::size_t pendingCount();
};

} // namespace application::utils
