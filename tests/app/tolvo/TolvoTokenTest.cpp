/*
 * Exercises a token of three text fields that lives encrypted in one file, with the device's
 * hardware address as the key. Constructing a token loads the file, `store()` seals the fields
 * into it and `destroy()` removes it, so most tests store once, build a second token on the same
 * path and compare. The fixture supplies a temporary directory and a runtime that counts address
 * lookups. Replacing that runtime stands for a restart of the program, and the count then begins
 * at 0 again.
 */
#include "app/tolvo/TolvoToken.h"

#include "crypt/Blowfish.h"
#include "platform/core/Value.h"
#include "platform/file/FaultInjector.h"
#include "platform/file/FileSystem.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>

using app::tolvo::TolvoToken;
using platform::Value;
namespace fs = platform::file;

namespace {

// Also the default key of `sealedWith`, so files sealed there without an explicit key decrypt on
// the fake device and must be refused for what they contain.
const std::string ADDRESS = "02:42:AC:11:00:02";

// Counts how often the hardware address is asked for.
class CountingRuntime : public testsupport::FakeRuntime {
public:
    CountingRuntime() { setAddress(ADDRESS); }
    void setAddress(const std::string& address)
    {
        setNetworkInterfaces({{"lo", "lo", "00:00:00:00:00:00", true}, {"eth0", "eth0", address, true}});
    }
    // Leaves the loopback entry in the list, so its all-zero address must not be accepted as a
    // key: the offline test expects `store()` to fail here.
    void setNoAddress() { setNetworkInterfaces({{"lo", "lo", "00:00:00:00:00:00", true}}); }
    std::vector<platform::NetworkInterfaceInfo> networkInterfaces() const override
    {
        ++asked;
        return FakeRuntime::networkInterfaces();
    }
    mutable int asked = 0;
};

class TolvoTokenTest : public testing::Test {
protected:
    std::string file() const { return dir.filePath(".tolvotoken").toStdString(); }
    std::string contents() const { return fs::readText(file()).valueOr("<none>"); }
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    void write(const std::string& text) const { ASSERT_TRUE(fs::writeText(file(), text).ok()); }
    std::unique_ptr<TolvoToken> stored(const std::string& device = "D-1001", const std::string& personal = "pk",
                                       const std::string& user = "u-7")
    {
        // If the file already exists, the constructor loads it first and the three assignments
        // then replace what was read.
        auto token = std::make_unique<TolvoToken>(file());
        token->deviceNumber = device;
        token->personalKey = personal;
        token->userId = user;
        EXPECT_TRUE(token->store());
        return token;
    }

