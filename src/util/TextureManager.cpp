/*
 * Loads a batch of named image files and keeps their textures for lookup by name. addTexture()
 * fills a queue, load() turns it into bitmap requests, and each answer, good or bad, lowers one
 * counter whose zero sends "complete".
 */
#include "util/TextureManager.h"

#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"

#include <algorithm>
#include <utility>

namespace util {

using application::utils::BitmapLoader;

TextureManager::TextureManager() = default;

TextureManager::~TextureManager()
{
    for (Ticket t : _tickets) BitmapLoader::abort(t);
}

void TextureManager::addTexture(const std::string& name, const std::string& source)
{
    if (isDisposed()) return;
    const auto path = platform::file::toNativePath(source);
    // A source without a native path or file is skipped silently. A name queued twice keeps the
    // later path.
    if (!path || !platform::file::exists(*path)) return;
    _textureQueue[name] = *path;
}

bool TextureManager::load()
{
    if (isDisposed() || isLoading()) return false;
    // The queue is taken over whole, so names added while this batch loads wait for the next
    // load().
    auto queue = std::move(_textureQueue);
    _textureQueue.clear();
    // The full count is set before the first request, so no early answer can pass for the end of
    // the batch.
    _loadCount = queue.size();
    for (const auto& [name, path] : queue) {
        // The ticket is known only once load() returns; the callbacks come later.
        auto ticket = std::make_shared<Ticket>(0);
        *ticket = BitmapLoader::load(
            platform::file::toUrl(path),
            platform::guarded(*this,
                              [this, name = name, ticket](const BitmapLoader::Bitmap& bitmap) {
                                  _textures[name] = bitmap.texture;
                                  answered(*ticket);
                              }),
            platform::guarded(*this, [this, ticket] { answered(*ticket); }),
            true);
        _tickets.push_back(*ticket);
    }
    // Sends "complete" at once when nothing was queued.
    completionTest();
    return true;
}

// Success and failure both end here, so with three files and one failure the batch still
// completes; the failed name just gains no new texture.
void TextureManager::answered(Ticket ticket)
{
    _tickets.erase(std::remove(_tickets.begin(), _tickets.end(), ticket), _tickets.end());
    if (_loadCount > 0) --_loadCount;
    completionTest();
}

void TextureManager::completionTest()
{
    if (_loadCount != 0) return;
    _tickets.clear();
    dispatchEventWith(EVENT_COMPLETE);
}

std::shared_ptr<platform::display::Texture> TextureManager::getTexture(const std::string& name) const
{
    auto it = _textures.find(name);
    return it == _textures.end() ? nullptr : it->second;
}

std::shared_ptr<platform::display::Image> TextureManager::getImage(const std::string& name) const
{
    auto texture = getTexture(name);
    if (!texture) return nullptr;
    return std::make_shared<platform::display::Image>(std::move(texture));
}

void TextureManager::dispose()
{
    if (isDisposed()) return;
    // Requests are aborted and the count cleared without "complete". The textures are then
    // disposed themselves, also those that callers or images still share.
    for (Ticket t : _tickets) BitmapLoader::abort(t);
    _tickets.clear();
    _loadCount = 0;
    _textureQueue.clear();
    for (auto& [name, texture] : _textures) {
        if (texture) texture->dispose();
    }
    _textures.clear();
    platform::EventDispatcher::dispose();
}

} // namespace util
