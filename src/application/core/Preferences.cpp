#include "application/core/Preferences.h"

#include "application/device/Device.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"
#include "platform/xml/Syntax.h"
#include "platform/xml/Xml.h"

#include <cerrno>
#include <string_view>

namespace application::core {

namespace {

#ifdef _WIN32
constexpr std::string_view LINE_END = "\r\n";
#else
constexpr std::string_view LINE_END = "\n";
#endif

using Table = std::map<std::string, std::string>;

// A carriage return goes in as a reference because a raw one would come back
// as a line feed; a tab too, so that no reader's white-space handling can
// touch it.
void appendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#xD;"; break;
        case '\t': out += "&#x9;"; break;
        default: out += c;
        }
    }
}

std::string_view trimmed(std::string_view s)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::string_view localName(std::string_view name)
{
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A key is an element name, read back under its local part: it must be an
// XML name without a colon to come back as it went in.
bool isWritableKey(std::string_view key)
{
    return platform::xml::isXmlName(key) && key.find(':') == std::string_view::npos;
}

// The table a file's bytes hold; none when they are not a well-formed
// document. Elements whose name could not be written back are left out: a
// later store would otherwise write a file that no start can read.
std::optional<Table> tableOf(std::string_view bytes)
{
    auto doc = platform::xml::Document::parse(bytes);
    if (!doc) return std::nullopt;
    Table table;
    for (const auto& child : doc.root().children()) {
        const std::string_view key = localName(child.name());
        if (!isWritableKey(key)) continue;
        table[std::string(key)] = std::string(trimmed(child.text()));
    }
    return table;
}

// Why the table cannot be written so that it reads back the same; none when
// it can. The message names the key, never the value.
std::optional<std::string> unwritable(const Table& table)
{
    for (const auto& [key, value] : table) {
        if (!isWritableKey(key)) return "Preference key \"" + key + "\" is not an XML name without a colon";
        if (!platform::xml::isXmlText(value))
            return "The value of preference \"" + key + "\" holds a character an XML file cannot carry";
    }
    return std::nullopt;
}

std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string chooseFile(const platform::Value& runConfig, const device::Device& device)
{
    const platform::Value& configured = platform::member(platform::member(runConfig, "preferences"), "file");
    if (configured.is_string() && !configured.get<std::string>().empty()) {
        const std::string text = configured.get<std::string>();
        if (auto path = platform::file::toNativePath(text)) return *path;
        return platform::file::resolve(device.storageDirectory, text);
    }
    return platform::file::resolve(device.storageDirectory, Preferences::FILE_NAME);
}

} // namespace

Preferences::Preferences(const platform::Value& runConfig, const device::Device& device)
    : _file(chooseFile(runConfig, device))
{
    if (exists()) read();
}

void Preferences::read()
{
    // The bytes as they are: a file that is not UTF-8 is not one this class
    // wrote, and is refused rather than read with its text replaced.
    auto bytes = platform::file::readBytes(_file);
    if (!bytes) return;
    if (auto table = tableOf(*bytes)) _dictionary = std::move(*table);
}

bool Preferences::has(const std::string& key) const
{
    return _dictionary.count(key) != 0;
}

std::optional<std::string> Preferences::get(const std::string& key) const
{
    auto it = _dictionary.find(key);
    if (it == _dictionary.end()) return std::nullopt;
    return it->second;
}

void Preferences::set(const std::string& key, std::string value)
{
    _dictionary[key] = std::move(value);
}

void Preferences::unset(const std::string& key)
{
    _dictionary.erase(key);
}

std::string Preferences::serialize(const std::map<std::string, std::string>& table)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<preferences>\n";
    for (const auto& [key, value] : table) {
        text += '\t';
        text += '<';
        text += key;
        text += '>';
        appendEscaped(text, value);
        text += "</";
        text += key;
        text += ">\n";
    }
    text += "</preferences>";
    if (LINE_END == "\n") return text;
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += LINE_END;
        else out += c;
    }
    return out;
}

bool Preferences::store()
{
    if (_dictionary.empty()) return remove();
    _lastError = {};
    if (auto why = unwritable(_dictionary)) {
        _lastError = {EINVAL, std::move(*why)};
        return false;
    }
    const std::string text = serialize(_dictionary);
    // What the next start will read: the same keys, the values without the
    // blanks around them. Checked on the text itself, so that no file is
    // ever reported stored that would read back otherwise.
    Table expected;
    for (const auto& [key, value] : _dictionary) expected[key] = std::string(trimmed(value));
    if (tableOf(text) != expected) {
        _lastError = {EINVAL, "The preferences would not read back as they are"};
        return false;
    }
    if (const std::string folder = parentOf(_file); !folder.empty()) {
        if (auto made = platform::file::makeDirectories(folder); !made) {
            _lastError = made.error();
            return false;
        }
    }
    // The old file stays whole until the new one is complete: a failed or
    // interrupted write must not lose every setting.
    if (auto written = platform::file::replaceFile(_file, text); !written) {
        _lastError = written.error();
        return false;
    }
    return true;
}

bool Preferences::exists() const
{
    return platform::file::exists(_file);
}

bool Preferences::remove()
{
    _lastError = {};
    if (!exists()) return true;
    if (auto deleted = platform::file::deleteFile(_file); !deleted) {
        _lastError = deleted.error();
        return false;
    }
    return true;
}

} // namespace application::core
