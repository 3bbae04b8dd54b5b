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
        Device device(runConfig, runtime);
        return Preferences(runConfig, device);
    }
    std::string path() const { return runtime.storageDirectory() + "/preferences.xml"; }
    std::string contents() const { return file::readText(path()).valueOr("<missing>"); }
    void writeFile(const std::string& text) const { ASSERT_TRUE(file::writeText(path(), text).ok()); }

    testsupport::FakeRuntime runtime;
    file::ScopedFaults faults;
};

using Table = std::map<std::string, std::string>;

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.text);
        auto p = load();
        EXPECT_EQ(tableOf(p, {"a", "b", "restriction"}), c.expected);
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
        file::FaultInjector::reset();
        EXPECT_EQ(p.lastError().number, c.number);
        EXPECT_EQ(contents(), before);                      // the old file is whole
        EXPECT_EQ(p.get("last-update-build-check"), "200"); // memory keeps the change
    }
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
    p.unset("a");
    EXPECT_FALSE(p.store());
    EXPECT_TRUE(p.exists());
}
