/*
 * Checks the record of the installed catalogue, a small JSON manifest beside the "build" folder,
 * against real files in a temporary directory. Constructing a record loads the manifest; store()
 * writes it back with a date and the app version, and remove() deletes it. Validity joins both
 * sides: market, language and at least one package in memory, and a start file on disk at the
 * moment of asking. The fixture supplies a clock set by hand for the store date and injected file
 * errors for the failure cases. Tests often build a second record on the same paths to see what
 * the next start would find.
 */
#include "model/build/BuildInstallation.h"
#include "model/build/BuildPackageFlag.h"

#include "platform/core/ManualClock.h"
#include "platform/core/Value.h"
#include "platform/file/FaultInjector.h"
#include "platform/file/FileSystem.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

using application::core::Version;
using model::build::BuildInstallation;
using platform::Value;
namespace fs = platform::file;

namespace {

// A base directory with its "build" folder; the start file is written on demand.
class BuildInstallationTest : public ::testing::Test {
protected:
    std::string base() const { return dir.path().toStdString(); }
    // The manifest lies beside the build folder and not in it, which is why baseEntries() expects
    // exactly these two names.
    std::string manifest() const { return base() + "/" + BuildInstallation::FILE_NAME; }
    std::string buildDir() const { return base() + "/build"; }
    std::string startFile() const { return buildDir() + "/" + BuildInstallation::STARTUP_FILE; }

    // Provides the part of validity that the manifest cannot: isValid() asks for this file's
    // existence. The content is a minimal stand-alone element, as these tests never read it.
    void writeStartFile()
    {
        ASSERT_TRUE(fs::makeDirectories(buildDir() + "/application/data").ok());
        ASSERT_TRUE(fs::writeText(startFile(), "<application file=\"resources\"/>").ok());
    }
    void writeManifest(const std::string& text) { ASSERT_TRUE(fs::writeText(manifest(), text).ok()); }
    // The substitute text equals no expected manifest, so a failed read shows up as a plain
    // mismatch.
    std::string manifestText() const { return fs::readText(manifest()).valueOr("<unreadable>"); }

    // Each call reads the manifest from disk again, so a manifest has to be written before this
    // call or fetched with load() later. The version given here is what store() writes as
    // "store-app-version".
    BuildInstallation record() const { return BuildInstallation(manifest(), buildDir(), Version("2.3.4")); }

    // Every entry of the base directory, to see that no temporary file stays.
    std::vector<std::string> baseEntries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::listDirectory(base()).valueOr({})) names.push_back(e.name);
        return names;
    }

    QTemporaryDir dir;
    // Wall time in milliseconds. The record is handed no clock, yet its store date follows this
    // one: 1798761600000 ms becomes 1798761600 in the manifest.
    platform::ManualClock clock{1798761600000.0};
    fs::ScopedFaults faults;
};

// Used as input and, in the failure and reading tests, compared character by character with the
// file afterwards, so its spacing matters. The packages must agree with H1H2.
const char* const COMPLETE =
    R"({"market":"de","language":"deu","packages":["h1","h2"],"store-date":1798761600,"store-app-version":"1.0.0"})";

TEST_F(BuildInstallationTest, StoresAndReadsBackTheRecord)
{
    writeStartFile();
    auto build = record();
    // The start file is there, but without a manifest the three fields are unset, so the record is
    // not valid yet.
    EXPECT_FALSE(build.isValid());
    build.market = "de";
    build.language = "deu";
    build.packages = std::vector<std::string>{"a1", "b2", "c3"};
    ASSERT_TRUE(build.store());

    const std::string text = manifestText();
    EXPECT_EQ(text.find('\n'), std::string::npos) << "compact JSON: " << text;
    const Value json = Value::parse(text);
    // Compared as parsed values, so the order of the members and the line break in the expected
    // text do not matter.
    EXPECT_EQ(json, Value::parse(R"({"market":"de","language":"deu","packages":["a1","b2","c3"],
                                     "store-date":1798761600,"store-app-version":"2.3.4"})"));
    // Pins the kind of number as well as its value: the date is stored as an integer, not as a
    // fraction that happens to be whole.
    EXPECT_TRUE(json["store-date"].is_number_integer());

    // A fresh record can know the values only from the file, which proves the round trip.
    auto again = record();
    EXPECT_EQ(again.market, "de");
    EXPECT_EQ(again.language, "deu");
    EXPECT_EQ(again.packages, (std::vector<std::string>{"a1", "b2", "c3"}));
    EXPECT_TRUE(again.isValid());
    EXPECT_EQ(again.getStartupFile(), startFile());
}

