#pragma once

#include "platform/core/Value.h"
#include "platform/file/FileError.h"

#include <map>
#include <optional>
#include <string>

namespace application::device {
class Device;
}

namespace application::core {

// The persistent table of text settings: read once from "preferences.xml"
// when the application object is built, written back whole by store().
//
// The file lives in the device's private storage directory, which the system
// never purges, unless the run configuration's "preferences" block names
// another "file". Its layout:
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <preferences>
//   \t<key>value</key>          one line per key; &, < and > as entities,
//   </preferences>              carriage return and tab as character references;
//                               no line break after the end tag
//
// A table without keys is never written: the file is deleted instead. A key
// must be an XML name without a colon (the reader takes a prefixed name by
// its local part, and drops an element whose name could not be written back);
// a value must be UTF-8 text an XML file can carry (no NUL or other C0
// control but tab, line feed and carriage return). Blanks around a value are
// not kept. So reading a file, storing it and reading it again gives the same
// table.
//
// store() and remove() answer whether the file is as the table says; on a
// failure the table in memory is unchanged, the old file is left whole (the
// new one replaces it atomically) and lastError() tells why (EINVAL for a key
// or value that cannot be written). Callers that can live without the write
// may ignore the answer.
class Preferences final {
public:
    static constexpr const char* FILE_NAME = "preferences.xml";

    // Picks the file and reads it when it exists; a file that cannot be read
    // or is not a well-formed UTF-8 document gives an empty table and stays
    // until replaced.
    Preferences(const platform::Value& runConfig, const device::Device& device);

    bool has(const std::string& key) const;
    // The text under key; none when absent.
    std::optional<std::string> get(const std::string& key) const;
    // Memory only, until store().
    void set(const std::string& key, std::string value);
    void unset(const std::string& key);

    // Writes the whole table, or removes the file when the table is empty.
    bool store();
    bool exists() const;
    // Deletes the file when it exists; the table in memory stays, so a later
    // store() writes the same values again.
    bool remove();

    const std::string& file() const { return _file; }
    // Why the last store() or remove() failed; empty after a success.
    const platform::file::Error& lastError() const { return _lastError; }

    // The file's text for a table that store() accepts (line feeds as the
    // platform ends lines).
    static std::string serialize(const std::map<std::string, std::string>& table);

protected:
    std::map<std::string, std::string> _dictionary;

private:
    void read();

    std::string _file;
    platform::file::Error _lastError;
};

} // namespace application::core
