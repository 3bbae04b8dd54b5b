#pragma once

// Shared pieces of the loading library's tests: the loopback server, the
// HTTP client, a manual clock that can say what it has pending, a
// temporary folder, and an event recorder.
#include "platform/core/EventDispatcher.h"
#include "platform/core/ManualClock.h"
#include "platform/net/HttpClient.h"
#include "support/EventLoop.h"
#include "support/EventRecorder.h"
#include "support/FakeRuntime.h"
#include "support/SteppingClock.h"
#include "support/http/HttpServer.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/Patterned.h"

namespace quenlotest {

using testsupport::patterned;

inline QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(x * 7 & 0xFF, y * 3 & 0xFF, (x ^ y) & 0xFF, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The manual clock, and whether something is due within a few seconds: the
// retry timers of the library (2000 ms) are, the inactivity time-outs of
// running transfers (30 s from their last activity) are not.
using TestClock = testsupport::SteppingClock;

// Every event of the given types that one dispatcher sends, in order, with
// its payload.
struct Recorder : testsupport::BasicRecorder<testsupport::RecordedEvent> {
    using Entry = testsupport::RecordedEvent;
    using BasicRecorder::BasicRecorder;

    template <class T>
    const T* last(const std::string& type) const
    {
        const Entry* e = lastEntry(type);
        return e ? std::any_cast<T>(&e->data) : nullptr;
    }
    bool ended() const { return has("complete") || has("error"); }
};

inline std::string readFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

inline void writeFile(const std::string& path, const std::string& content)
{
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content.data(), static_cast<qint64>(content.size()));
}

inline bool fileExists(const std::string& path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

// The set-up of every network test: a runtime (for the app-storage URLs),
// the manual clock, the loopback server and the client.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        server.listen();
    }

    std::string path(const std::string& relative) const { return tmp.filePath(QString::fromStdString(relative)).toStdString(); }

    // Runs the event loop until `done`, moving the clock on whenever a retry
    // is due, so that retried transfers go on without waiting.
    bool drive(const std::function<bool()>& done, int limitMs = 20000)
    {
        return testsupport::pumpUntil(
            [&] {
                if (done()) return true;
                clock.advanceIfDueWithin(2500);
                return done();
            },
            limitMs);
    }

    testsupport::FakeRuntime runtime;
    TestClock clock;
    testsupport::http::HttpServer server;
    platform::net::HttpClient client;
    QTemporaryDir tmp;
};

} // namespace quenlotest
