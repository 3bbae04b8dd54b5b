/*
 * Checks a small key and value store kept as an XML file: what it reads, the bytes it writes, and
 * what happens to memory and file when either goes wrong. Each test gets objects from load(),
 * which builds one as a new application start would, changes them in memory and calls store(). A
 * second load() then shows what really reached the file. Faults are injected into the file
 * operations to check that a failed store or delete is reported and leaves the old file whole.
 */
#include "application/core/Preferences.h"
#include "application/device/Device.h"
#include "platform/file/FaultInjector.h"
#include "platform/file/FileSystem.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>

using application::core::Preferences;
using application::device::Device;
using platform::Value;
namespace file = platform::file;

namespace {

class PreferencesTest : public testing::Test {
protected:
    // A new application object reads the file afresh.
    Preferences load(const Value& runConfig = Value::object()) const
    {
        // The device lives until this function returns, so the preferences handed back must not
        // depend on it afterwards.
        Device device(runConfig, runtime);
        return Preferences(runConfig, device);
    }
    std::string path() const { return runtime.storageDirectory() + "/preferences.xml"; }
    // The placeholder makes an absent file show up as a plain mismatch in a comparison.
    std::string contents() const { return file::readText(path()).valueOr("<missing>"); }
    void writeFile(const std::string& text) const { ASSERT_TRUE(file::writeText(path(), text).ok()); }

    testsupport::FakeRuntime runtime;
    file::ScopedFaults faults;
};

using Table = std::map<std::string, std::string>;

// Leaves absent keys out of the result, so a key without an entry stays distinct from one whose
// value is empty.
Table tableOf(const Preferences& p, const std::initializer_list<const char*> keys)
{
    Table out;
    for (const char* k : keys) {
        if (auto v = p.get(k)) out[k] = *v;
    }
    return out;
}

} // namespace

TEST_F(PreferencesTest, LivesInThePrivateStorageDirectory)
{
    EXPECT_EQ(load().file(), path());
    // The storage path must not contain the cache path, so the file cannot lie inside the cache
    // directory.
    EXPECT_EQ(runtime.storageDirectory().find(runtime.cacheDirectory()), std::string::npos);
    // A run configuration may name another file.
    const std::string other = runtime.root() + "/elsewhere/prefs.xml";
    auto p = load(Value{{"preferences", {{"file", other}}}});
    EXPECT_EQ(p.file(), other);
    p.set("a", "1");
    EXPECT_TRUE(p.store());
    EXPECT_TRUE(file::exists(other));
}

