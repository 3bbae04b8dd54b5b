#include "targets/FuzzCheck.h"
#include "targets/FuzzInput.h"
#include "targets/FuzzRuntime.h"
#include "targets/Targets.h"

#include "application/core/Preferences.h"
#include "application/device/Device.h"
#include "platform/file/FileSystem.h"

#include <set>
#include <string>

namespace fuzzing {

namespace {

using application::core::Preferences;

const std::string& fileName()
{
    static const std::string path = runtime().storageDirectory() + "/" + Preferences::FILE_NAME;
    return path;
}

// The table as a new application object reads it from the file.
Preferences load()
{
    const platform::Value config = platform::Value::object();
    const application::device::Device device(config, runtime());
    return Preferences(config, device);
}

std::string fileText()
{
    return platform::file::readText(fileName()).valueOr("<missing>");
}

std::string show(const std::optional<std::string>& v)
{
    return v ? printable(*v, 80) : std::string("none");
}

// The blanks around a value are not kept by a store and a read (the file
// format drops them), so a value reads back without them.
std::optional<std::string> asRead(const std::optional<std::string>& v)
{
    if (!v) return v;
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = v->find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return v->substr(first, v->find_last_not_of(blanks) - first + 1);
}

// Stores the table and reads it back: the keys that were set hold their
// values (less the blanks around them), and the table read stores to the
// same file. A refused store leaves the file as it was.
void storeAndReload(Preferences& prefs, const std::set<std::string>& keys, const std::string& what)
{
    const std::string before = fileText();
    if (!prefs.store()) {
        FUZZ_CHECK(fileText() == before, what + ": a refused store changed the file");
        return;
    }
    const std::string written = fileText();
    Preferences again = load();
    for (const auto& key : keys) {
        FUZZ_CHECK(again.get(key) == asRead(prefs.get(key)), what + ": " + printable(key, 80) + " was " + show(prefs.get(key))
                                                         + ", reads back " + show(again.get(key)) + " from "
                                                         + printable(written, 400));
    }
    FUZZ_CHECK(again.store(), what + ": what was read cannot be stored");
    // The file settles at once, or after the one store that drops the blanks around values.
    bool blanksDropped = false;
    for (const auto& key : keys) blanksDropped = blanksDropped || asRead(prefs.get(key)) != prefs.get(key);
    std::string settled = written;
    if (blanksDropped) {
        settled = fileText();
        Preferences third = load();
        FUZZ_CHECK(third.store(), what + ": what was read back cannot be stored");
    }
    FUZZ_CHECK(fileText() == settled,
               what + ": stored " + printable(settled, 400) + ", read and stored again " + printable(fileText(), 400));
}

} // namespace

// The input: a mode byte, then either a preferences file or pairs of texts
// (key, value) to set.
void preferences(std::string_view input)
{
    FuzzInput in(input);
    const bool fromFile = in.byte() % 2 == 0;
    if (platform::file::exists(fileName()))
        FUZZ_CHECK(platform::file::deleteFile(fileName()).ok(), "cannot delete the file");
    if (fromFile) {
        const std::string text(in.rest());
        FUZZ_CHECK(platform::file::writeText(fileName(), text).ok(), "cannot write the file");
        Preferences prefs = load();
        storeAndReload(prefs, {}, "file " + printable(text, 400));
        return;
    }
    Preferences prefs = load();
    std::set<std::string> keys;
    while (!in.empty()) {
        const std::string key(in.text());
        prefs.set(key, std::string(in.text()));
        keys.insert(key);
    }
    storeAndReload(prefs, keys, "table");
}

} // namespace fuzzing