TEST_F(BuildInstallationTest, StoreDateIsWholeSecondsRoundedHalfUp)
{
    writeStartFile();
    struct Case {
        double wallMs;
        std::int64_t seconds;
    };
    // The cases lie on both sides of the half second: .499 stays at 1798761600, while .500 and
    // .999 go up to 1798761601. Plain truncation would fail the last two.
    for (const Case c : {Case{1798761600499.0, 1798761600}, Case{1798761600500.0, 1798761601},
                         Case{1798761600999.0, 1798761601}}) {
        clock.setWallClock(c.wallMs);
        // From the second pass on this loads the manifest of the pass before; all three fields are
        // then set again, so the passes stay independent.
        auto build = record();
        build.market = "de";
        build.language = "deu";
        build.packages = std::vector<std::string>{"h"};
        ASSERT_TRUE(build.store());
        EXPECT_EQ(Value::parse(manifestText())["store-date"], c.seconds) << std::fixed << c.wallMs;
    }
}

TEST_F(BuildInstallationTest, TwoWritesDifferOnlyInTheStoreDate)
{
    writeStartFile();
    writeManifest(COMPLETE);
    auto build = record();
    ASSERT_TRUE(build.store());
    Value first = Value::parse(manifestText());
    // 5000 ms further on, the second date must be exactly 5 higher. The same record can be stored
    // twice because a successful store() leaves its fields in place.
    clock.advance(5000);
    ASSERT_TRUE(build.store());
    Value second = Value::parse(manifestText());
    EXPECT_EQ(second["store-date"].get<std::int64_t>() - first["store-date"].get<std::int64_t>(), 5);
    // With the one member that may differ taken out, the rest must be equal.
    first.erase("store-date");
    second.erase("store-date");
    EXPECT_EQ(first, second);
}

// What a manifest on disk yields, with the start file in place.
struct ManifestCase {
    const char* name;
    const char* text;
    // Holds with the start file present, so the manifest text alone decides it.
    bool valid;
    // No value here means that the field must be unset, which differs from an empty text or an
    // empty list.
    std::optional<std::string> market;
    std::optional<std::string> language;
    std::optional<std::vector<std::string>> packages;
};

// Has to stand before MANIFEST_CASES, which copies it while the globals of this file are set up in
// the order of their definition.
const std::vector<std::string> H1H2{"h1", "h2"};

// Each member is read by itself: a wrong kind or a missing one unsets that field and leaves the
// others. Text that does not parse yields nothing at all, even where "market" came before the
// break. Inside "packages" a non-text entry is kept, so 7 becomes "7".
const ManifestCase MANIFEST_CASES[] = {
    {"complete", COMPLETE, true, "de", "deu", H1H2},
    {"members in another order", R"({"packages":["h1","h2"],"language":"deu","market":"de"})", true, "de", "deu", H1H2},
    {"empty texts count as set", R"({"market":"","language":"","packages":["h"]})", true, "", "", std::vector<std::string>{"h"}},
    {"no packages", R"({"market":"de","language":"deu","packages":[]})", false, "de", "deu", std::vector<std::string>{}},
    {"market a number", R"({"market":5,"language":"deu","packages":["h1","h2"]})", false, std::nullopt, "deu", H1H2},
    {"packages not an array", R"({"market":"de","language":"deu","packages":"h1"})", false, "de", "deu", std::nullopt},
    {"language missing", R"({"market":"de","packages":["h1","h2"]})", false, "de", std::nullopt, H1H2},
    {"non-text hash kept in its JSON form", R"({"market":"de","language":"deu","packages":[7,"h"]})", true, "de", "deu",
     std::vector<std::string>{"7", "h"}},
    {"broken JSON", R"({"market":"de","language":"deu","packages":["h1")", false, std::nullopt, std::nullopt, std::nullopt},
    {"not an object", R"(["de","deu"])", false, std::nullopt, std::nullopt, std::nullopt},
    {"JSON null", "null", false, std::nullopt, std::nullopt, std::nullopt},
    {"empty file", "", false, std::nullopt, std::nullopt, std::nullopt},
};

