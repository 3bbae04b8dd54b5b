#pragma once

#include "platform/core/EventDispatcher.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <string>

class QImage;

namespace quenlo::loader {

// Turns the bytes of an image file into a bitmap, completely, on a worker
// thread. The two back-ends of the loader share it for "c-texture" and
// "c-image".
//
// start() refuses at once (answers false) bytes whose format the decoder
// does not know. Otherwise it answers true and later sends, on the UI
// thread, "complete" with the QImage, or "error" with the error code:
// "net-communication" when the picture cannot be read while decoding,
// "net-unexpected-data" when what was read is no bitmap. cancel() (and
// dispose()) drops a decode under way: nothing more is sent.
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
    void onDecoded(std::uint64_t job, const QImage& image, const std::string& error);
    // The decode whose outcome is awaited; 0: none.
    std::uint64_t _job = 0;
    std::uint64_t _lastJob = 0;
};

} // namespace quenlo::loader
