/*
 * Matches content-type keys by exact, case-sensitive text, so "C-JSON" or a key with a stray space
 * is unknown to both checks.
 */
#include "quenlo/file/ContentType.h"

#include <stdexcept>

namespace quenlo::file {

bool ContentType::isTextKey(std::string_view key)
{
    return key == CTYPE_JSON || key == CTYPE_TEXT || key == CTYPE_XML;
}

void ContentType::checkLoadable(std::string_view key)
{
    // Without this line an empty key would still be refused, by the last throw, but with a less
    // telling message.
    if (key.empty()) throw std::invalid_argument("Parameter contentType cannot be null");
    if (key == CTYPE_ATF) throw std::invalid_argument("ContentType ATF is not supported yet");
    if (key == CTYPE_SOUND) throw std::invalid_argument("ContentType SOUND is not supported yet");
    if (key == CTYPE_BINARY || key == CTYPE_TEXT || key == CTYPE_JSON || key == CTYPE_XML || key == CTYPE_TEXTURE
        || key == CTYPE_IMAGE)
        return;
    throw std::invalid_argument("Given contentType is not supported!");
}

} // namespace quenlo::file
