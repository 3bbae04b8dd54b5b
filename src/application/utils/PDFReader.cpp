/*
 * Opens a PDF in the platform's viewer after a chain of checks, giving false at the first that
 * fails. displayByUrl turns its URL into a native path and continues in displayByFile, which does
 * the checking and calls the runtime. The shared reader sits in a function-local static that
 * instance() fills and dispose() empties. Its family and folders start empty, so both must be set
 * before anything opens.
 */
#include "application/utils/PDFReader.h"

#include "platform/file/FilePath.h"
#include "platform/runtime/Runtime.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace application::utils {

namespace {

std::shared_ptr<PDFReader>& current()
{
    static std::shared_ptr<PDFReader> reader;
    return reader;
}

bool startsWithSignature(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::size_t n = std::strlen(PDFReader::PDF_SIGNATURE);
    std::string head(n, '\0');
    in.read(head.data(), static_cast<std::streamsize>(n));
    return static_cast<std::size_t>(in.gcount()) == n && head == PDFReader::PDF_SIGNATURE;
}

} // namespace

std::shared_ptr<PDFReader> PDFReader::instance()
{
    auto& reader = current();
    if (!reader) reader = std::make_shared<PDFReader>();
    return reader;
}

// While instance() is building the reader the slot is still empty, so this test passes. A reader
// constructed directly is not stored there.
PDFReader::PDFReader()
{
    if (current()) throw std::logic_error("Singleton instance already exists");
}

PDFReader::~PDFReader() = default;

void PDFReader::dispose()
{
    auto& reader = current();
    // The reset may drop the last owner and destroy this object, so no member may be used after
    // it.
    if (reader.get() == this) reader.reset();
}

bool PDFReader::displayByUrl(const std::string& url)
{
    auto path = platform::file::toNativePath(url);
    if (!path) return false;
    return displayByFile(*path);
}

bool PDFReader::isAllowed(const std::string& canonicalPath) const
{
    for (const auto& folder : _allowed) {
        if (folder.empty()) continue;
        std::error_code ec;
        const auto canonicalFolder = std::filesystem::weakly_canonical(folder, ec);
        // A folder that cannot be resolved is skipped and the remaining ones still count.
        if (ec) continue;
        if (platform::file::isInside(canonicalPath, canonicalFolder.string())) return true;
    }
    return false;
}

bool PDFReader::displayByFile(const std::string& path)
{
    if (path.empty()) return false;
    std::error_code ec;
    // Links resolved, so that a link inside a folder cannot point out of it.
    const auto canonical = std::filesystem::canonical(path, ec);
    if (ec || !std::filesystem::is_regular_file(canonical, ec) || ec) return false;
    // Tested before the file's content is read, and on the same resolved path that later goes to
    // the viewer.
    if (!isAllowed(canonical.string())) return false;
    if (!startsWithSignature(canonical)) return false;

    if (_family != "ios" && _family != "desktop" && _family != "android") return false;
    if (!platform::Runtime::hasCurrent()) return false;
    try {
        return platform::Runtime::current().openFile(canonical.string());
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace application::utils
