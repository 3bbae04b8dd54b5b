#pragma once

#include "application/utils/BitmapLoader.h"
#include "platform/core/EventDispatcher.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace util {

// Loads a batch of local picture files into textures under names the caller
// chooses, sends "complete" once every file of the batch has answered, and
// then hands the textures out by name.
//
// A file that fails to load only leaves its name without a texture; the batch
// completes all the same. The textures belong to the manager: dispose()
// releases them, also under the images made from them.
class TextureManager final : public platform::EventDispatcher {
public:
    static constexpr const char* EVENT_COMPLETE = "complete";

    TextureManager();
    ~TextureManager() override;

    // Queues the file at `source` (an absolute path or a file URL) under
    // `name`, when it exists now; anything else is ignored. A later call
    // with the same name replaces the queued file. Nothing loads yet.
    void addTexture(const std::string& name, const std::string& source);

    // Starts a batch over everything queued and answers true; "complete"
    // follows when all have answered (inside the call when nothing was
    // queued). While a batch runs it answers false and the queue waits.
    bool load();
    bool isLoading() const { return _loadCount > 0 || !_tickets.empty(); }
    std::size_t queued() const { return _textureQueue.size(); }

    // The texture loaded under the name, or nullptr.
    std::shared_ptr<platform::display::Texture> getTexture(const std::string& name) const;
    // A new image over that texture (images share it), or nullptr.
    std::shared_ptr<platform::display::Image> getImage(const std::string& name) const;

    // Aborts the loads of the running batch (and only those), drops the
    // queue and disposes every loaded texture.
    void dispose() override;

private:
    using Ticket = application::utils::BitmapLoader::Ticket;

    void answered(Ticket ticket);
    void completionTest();

    std::size_t _loadCount = 0;
    std::map<std::string, std::string> _textureQueue;
    std::map<std::string, std::shared_ptr<platform::display::Texture>> _textures;
    std::vector<Ticket> _tickets;
};

} // namespace util
