#pragma once

#include "platform/file/FileError.h"

#include <QFileDevice>

#include <cerrno>
#include <system_error>

namespace platform::file::detail {

// The error of a failed QFile call. Qt keeps only a text, so the system's
// error number is taken from errno, which the caller clears before the call;
// when the failure did not come from the system, EIO with Qt's text.
inline Error errorOf(const QFileDevice& device)
{
    const int number = errno;
    if (number != 0) return Error::fromNumber(number);
    return Error{EIO, device.errorString().toStdString()};
}

inline Error errorOf(const std::error_code& ec)
{
    if (ec.category() == std::system_category() || ec.category() == std::generic_category())
        return Error::fromNumber(ec.value());
    return Error{EIO, ec.message()};
}

} // namespace platform::file::detail