    QTemporaryDir dir;
    std::unique_ptr<CountingRuntime> runtime = std::make_unique<CountingRuntime>();
};

TEST_F(TolvoTokenTest, NoFileIsAnInvalidTokenAndAsksForNoAddress)
{
    TolvoToken token(file());
    EXPECT_FALSE(token.valid());
    EXPECT_FALSE(token.deviceNumber || token.personalKey || token.userId);
    EXPECT_EQ(runtime->asked, 0);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(TolvoTokenTest, TheDefaultFileIsInTheStorageDirectory)
{
    EXPECT_EQ(TolvoToken::defaultFile(), runtime->storageDirectory() + "/.tolvotoken");
}

TEST_F(TolvoTokenTest, AStoredTokenReadsBackAfterARestart)
{
    // The returned token is dropped at once, so the file must outlive the object. The 64-character
    // key makes the sealed text long enough to show any line wrapping.
    stored("D-1001", std::string(64, 'p'), "u-7");
    const std::string sealed = contents();
    EXPECT_EQ(sealed.find('\n'), std::string::npos) << "one line";
    for (const char* secret : {"D-1001", "u-7", "ppppp"}) EXPECT_EQ(sealed.find(secret), std::string::npos) << secret;

    // A new run: a new runtime, the key fetched anew.
    runtime = std::make_unique<CountingRuntime>();
    TolvoToken again(file());
    EXPECT_TRUE(again.valid());
    EXPECT_EQ(again.deviceNumber, "D-1001");
    EXPECT_EQ(again.personalKey, std::string(64, 'p'));
    EXPECT_EQ(again.userId, "u-7");
    // One lookup to decrypt the file; reading the fields afterwards adds none.
    EXPECT_EQ(runtime->asked, 1);
}

struct RefusedFile {
    const char* name;
    // A plain function pointer, so the content is built when the test runs and not while the suite
    // is being registered.
    std::string (*content)();
};

class TolvoTokenRefusedTest : public TolvoTokenTest, public testing::WithParamInterface<RefusedFile> {};

TEST_P(TolvoTokenRefusedTest, IsDeletedAndLeavesTheTokenInvalid)
{
    // The file has to be there before the token is constructed, because the constructor alone does
    // the reading, refusing and deleting checked here.
    write(GetParam().content());
    TolvoToken token(file());
    EXPECT_FALSE(token.valid());
    EXPECT_FALSE(token.deviceNumber || token.personalKey || token.userId);
    EXPECT_FALSE(fs::exists(file()));
}

std::string sealedWith(const Value& json, const std::string& key = ADDRESS)
{
    return cipher::Blowfish::encrypt(platform::toJson(json), key);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TolvoTokenRefusedTest,
    testing::Values(
        RefusedFile{"AnotherDevice",
                    [] {
                        // The three fields are complete, so the foreign key is the one thing wrong
                        // with this file.
                        return sealedWith(Value{{"deviceNumber", "D"}, {"personalKey", "k"}, {"userId", "u"}},
                                          "0A:0B:0C:0D:0E:0F");
                    }},
        RefusedFile{"WithoutUserId", [] { return sealedWith(Value{{"deviceNumber", "D"}, {"personalKey", "k"}}); }},
        RefusedFile{"UserIdNotAText",
                    [] { return sealedWith(Value{{"deviceNumber", "D"}, {"personalKey", "k"}, {"userId", 7}}); }},
        RefusedFile{"NotAnObject", [] { return sealedWith(Value::array({"D", "k", "u"})); }},
        RefusedFile{"NotBase64", [] { return std::string("{\"deviceNumber\":\"D\"}"); }},
        RefusedFile{"Empty", [] { return std::string(); }}),
    [](const testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.name); });

TEST_F(TolvoTokenTest, WithoutAnAddressTheFileStaysAndCountsOnceTheAddressIsBack)
{
    stored();
    const std::string before = contents();

    // The file cannot be judged without a key, so unlike the refused files above it must not be
    // deleted.
    runtime = std::make_unique<CountingRuntime>();
    runtime->setNoAddress();
    TolvoToken offline(file());
    EXPECT_FALSE(offline.valid());
    EXPECT_EQ(contents(), before) << "kept whole";
    // No answer is not kept: the next need asks again.
    offline.deviceNumber = "D-2";
    offline.personalKey = "k";
    offline.userId = "u";
    EXPECT_FALSE(offline.store());
    EXPECT_EQ(contents(), before);
    // The constructor asked once and `store()` asked again, which makes 2 on this fresh runtime.
    EXPECT_EQ(runtime->asked, 2);

    runtime->setAddress(ADDRESS);
    TolvoToken back(file());
    EXPECT_TRUE(back.valid());
    EXPECT_EQ(back.deviceNumber, "D-1001");
}

TEST_F(TolvoTokenTest, StoreRefusesAMissingFieldAndLeavesTheFile)
{
    stored();
    const std::string before = contents();
    const struct {
        const char* name;
        std::optional<std::string> device, personal, user;
    } cases[] = {
        {"empty user id", "D", "k", ""},
        {"no user id", "D", "k", std::nullopt},
        {"empty personal key", "D", "", "u"},
        {"no device number", std::nullopt, "k", "u"},
    };
    for (const auto& c : cases) {
        TolvoToken token(file());
        // Loading anew for each case also proves that the refusal before it left a readable file.
        ASSERT_TRUE(token.valid()) << c.name;
        token.deviceNumber = c.device;
        token.personalKey = c.personal;
        token.userId = c.user;
        EXPECT_FALSE(token.store()) << c.name;
        // The refused store makes the token invalid although it was loaded valid. An empty text
        // counts as missing, just like no value.
        EXPECT_FALSE(token.valid()) << c.name;
        EXPECT_EQ(contents(), before) << c.name;
    }
}

TEST_F(TolvoTokenTest, TwoStoresFetchTheAddressOnce)
{
    auto token = stored("D-1", "k1", "u1");
    token->deviceNumber = "D-2";
    EXPECT_TRUE(token->store());
    EXPECT_EQ(runtime->asked, 1);
    EXPECT_EQ(TolvoToken(file()).deviceNumber, "D-2");
    // `stored()` made the single lookup. The second store and a separate token object both reuse
    // its answer, so the address is remembered beyond one token.
    EXPECT_EQ(runtime->asked, 1);
}

TEST_F(TolvoTokenTest, AFailedWriteKeepsTheEarlierFileWhole)
{
    stored("D-1", "k1", "u1");
    const std::string before = contents();
    fs::ScopedFaults faults;
    fs::FaultInjector::failOn(fs::FileOp::Write, ENOSPC, ".tolvotoken");
    TolvoToken token(file());
    // The other two fields come from the loaded file, so the token is complete and the store can
    // fail on the write alone.
    token.deviceNumber = "D-2";
    EXPECT_FALSE(token.store());
    EXPECT_FALSE(token.valid());
    EXPECT_EQ(contents(), before);
    fs::FaultInjector::reset();
    EXPECT_EQ(TolvoToken(file()).deviceNumber, "D-1");
}

TEST_F(TolvoTokenTest, TheFileIsTheOwnersOnly)
{
    // Under this mask a file created with the usual 0666 would end up as 0644, so 0600 has to come
    // from the store itself.
    const mode_t oldMask = ::umask(022);
    stored();
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::umask(oldMask);
}

TEST_F(TolvoTokenTest, DestroyDeletesTheFileAndForgetsTheToken)
{
    auto token = stored();
    token->destroy();
    EXPECT_FALSE(token->valid());
    EXPECT_FALSE(token->deviceNumber || token->personalKey || token->userId);
    EXPECT_FALSE(fs::exists(file()));
    // Without a file there is nothing to delete and no error.
    token->destroy();
    EXPECT_FALSE(token->valid());
    EXPECT_FALSE(TolvoToken(file()).valid());
}

} // namespace
