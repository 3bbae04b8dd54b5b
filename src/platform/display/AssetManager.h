#pragma once

#include "platform/core/Disposable.h"

#include <QImage>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::display {

class Texture;

// A store of named textures loaded from folders of image files.
//
// Every image file (PNG, JPEG, GIF, BMP, WebP) in a queued folder or below it
// becomes a texture named after its file name without the extension
// ("icons/icon-close.png" -> "icon-close"); names are compared exactly. When
// one name stands in several files, the file queued later wins (a later
// folder, or a later path in alphabetical order within one folder).
//
// Loading runs off the UI thread: the folders are listed and the files
// decoded (decodeImageFileAsync) by worker threads, and the results come back
// to the UI thread, where the textures are made and the progress is
// reported. A file that cannot be decoded is skipped (with a warning) and
// still counts as done.
//
// The store owns its textures: dispose() releases them all.
class AssetManager : public Disposable {
public:
    // `scale`: the scale factor of the textures made (pixels per unit).
    explicit AssetManager(double scale = 1.0);
    ~AssetManager() override;

    // Adds a folder to the queue of the next loadQueue().
    void enqueue(const std::string& folder);
    const std::vector<std::string>& queue() const { return _queue; }

    // Loads the queued folders and empties the queue. onProgress runs on the
    // UI thread, never within this call: with the ratio of files done after
    // each file, below 1, and last with exactly 1 once every texture is
    // registered (at once for a queue without images). Throws
    // std::logic_error while a load runs.
    void loadQueue(std::function<void(double ratio)> onProgress);
    bool isLoading() const { return _loading != nullptr; }

    // The texture of that name, or null.
    std::shared_ptr<Texture> getTexture(const std::string& name) const;
    // The names that begin with `prefix` (all names for ""), in alphabetical
    // order with letter case ignored.
    std::vector<std::string> getTextureNames(const std::string& prefix = {}) const;
    // Their textures, in the same order.
    std::vector<std::shared_ptr<Texture>> getTextures(const std::string& prefix = {}) const;

    // Abandons a running load (no more progress is reported) and releases
    // every texture.
    void dispose() override;

private:
    struct Load {
        std::uint64_t id;
        std::function<void(double)> onProgress;
        std::size_t total = 0;
        std::size_t done = 0;
        std::uint64_t orderBase = 0;
    };
    struct Entry {
        std::shared_ptr<Texture> texture;
        std::uint64_t order;
    };
    void onListed(std::uint64_t loadId, std::vector<std::pair<std::string, QString>> files);
    void onDecoded(std::uint64_t loadId, std::size_t index, const std::string& name, const QImage& image);
    void report(double ratio);

    double _scale;
    std::vector<std::string> _queue;
    std::map<std::string, Entry> _textures;
    std::unique_ptr<Load> _loading;
    std::uint64_t _nextLoad = 0;
    std::uint64_t _nextOrder = 0;
    std::shared_ptr<std::atomic<bool>> _abandoned;
};

} // namespace platform::display
