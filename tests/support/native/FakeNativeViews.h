/*
 * Stands in for the native web view and video player, so that a test can read what was asked of
 * them and play the native side itself. FakeNativeViews makes the views and keeps a shared pointer
 * to each, which lets a test inspect one even after the code under test has released it. Requests
 * change only the recorded state and send no load or playback events. The test has to dispatch
 * those through complete(), fail(), send() or sendTime().
 */
#pragma once

// Native views for headless tests: a web view that records what it is asked
// and reports "complete" or "error" when the test says, and a video player
// whose events the test scripts.

#include "platform/native/NativeViews.h"
#include "platform/native/VideoPlayerView.h"
#include "platform/native/WebView.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport::native {

class RecordingWebView final : public platform::native::WebView {
public:
    std::vector<std::string> calls;
    // Holds the bare addresses, while calls has the same loads as "load " plus address, in order
    // with the other requests.
    std::vector<std::string> loads;

    void loadURL(const std::string& url) override
    {
        calls.push_back("load " + url);
        loads.push_back(url);
        // The location changes at once, before the test reports complete or error, and a later
        // stop() leaves it as it is.
        _location = url;
    }
    void stop() override { calls.push_back("stop"); }
    void attach(const QRectF& viewPort) override
    {
        calls.push_back("attach");
        _viewPort = viewPort;
        _attached = true;
    }
    void detach() override
    {
        calls.push_back("detach");
        _attached = false;
    }
    // Moves without an entry in calls, so a test checks a resize through viewPort().
    void setViewPort(const QRectF& viewPort) override { _viewPort = viewPort; }
    QRectF viewPort() const override { return _viewPort; }
    bool isAttached() const override { return _attached; }
    std::string location() const override { return _location; }
    void dispose() override
    {
        // Asked before the base class disposes, so that disposing of an already disposed view adds
        // no second entry.
        if (!isDisposed()) calls.push_back("dispose");
        WebView::dispose();
    }

    void complete() { dispatchEventWith(EVENT_COMPLETE); }
    void fail() { dispatchEventWith(EVENT_ERROR); }

private:
    QRectF _viewPort;
    bool _attached = false;
    std::string _location = BLANK;
};

class ScriptedVideoPlayer final : public platform::native::VideoPlayerView {
public:
    QRectF port;
    double portScale = 1;
    std::string base;
    std::vector<std::string> calls;
    // Empty until initialize(), then autoBuffer, autoPlayInline and showControls in that order.
    std::vector<bool> switches;
    std::string loadedPath;
    std::string loadedType;
    double durationSeconds = 0;
    // Set by a seek, by sendTime() or directly by the test; it doesn't advance while playing is
    // true.
    double position = 0;
    bool playing = false;

    void initialize(bool autoBuffer, bool autoPlayInline, bool showControls) override
    {
        calls.push_back("initialize");
        switches = {autoBuffer, autoPlayInline, showControls};
    }
    void load(const std::string& relativePath, const std::string& mimeType) override
    {
        calls.push_back("load");
        loadedPath = relativePath;
        loadedType = mimeType;
    }
    void play() override
    {
        calls.push_back("play");
        playing = true;
    }
    void pause() override
    {
        calls.push_back("pause");
        playing = false;
    }
    // Only logged: playing and position keep their values, unlike pause(), which clears playing.
    void stop() override { calls.push_back("stop"); }
    double duration() const override { return durationSeconds; }
    double currentTime() const override { return position; }
    void setCurrentTime(double seconds) override
    {
        calls.push_back("seek");
        position = seconds;
    }
    QRectF viewPort() const override { return port; }
    void dispose() override
    {
        if (!isDisposed()) calls.push_back("dispose");
        VideoPlayerView::dispose();
    }

    // The player's own events.
    void send(const char* event) { dispatchEventWith(event); }
    void sendTime(double seconds)
    {
        // Stored before the dispatch, so a listener that reads currentTime() gets the same value
        // as the event carries: sendTime(2.5) gives 2.5 both ways.
        position = seconds;
        dispatchEventWith(EVENT_TIME_UPDATE, false, seconds);
    }
};

class FakeNativeViews final : public platform::native::NativeViews {
public:
    // When false, createVideoPlayer() returns null and players stays unchanged; web views are not
    // affected.
    bool offersPlayer = true;
    std::vector<std::shared_ptr<RecordingWebView>> webViews;
    std::vector<std::shared_ptr<ScriptedVideoPlayer>> players;

    std::shared_ptr<platform::native::WebView> createWebView() override
    {
        auto v = std::make_shared<RecordingWebView>();
        webViews.push_back(v);
        return v;
    }
    bool videoPlayerOffered() const override { return offersPlayer; }
    std::shared_ptr<platform::native::VideoPlayerView> createVideoPlayer(const QRectF& viewPort, double viewPortScale,
                                                                         const std::string& baseDirectory) override
    {
        if (!offersPlayer) return nullptr;
        auto p = std::make_shared<ScriptedVideoPlayer>();
        p->port = viewPort;
        p->portScale = viewPortScale;
        p->base = baseDirectory;
        players.push_back(p);
        return p;
    }
    // The newest view, or null when none has been made yet.
    std::shared_ptr<RecordingWebView> lastWebView() const { return webViews.empty() ? nullptr : webViews.back(); }
    std::shared_ptr<ScriptedVideoPlayer> lastPlayer() const { return players.empty() ? nullptr : players.back(); }
};

} // namespace testsupport::native
