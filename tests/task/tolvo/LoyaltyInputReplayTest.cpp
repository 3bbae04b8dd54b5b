// Kept inputs of the reply and token readers, replayed through their checks
// and, for replies, through a request task over the local service's route.

#include "task/tolvo/LoginTask.h"
#include "task/tolvo/LoyaltyFixture.h"
#include "task/tolvo/LoyaltyInputChecks.h"

#include "crypt/Blowfish.h"
#include "platform/file/FileSystem.h"

#include <QDir>

#include <cstdlib>

namespace loyaltytest {
namespace {

std::string dataDir()
{
    if (const char* root = std::getenv("KOL_TEST_DATA"); root && *root) return std::string(root) + "/loyalty";
    return std::string(KOL_TEST_DATA_DIR) + "/loyalty";
}

std::vector<std::pair<std::string, std::string>> inputs(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> out;
    const QDir dir(QString::fromStdString(dataDir() + "/" + folder));
    for (const auto& name : dir.entryList(QDir::Files, QDir::Name)) {
        const auto bytes = platform::file::readBytes(dir.filePath(name).toStdString());
        if (bytes) out.emplace_back(name.toStdString(), *bytes);
    }
    return out;
}

class LoyaltyInputReplayTest : public LoyaltyFixture {};

TEST_F(LoyaltyInputReplayTest, KeptRepliesAreReadSoundlyAndEndTheTask)
{
    const auto kept = inputs("replies");
    ASSERT_FALSE(kept.empty());
    for (const auto& [name, bytes] : kept) {
        EXPECT_EQ(checkReplyEnvelope(bytes, KEY), std::nullopt) << name;
        server.route("POST", LoyaltyService::PATH, testsupport::http::Reply::json(bytes));
        auto task = application::task::Task::create<task::tolvo::LoginTask>("demo", "pw");
        TaskLog log;
        ASSERT_TRUE(runToEnd(*task, log)) << name;
        EXPECT_EQ(log.entries.back(), "stop@stop") << name;
    }
}

TEST_F(LoyaltyInputReplayTest, KeptTokenFilesAreKeptOrDeletedAsTheyRead)
{
    const std::string file = tmp.filePath("token-under-test").toStdString();
    auto kept = inputs("tokens");
    ASSERT_FALSE(kept.empty());
    // One that reads, made on the spot: the file key is this device's address.
    kept.emplace_back("valid", cipher::Blowfish::encrypt(R"({"deviceNumber":"D","personalKey":"k","userId":"u"})", ADDRESS));
    for (const auto& [name, bytes] : kept) {
        // Each read in a run of its own, whose address is asked for afresh.
        testsupport::FakeRuntime run;
        EXPECT_EQ(checkTokenFile(bytes, file, run, ADDRESS), std::nullopt) << name;
    }
}

} // namespace
} // namespace loyaltytest
