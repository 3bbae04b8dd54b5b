#pragma once

#include <string>
#include <string_view>

namespace quenlo::file {

// The content types a load can ask for, and what "complete" then carries:
//
//   "c-binary"  QByteArray: the whole body (the default of every load)
//   "c-text"    std::string: the body as UTF-8 text
//   "c-json"    platform::Value: the JSON value of the body text
//   "c-xml"     std::shared_ptr<platform::xml::Document>
//   "c-texture" std::shared_ptr<platform::display::Texture> of the picture
//   "c-image"   std::shared_ptr<platform::display::Image> showing such a texture
//   "c-aft", "c-sound": refused
class ContentType {
public:
    ContentType() = delete;

    static constexpr const char* CTYPE_BINARY = "c-binary";
    static constexpr const char* CTYPE_TEXT = "c-text";
    static constexpr const char* CTYPE_JSON = "c-json";
    static constexpr const char* CTYPE_XML = "c-xml";
    static constexpr const char* CTYPE_TEXTURE = "c-texture";
    static constexpr const char* CTYPE_IMAGE = "c-image";
    static constexpr const char* CTYPE_ATF = "c-aft";
    static constexpr const char* CTYPE_SOUND = "c-sound";

    // No mapping is made from MIME types or file extensions: both answer
    // "c-binary".
    static std::string mimeTypeToContentType() { return CTYPE_BINARY; }
    static std::string extensionToContentType() { return CTYPE_BINARY; }

    // "c-json", "c-text" and "c-xml" are read as text; every other key as bytes.
    static bool isTextKey(std::string_view key);

    // Refuses, with std::invalid_argument, a key that no load can deliver:
    // a missing (empty) key, "c-aft", "c-sound" and any key outside the list
    // above. A load checks this before it fetches anything, so no load ever
    // waits for an outcome that cannot come.
    static void checkLoadable(std::string_view key);
};

} // namespace quenlo::file
