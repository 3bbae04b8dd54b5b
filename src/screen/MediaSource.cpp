/*
 * Turns a media source into a native path and tests whether a path is one of the app's videos. The
 * first function sorts sources by their text: empty, with a colon, absolute or relative. The
 * second needs a regular file, an accepted folder and a known file start, in that order.
 */
#include "screen/MediaSource.h"

#include "app/KolApp.h"
#include "platform/file/FilePath.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace screen {

std::optional<std::string> resolveMediaSource(const std::string& source)
{
    if (source.empty()) return std::nullopt;
    // A colon anywhere marks a URL, so a relative name such as "a:b.mp4" is not looked up in the
    // build directory.
    if (source.find(':') != std::string::npos) return platform::file::fromUrl(source);
    if (source.front() == '/') return std::nullopt;
    auto* kol = app::KolApp::instance();
    if (!kol) return std::nullopt;
    return kol->resolveRelativeFile(source);
}

bool isVideoFileOfTheApp(const std::string& path)
{
    auto* kol = app::KolApp::instance();
    if (!kol || path.empty()) return false;
    std::error_code ec;
    const auto canonical = std::filesystem::canonical(path, ec);
    if (ec || !std::filesystem::is_regular_file(canonical, ec) || ec) return false;
    bool inside = false;
    for (const std::string& folder : {kol->directoryBuild(), kol->directoryTemp()}) {
        if (folder.empty()) continue;
        const auto root = std::filesystem::weakly_canonical(folder, ec);
        if (ec) continue;
        // Both paths are canonical here, so a link inside the build directory that points
        // elsewhere is judged by its target.
        if (platform::file::isInside(canonical.string(), root.string())) inside = true;
    }
    if (!inside) return false;

    std::array<unsigned char, 12> head{};
    std::ifstream in(canonical, std::ios::binary);
    // A file shorter than 12 bytes fails this read and counts as no video.
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
    const bool isoBox = head[4] == 'f' && head[5] == 't' && head[6] == 'y' && head[7] == 'p';
    const bool ebml = head[0] == 0x1A && head[1] == 0x45 && head[2] == 0xDF && head[3] == 0xA3;
    return isoBox || ebml;
}

} // namespace screen
