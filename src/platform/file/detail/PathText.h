#pragma once

#include <QString>

#include <string_view>

namespace platform::file::detail {

// A UTF-8 path as Qt's paths. Every character stays, a byte-order mark at the
// start included: QString::fromUtf8 drops that one, which would turn the
// relative "\uFEFF/etc" into the absolute "/etc".
QString pathText(std::string_view utf8);

} // namespace platform::file::detail
