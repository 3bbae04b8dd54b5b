#pragma once

#include <string_view>
#include <vector>

// The fuzz targets: one per parser of outside input. Each takes one input,
// runs the parser over it and checks an invariant of the result, throwing
// fuzzing::Violation when it does not hold. The same functions run under
// libFuzzer (fuzz/entry) and over the kept reproducers in the test suite
// (fuzz/replay).
namespace fuzzing {

// Content files (XML) through the content reader: refused, or a record of
// the file's kind whose local paths all stay in the base directory.
void modelParser(std::string_view input);
// Copy texts through the HTML subset reader: paragraphs of merged spans in
// formats that can be drawn, no characters made up, plain text unchanged.
void htmlText(std::string_view input);
// Preferences: a file read, stored and read again gives the same table, and
// so does a table set, stored and read; a refused store leaves the file.
void preferences(std::string_view input);
// Paths and file URLs: normalising is idempotent and keeps characters and
// absoluteness, what is resolved inside a folder stays inside it, "app" and
// "app-storage" URLs never name anything outside their directories.
void filePath(std::string_view input);
// Base64 and hex: encoding decodes back, decoding takes exactly the
// documented forms and re-encodes to the same length (hex: the same text).
void codec(std::string_view input);
// The block cipher: a decrypted text re-encrypts to the same blocks under its
// vector; an enciphered text deciphers to the zero-filled plain bytes.
void cipher(std::string_view input);
// Fixed decimals, file-size texts and scaled sizes: well-formed texts near
// the value for the whole input range, sizes within the int range.
void numbers(std::string_view input);
// Sector records of the product search's matrix: read, reduced, related and
// ordered without an exception, every condition made from them quoted plain
// names, numeric literals and one bound value per "?".
void sectorRecord(std::string_view input);
// Catalogue API replies through every reader (markets, packages, file
// operations as a first installation and as an update, app update): refused,
// or valid markets and packages with "base-installation" first, removals
// inside the build directory, downloads inside their folder and over https.
void catalogueReplies(std::string_view input);
// Loyalty reply bodies through the envelope, under a key and under the
// configured one: never an exception, no content from a body that is no JSON
// object, "rs" kept and a clear "c" taken as it is.
void loyaltyReply(std::string_view input);
// Token files, as they are and enciphered under the device's address: never
// an exception; without an address the file stays whole, then a valid token
// keeps its file and has every field, a refused one has its file deleted.
void tokenFile(std::string_view input);

struct Target {
    const char* name; // the folder and program name: fuzz_<name>
    void (*run)(std::string_view);
};

const std::vector<Target>& targets();
// nullptr for a name no target has.
const Target* findTarget(std::string_view name);

} // namespace fuzzing
