#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cataloguereplies {

// Runs the raw bytes a server could send through every reply reader of the
// catalogue API (markets, package offer, file operations as a first
// installation and as an update, app update), as the requests do: not JSON
// or refused (an exception the request turns into "net-unexpected-data"),
// or records that hold to the rules: valid markets and packages,
// "base-installation" first, every removal strictly inside the build
// directory, every download target strictly inside the download folder and
// every download source an https URL. Answers what broke a rule, or an
// empty text; the input is also the body of a fuzz target.
std::string checkCatalogueReply(const std::uint8_t* data, std::size_t size);

} // namespace cataloguereplies
