#pragma once

#include "platform/core/Disposable.h"

#include <QByteArray>
#include <QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::display {

// The one way pictures are decoded, from bytes or from a file, so that one
// picture comes out the same wherever it is shown:
//
// - The format is told from the content, never from a file name.
// - An EXIF orientation is applied: the pixels come out upright, and a
//   picture turned by a quarter has its width and height swapped.
// - The pixels are in the form textures draw (see drawableFormat()).
//
// Nothing here throws: a failure is part of the result.

// Why there is no picture.
enum class DecodeFailure {
    None,
    // The file could not be opened or read.
    Unreadable,
    // The content is of no picture format the decoder knows (or there is
    // none).
    UnknownFormat,
    // A known format, but the content is broken, cut short or refused (a
    // size too large to allocate).
    BadData,
};

struct DecodedImage {
    // Null exactly when there is a failure.
    QImage image;
    DecodeFailure failure = DecodeFailure::None;
    // What went wrong, for a log; empty on success.
    std::string message;

    bool ok() const { return failure == DecodeFailure::None; }
};

// The pixel form of every decoded picture and every texture: premultiplied
// ARGB32 for a picture with an alpha channel, RGB32 for an opaque one. Both
// are what the raster engine draws fastest. A null image stays null.
QImage drawableFormat(QImage image);

DecodedImage decodeImage(const QByteArray& bytes);
// `path`: a native path (UTF-8).
DecodedImage decodeImageFile(const std::string& path);

// Tells a decode on its way that its result is no longer wanted.
using DecodeCancel = std::shared_ptr<const std::atomic<bool>>;
using DecodeDone = std::function<void(DecodedImage)>;

// The same decodes on the shared decoding workers (a platform::WorkerPool).
// `done` runs on the UI thread in a later turn of the event loop, never
// inside this call, and not at all when `owner` has been disposed or
// destroyed by then (it is pinned while `done` runs). A decode whose
// `cancel` flag is set before it starts is skipped, and `done` is not called
// for it either. Throws std::logic_error without an application object.
void decodeImageAsync(QByteArray bytes, DecodeDone done, std::optional<Disposable::Lifeline> owner = std::nullopt,
                      DecodeCancel cancel = {});
void decodeImageFileAsync(std::string path, DecodeDone done, std::optional<Disposable::Lifeline> owner = std::nullopt,
                          DecodeCancel cancel = {});

} // namespace platform::display
