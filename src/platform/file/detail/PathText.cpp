/*
 * Decodes the UTF-8 bytes in one stateless call, with the flag that keeps a leading byte-order
 * mark as an ordinary character.
 */
#include "platform/file/detail/PathText.h"

#include <QStringDecoder>

namespace platform::file::detail {

QString pathText(std::string_view utf8)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

} // namespace platform::file::detail