TEST_F(BuildInstallationTest, ManifestContentDecidesTheRecord)
{
    writeStartFile();
    for (const ManifestCase& c : MANIFEST_CASES) {
        SCOPED_TRACE(c.name);
        writeManifest(c.text);
        auto build = record();
        EXPECT_EQ(build.isValid(), c.valid);
        EXPECT_EQ(build.market, c.market);
        EXPECT_EQ(build.language, c.language);
        EXPECT_EQ(build.packages, c.packages);
        // Reading never changes the file, whatever it holds.
        EXPECT_EQ(manifestText(), c.text);
    }
}

TEST_F(BuildInstallationTest, ValidOnlyWhileTheStartFileExists)
{
    writeManifest(COMPLETE);
    // The fields load without a start file; only isValid() and getStartupFile() depend on it.
    auto build = record();
    EXPECT_EQ(build.market, "de");
    EXPECT_FALSE(build.isValid()) << "complete manifest, no start file";
    EXPECT_EQ(build.getStartupFile(), std::nullopt);

    writeStartFile();
    EXPECT_TRUE(build.isValid()) << "the file is tested anew, without a reload";

    ASSERT_TRUE(fs::deleteFile(startFile()).ok());
    EXPECT_FALSE(build.isValid());
}

TEST_F(BuildInstallationTest, MissingManifestGivesAnEmptyRecordAndNoFile)
{
    writeStartFile();
    auto build = record();
    EXPECT_EQ(build.market, std::nullopt);
    EXPECT_EQ(build.packages, std::nullopt);
    EXPECT_FALSE(build.isValid());
    // An explicit load() of a missing manifest must not create one either, just like the load in
    // the constructor.
    build.load();
    EXPECT_FALSE(fs::exists(manifest()));
}

TEST_F(BuildInstallationTest, LoadReplacesWhatTheRecordHeld)
{
    writeStartFile();
    writeManifest(COMPLETE);
    auto build = record();
    build.market = "at";
    // Names just the language. After load() the market "at" set by hand and the packages from
    // COMPLETE must both be gone, as nothing is merged.
    writeManifest(R"({"language":"eng"})");
    build.load();
    EXPECT_EQ(build.market, std::nullopt);
    EXPECT_EQ(build.language, "eng");
    EXPECT_EQ(build.packages, std::nullopt);
}

TEST_F(BuildInstallationTest, StoringAnInvalidRecordRemovesTheManifest)
{
    writeStartFile();
    writeManifest(COMPLETE);
    auto build = record();
    // An empty package list makes the record invalid. store() then answers false, but it still
    // acts: it deletes the manifest on disk and clears the fields in memory.
    build.packages = std::vector<std::string>{};
    EXPECT_FALSE(build.store());
    EXPECT_FALSE(fs::exists(manifest()));
    EXPECT_EQ(build.market, std::nullopt) << "the record is cleared";

    // Without the start file a complete record is not valid either.
    writeManifest(COMPLETE);
    ASSERT_TRUE(fs::deleteFile(startFile()).ok());
    auto other = record();
    EXPECT_FALSE(other.store());
    EXPECT_FALSE(fs::exists(manifest()));
}

