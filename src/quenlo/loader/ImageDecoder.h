#pragma once

#include "platform/core/EventDispatcher.h"

#include "platform/display/ImageDecoding.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <string>

namespace quenlo::loader {

// Turns the bytes of an image file into a bitmap, completely, on a worker
// thread (platform::display::decodeImageAsync, so a picture comes out as it
// does anywhere else in the app). The two back-ends of the loader share it
// for "c-texture" and "c-image".
//
// start() refuses at once (answers false) no bytes at all, or when nothing
// could take the result (no application object). Otherwise it answers true
// and later sends, on the UI thread, "complete" with the QImage, or "error"
// with the error code: "net-unexpected-data" for bytes of no picture format
// the decoder knows, "net-communication" when a picture of a known format
// cannot be read to its end (cut short, broken). cancel() (and dispose())
// drops a decode under way: nothing more is sent.
class ImageDecoder : public platform::EventDispatcher {
public:
    static constexpr const char* EVENT_COMPLETE = "complete";
    static constexpr const char* EVENT_ERROR = "error";

    ImageDecoder();
    ~ImageDecoder() override;

    bool start(QByteArray bytes);
    void cancel();
    bool isDecoding() const;

    void dispose() override;

private:
    void onDecoded(std::uint64_t job, platform::display::DecodedImage decoded);
    // The decode whose outcome is awaited; 0: none.
    std::uint64_t _job = 0;
    std::uint64_t _lastJob = 0;
};

} // namespace quenlo::loader
