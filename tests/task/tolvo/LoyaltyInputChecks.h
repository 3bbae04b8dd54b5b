#pragma once

// The checks of outside input that the loyalty client reads: a reply body
// and a token file, each any bytes at all. Each answers none when the input
// was handled soundly, else what went wrong. Fuzz targets and the replay of
// kept inputs call them alike.

#include "support/FakeRuntime.h"

#include <optional>
#include <string>
#include <string_view>

namespace loyaltytest {

// The reply envelope over the bytes, under a key and under the configured
// key: never an exception; for bytes that are no JSON object both parts
// empty; "rs" kept whatever becomes of "c".
std::optional<std::string> checkReplyEnvelope(std::string_view bytes, const std::string& key);

// The bytes as the token file at `file`, read first while `runtime` (a new
// run's: its address not yet asked for) reports no hardware address: the
// token is invalid and the file stays as it was; then with `address`: a
// valid token keeps its file, an invalid one has it deleted. Never an
// exception.
std::optional<std::string> checkTokenFile(std::string_view bytes, const std::string& file,
                                          testsupport::FakeRuntime& runtime, const std::string& address);

} // namespace loyaltytest
