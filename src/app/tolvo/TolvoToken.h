#pragma once

#include <optional>
#include <string>

namespace app::tolvo {

// The device token of the loyalty programme: the device number, the
// personal key and the user id the server hands out at login, kept in
// memory and in the file ".tolvotoken" of the private storage directory.
//
// The file is one line of Base64 cipher text (the loyalty cipher) of the JSON
// object {"deviceNumber", "personalKey", "userId"} under the file key, the
// device's hardware-address text, which ties the file to the device. The
// file key is fetched the first time a token needs it and kept for the rest
// of the run; no answer is not kept, so the next need asks again.
//
// The file is read once, at construction. A file that cannot be read, does
// not decipher to such an object or lacks a member is deleted. While no
// hardware address is available the file cannot be judged: it stays on disk
// and the token is invalid for this run. Writes replace the file whole
// (temporary file, sync, rename), owner-only, so a failed write keeps the
// earlier file. None of the three fields is ever logged; only the device
// number is shown.
class TolvoToken final {
public:
    static constexpr const char* FILE_NAME = ".tolvotoken";

    // The given file, or ".tolvotoken" in the device's storage directory.
    // Never fails: every problem ends in an invalid token.
    explicit TolvoToken(std::optional<std::string> file = std::nullopt);

    // The file in the device's storage directory.
    static std::string defaultFile();

    std::optional<std::string> deviceNumber;
    std::optional<std::string> personalKey;
    std::optional<std::string> userId;

    // True only after a successful read or store, until a destroy.
    bool valid() const { return _valid; }
    const std::string& file() const { return _file; }

    // Writes the three fields to the file when all three are non-empty texts
    // and a file key is available; answers whether it was written, and the
    // token is valid exactly then. A failure leaves an earlier file whole.
    bool store();
    // Deletes the file (a failure is ignored), clears the fields and makes
    // the token invalid.
    void destroy();

private:
    void read();

    std::string _file;
    bool _valid = false;
};

} // namespace app::tolvo