TEST_F(BuildInstallationTest, AFailedStoreLeavesTheOldManifestWhole)
{
    writeStartFile();
    writeManifest(COMPLETE);
    struct Fault {
        fs::FileOp op;
        int number;
    };
    // One error for each stage of writing: opening, writing and closing. The outcome must be the
    // same at each, including a failure as late as the close.
    for (const Fault f : {Fault{fs::FileOp::Open, EACCES}, Fault{fs::FileOp::Write, ENOSPC}, Fault{fs::FileOp::Close, EIO}}) {
        SCOPED_TRACE(static_cast<int>(f.op));
        fs::FaultInjector::reset();
        fs::FaultInjector::failOn(f.op, f.number, BuildInstallation::FILE_NAME);
        // This record is loaded while the fault is armed, but all three fields are set below, so
        // it is complete whatever the load gave. A false from store() is then due to the write and
        // not to missing values.
        auto build = record();
        build.market = "at";
        build.language = "eng";
        build.packages = std::vector<std::string>{"new"};
        EXPECT_FALSE(build.store());
        // The fault has to be gone before the file is read back, or the checks themselves could
        // run into it.
        fs::FaultInjector::reset();

        EXPECT_EQ(manifestText(), COMPLETE);
        EXPECT_EQ(baseEntries(), (std::vector<std::string>{"build", BuildInstallation::FILE_NAME}))
            << "no partial or temporary file is left";
        // The next start still finds the installed catalogue.
        auto next = record();
        EXPECT_TRUE(next.isValid());
        EXPECT_EQ(next.market, "de");
    }
}

TEST_F(BuildInstallationTest, RemoveDeletesTheManifestAndClearsTheRecord)
{
    writeStartFile();
    auto none = record();
    // An absent manifest counts as success, since the state asked for is already reached.
    EXPECT_TRUE(none.remove()) << "nothing to delete";

    writeManifest(COMPLETE);
    auto build = record();
    EXPECT_TRUE(build.remove());
    EXPECT_FALSE(fs::exists(manifest()));
    EXPECT_EQ(build.market, std::nullopt);
    EXPECT_EQ(build.language, std::nullopt);
    EXPECT_EQ(build.packages, std::nullopt);
}

TEST_F(BuildInstallationTest, AFailedDeleteAnswersFalseButClearsTheRecord)
{
    writeStartFile();
    writeManifest(COMPLETE);
    auto build = record();
    // With the delete refused, the memory and the disk part ways: the record is empty and invalid,
    // while the file stays and the answer false tells the caller so.
    fs::FaultInjector::failOn(fs::FileOp::Delete, EACCES, BuildInstallation::FILE_NAME);
    EXPECT_FALSE(build.remove());
    EXPECT_EQ(build.market, std::nullopt);
    EXPECT_FALSE(build.isValid());
    EXPECT_TRUE(fs::exists(manifest()));
}

TEST_F(BuildInstallationTest, RefusesAMissingFile)
{
    try {
        // The empty path is refused by the constructor itself, so no record without a manifest
        // path comes into being.
        BuildInstallation build("", buildDir(), Version("1.0.0"));
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Parameter file cannot be null");
    }
}

TEST_F(BuildInstallationTest, KeepsItsOwnCopyOfThePath)
{
    std::string path = manifest();
    BuildInstallation build(path, buildDir(), Version("1.0.0"));
    // Changing the caller's string afterwards must not move the manifest the record works on.
    path = "/elsewhere";
    EXPECT_EQ(build.file(), manifest());
}

TEST_F(BuildInstallationTest, PackageLookups)
{
    // No start file is written in this test: the lookups work on the package list alone and do not
    // ask whether the record is valid.
    auto build = record();
    EXPECT_FALSE(build.hasPackage("h1")) << "no packages";
    build.packages = std::vector<std::string>{"h1", "h2"};
    EXPECT_TRUE(build.hasPackage("h2"));
    EXPECT_FALSE(build.hasPackage("h3"));
    // For a list, one match is enough, so "h1" outweighs the unknown "x". An empty list matches
    // nothing.
    EXPECT_TRUE(build.hasPackage(std::vector<std::string>{"x", "h1"}));
    EXPECT_FALSE(build.hasPackage(std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(build.hasPackage(std::vector<std::string>{}));

    model::build::BuildPackageFlag flag;
    EXPECT_FALSE(build.hasPackageByModel(&flag)) << "a variant without hashes";
    // "z" is not installed but "h2" is; as with a list, one of the variant's hashes suffices. A
    // null variant is answered with false.
    flag.addHash("z");
    flag.addHash("h2");
    EXPECT_TRUE(build.hasPackageByModel(&flag));
    EXPECT_FALSE(build.hasPackageByModel(nullptr));
}

} // namespace