TEST_F(PreferencesTest, WritesTheExactLayoutWithEscapedValues)
{
    auto p = load();
    EXPECT_FALSE(p.exists());
    p.set("restriction", "preview");
    p.set("last-update-app-check", "1798761600000");
    p.set("note", "a < b & c > d");
    ASSERT_TRUE(p.store());
    // Entries come out ordered by key, not in the order they were set: restriction was set first
    // and is written last. Nothing follows the closing root tag, not even a line break.
    EXPECT_EQ(contents(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<preferences>\n"
              "\t<last-update-app-check>1798761600000</last-update-app-check>\n"
              "\t<note>a &lt; b &amp; c &gt; d</note>\n"
              "\t<restriction>preview</restriction>\n"
              "</preferences>");
}

TEST_F(PreferencesTest, RoundTripAcrossARestart)
{
    {
        auto p = load();
        p.set("note", "a < b & c > d");
        p.set("markup", "<b>&amp;</b>");
        p.set("lines", "one\ntwo");
        p.set("umlaut", "Grüße");
        p.set("padded", "  kept inside  ");
        p.set("empty", "");
        ASSERT_TRUE(p.store());
    }
    // The first object is gone by now, so the file is the one thing that can carry the values
    // over.
    auto again = load();
    EXPECT_EQ(tableOf(again, {"note", "markup", "lines", "umlaut", "padded", "empty"}),
              (Table{{"note", "a < b & c > d"},
                     {"markup", "<b>&amp;</b>"},
                     {"lines", "one\ntwo"},
                     {"umlaut", "Grüße"},
                     {"padded", "kept inside"}, // blanks around a value are not kept
                     {"empty", ""}}));
    EXPECT_TRUE(again.has("empty"));
    EXPECT_FALSE(again.has("never"));
    EXPECT_EQ(again.get("never"), std::nullopt);
}

TEST_F(PreferencesTest, ReadsWhatTheFileHolds)
{
    struct Case {
        const char* name;
        const char* text;
        Table expected;
    };
    // A file that cannot be parsed gives an empty table, not the part before the error. The raw
    // ampersand case also holds a sound b element, and even that is not taken over. An element
    // whose name is unusable is skipped alone, so b survives next to x:1.
    const Case cases[] = {
        {"declaration and empty root", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<preferences></preferences>", {}},
        {"truncated", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<preferences>\n\t<restriction>prev", {}},
        {"not xml", "restriction=preview", {}},
        {"empty file", "", {}},
        {"later element wins", "<preferences><a>1</a><b>2</b><a>3</a></preferences>", {{"a", "3"}, {"b", "2"}}},
        {"prefixed name is the local name", "<preferences xmlns:x=\"urn:x\"><x:a>1</x:a></preferences>", {{"a", "1"}}},
        {"blanks and line breaks around values",
         "<preferences>\r\n\t<a>\r\n  v  \r\n</a>\r\n</preferences>",
         {{"a", "v"}}},
        {"prefixed name whose local part is no name",
         "<preferences xmlns:x=\"urn:x\"><x:1>1</x:1><x:b:c>2</x:b:c><x:>3</x:><b>4</b></preferences>",
         {{"b", "4"}}},
        {"byte-order mark", "\xEF\xBB\xBF<preferences><a>\xC3\xBC</a></preferences>", {{"a", "\xC3\xBC"}}},
        // Refused rather than misread: only UTF-8 is read.
        {"declared in another encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><preferences><a>Gr\xFC\xDF" "e</a></preferences>",
         {}},
        {"declared in another encoding, ASCII only",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><preferences><a>1</a></preferences>",
         {}},
        {"bytes that are not UTF-8", "<preferences><a>Gr\xFC\xDF" "e</a><b>2</b></preferences>", {}},
        {"not well-formed: a raw ampersand", "<preferences><a>x & y</a><b>2</b></preferences>", {}},
        {"not well-formed: an undeclared entity",
         "<!DOCTYPE preferences [<!ENTITY e \"x\">]><preferences><a>&e;</a></preferences>",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.text);
        auto p = load();
        // The odd keys 1, b:c and the empty one are asked for so that a badly named element taken
        // over by mistake would show up in the table.
        EXPECT_EQ(tableOf(p, {"a", "b", "restriction", "1", "c", "b:c", ""}), c.expected);
        // An unreadable file stays until the next store replaces it.
        EXPECT_TRUE(p.exists());
    }
}

TEST_F(PreferencesTest, EmptyTableDeletesTheFile)
{
    auto p = load();
    p.set("restriction", "preview");
    ASSERT_TRUE(p.store());
    ASSERT_TRUE(p.exists());
    p.unset("restriction");
    p.unset("restriction"); // absent: nothing
    // With no entries left, store deletes the file instead of writing an empty root, and it still
    // succeeds when there is no file to delete.
    EXPECT_TRUE(p.store());
    EXPECT_FALSE(p.exists());
    EXPECT_FALSE(file::exists(path()));
    EXPECT_TRUE(p.store()); // nothing to delete
}

TEST_F(PreferencesTest, RemoveThenStoreWritesTheValuesAgain)
{
    auto p = load();
    p.set("a", "1");
    p.set("b", "2");
    ASSERT_TRUE(p.store());
    const std::string written = contents();
    // Deletes the file but leaves the table alone, which is why the next store can write the same
    // bytes again.
    EXPECT_TRUE(p.remove());
    EXPECT_FALSE(p.exists());
    EXPECT_EQ(p.get("a"), "1"); // memory untouched
    EXPECT_TRUE(p.store());
    EXPECT_EQ(contents(), written);
}

TEST_F(PreferencesTest, FailedWriteIsReportedAndKeepsTheOldFile)
{
    auto p = load();
    p.set("last-update-build-check", "100");
    ASSERT_TRUE(p.store());
    const std::string before = contents();

    struct Case {
        const char* name;
        file::FileOp op;
        int number;
    };
    // The three faults strike at different stages. Even a failure at close, when the contents have
    // already been handed over, must leave the old file as it was.
    const Case cases[] = {
        {"disk full", file::FileOp::Write, ENOSPC},
        {"cannot open", file::FileOp::Open, EACCES},
        {"cannot close", file::FileOp::Close, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        file::FaultInjector::failOn(c.op, c.number, "preferences");
        p.set("last-update-build-check", "200");
        EXPECT_FALSE(p.store());
        // Cleared before the checks, because contents() opens the file as well and would run into
        // the open fault.
        file::FaultInjector::reset();
        EXPECT_EQ(p.lastError().number, c.number);
        EXPECT_EQ(contents(), before);                      // the old file is whole
        EXPECT_EQ(p.get("last-update-build-check"), "200"); // memory keeps the change
    }
    // The change survived the three failures in memory, so one store without faults writes it.
    // Success also sets the recorded error number back to 0.
    EXPECT_TRUE(p.store());
    EXPECT_EQ(p.lastError().number, 0);
    EXPECT_EQ(load().get("last-update-build-check"), "200");
}

TEST_F(PreferencesTest, FailedDeleteIsReported)
{
    auto p = load();
    p.set("a", "1");
    ASSERT_TRUE(p.store());
    file::FaultInjector::failOn(file::FileOp::Delete, EBUSY);
    EXPECT_FALSE(p.remove());
    EXPECT_EQ(p.lastError().number, EBUSY);
    // Empties the table, so the store below has to delete the file and meets the fault that is
    // still set.
    p.unset("a");
    EXPECT_FALSE(p.store());
    EXPECT_TRUE(p.exists());
}

TEST_F(PreferencesTest, ANulInTheFileEndsNothing)
{
    using namespace std::string_literals;
    // The s suffix keeps the whole literal. As a plain C string it would end at the NUL, and the
    // file would look like a sound document holding preview.
    writeFile("<preferences><restriction>preview</restriction></preferences>\0<a>1</a>"s);
    auto p = load();
    EXPECT_FALSE(p.has("restriction"));
    EXPECT_FALSE(p.has("a"));
}

TEST_F(PreferencesTest, ValuesComeBackExactlyAsStored)
{
    // Literals such as the one ending in a lone e are split because a hex escape takes in the hex
    // digits that follow it, so an e written directly after 9F would become part of the escape.
    const Table values = {
        {"cr", "one\rtwo"},
        {"crlf", "one\r\ntwo"},
        {"tab", "one\ttwo"},
        {"lf", "one\ntwo"},
        {"markup", "]]> <![CDATA[ &#xD; &amp; \"'"},
        {"controls-xml-allows", "\x7F\xC2\x85\xC2\x9F"},
        {"beyond-the-basic-plane", "\xF0\x9F\x9B\x81 \xF4\x8F\xBF\xBD"},
        {"gr\xC3\xB6\xC3\x9F" "e", "name beyond ASCII"},
        {"_x.y-z9", "name characters"},
    };
    {
        auto p = load();
        for (const auto& [key, value] : values) p.set(key, value);
        ASSERT_TRUE(p.store()) << p.lastError().text;
    }
    const std::string written = contents();
    // An XML parser turns a raw carriage return into a line feed, so it has to be written as a
    // character reference to come back unchanged. Tabs are written as references too.
    EXPECT_NE(written.find("\t<cr>one&#xD;two</cr>\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t<tab>one&#x9;two</tab>\n"), std::string::npos) << written;
    auto again = load();
    for (const auto& [key, value] : values) EXPECT_EQ(again.get(key), value) << key;
}

TEST_F(PreferencesTest, StoreRefusesWhatWouldNotReadBackAndKeepsTheFile)
{
    using namespace std::string_literals;
    {
        auto p = load();
        p.set("restriction", "preview");
        ASSERT_TRUE(p.store());
    }
    const std::string before = contents();
    struct Case {
        const char* name;
        std::string key;
        std::string value;
    };
    // Keys must be usable as unprefixed XML element names, and values may hold only characters
    // that XML can carry. One bad entry makes the whole store fail, so the file is not rewritten
    // with the remaining ones.
    const Case cases[] = {
        {"empty key", "", "1"},
        {"key that starts with a digit", "1", "1"},
        {"key with a blank", "a b", "1"},
        {"key with markup", "a<b", "1"},
        {"key with an ampersand", "a&b", "1"},
        {"key with a prefix", "x:a", "1"},          // would come back as "a"
        {"key with a NUL", "a\0b"s, "1"},
        {"key that is not UTF-8", "gr\xF6\xDF" "e", "1"},
        {"value with a NUL", "a", "x\0y"s},
        {"value with a control character", "a", "x\x01y"},
        {"value with an escape", "a", "\x1B[0m"},
        {"value with a vertical tab", "a", "x\x0By"},
        {"value with U+FFFE", "a", "x\xEF\xBF\xBEy"},
        {"value with a lone surrogate", "a", "x\xED\xA0\x80y"},
        {"value that is not UTF-8", "a", "Gr\xFC\xDF" "e"},
        {"value cut inside a character", "a", "x\xC3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = load();
        p.set(c.key, c.value);
        EXPECT_FALSE(p.store());
        EXPECT_EQ(p.lastError().number, EINVAL);
        EXPECT_FALSE(p.lastError().text.empty());
        EXPECT_EQ(p.get(c.key), c.value); // memory keeps it
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(load().get("restriction"), "preview");
        // Without the entry the rest is written again.
        p.unset(c.key);
        // Gives the retry something new to write next to restriction, which was loaded from the
        // file.
        p.set("last-update-app-check", "1");
        EXPECT_TRUE(p.store());
        EXPECT_EQ(p.lastError().number, 0);
        // The successful store changed the file, so the original bytes are put back for the next
        // round's comparison.
        ASSERT_TRUE(file::writeText(path(), before).ok());
    }
}

TEST_F(PreferencesTest, ReadStoreReadGivesTheSameTable)
{
    // Whatever a file holds, storing what was read writes a file that reads
    // back the same: storing twice gives the same bytes.
    const char* files[] = {
        "<preferences><restriction>preview</restriction></preferences>",
        "<preferences xmlns:x=\"urn:x\"><x:1>1</x:1><x:a>2</x:a><a:b:c>3</a:b:c><restriction>preview</restriction></preferences>",
        "<preferences><a>&#xD;x&#xD;&#x9;y&#x9;</a><b> &#x9; </b></preferences>",
        "<preferences><a k=\"v\">x<b>inner</b>y<![CDATA[<&>]]></a></preferences>",
        "<preferences><a>1</a><x:a xmlns:x=\"urn:x\">2</x:a></preferences>",
        "<other><a>&lt;&amp;&gt;&apos;&quot;</a><?pi x?><!-- c --></other>",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        writeFile(text);
        auto first = load();
        ASSERT_TRUE(first.store()) << first.lastError().text;
        // The first store may lay the file out differently from the input, so the second store is
        // compared with this result and not with the original text.
        const std::string once = contents();
        auto second = load();
        ASSERT_TRUE(second.store()) << second.lastError().text;
        EXPECT_EQ(contents(), once);
    }
    writeFile(files[1]);
    auto p = load();
    // Names that could not be written back, x:1 and a:b:c, are dropped on reading, while x:a is
    // kept as a. Were they kept, the store above would be refused.
    EXPECT_FALSE(p.has("1"));
    EXPECT_FALSE(p.has("b:c"));
    EXPECT_EQ(p.get("a"), "2");
    EXPECT_EQ(p.get("restriction"), "preview");
}
