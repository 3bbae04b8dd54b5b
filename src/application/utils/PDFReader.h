#pragma once

#include <memory>
#include <string>
#include <vector>

namespace application::utils {

// Hands a local PDF document to the platform's viewer; on this build that is
// the desktop's default application for the file (platform::Runtime::openFile),
// for every device family that has a viewer ("desktop", "android", "ios").
//
// Only documents of the app's own are handed over: the file must lie inside
// one of the allowed folders (the app's build and temp folders; symbolic
// links are resolved before the test) and must begin with "%PDF-". Anything
// else is refused with false, as is a missing file, a text that names no
// file, a family without a viewer and a viewer that refuses. Nothing is ever
// run: the file goes to the viewer registered for documents.
class PDFReader {
public:
    static constexpr const char* PDF_SIGNATURE = "%PDF-";

    // The one reader, created on first use.
    static std::shared_ptr<PDFReader> instance();

    // Fails with "Singleton instance already exists" while there is an instance.
    PDFReader();
    PDFReader(const PDFReader&) = delete;
    PDFReader& operator=(const PDFReader&) = delete;
    ~PDFReader();

    // The run configuration's device family; none set: nothing is shown.
    void setDeviceFamily(std::string family) { _family = std::move(family); }
    const std::string& deviceFamily() const { return _family; }
    // The folders documents may come from; none set: nothing is shown.
    void setAllowedDirectories(std::vector<std::string> directories) { _allowed = std::move(directories); }
    const std::vector<std::string>& allowedDirectories() const { return _allowed; }

    // A file URL ("file:", "app:", "app-storage:") or an absolute native path.
    bool displayByUrl(const std::string& url);
    bool displayByFile(const std::string& path);

    // Forgets the instance; the next instance() makes a new reader.
    void dispose();

private:
    bool isAllowed(const std::string& canonicalPath) const;

    std::string _family;
    std::vector<std::string> _allowed;
};

} // namespace application::utils
