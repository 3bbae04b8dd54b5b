// The kept reply bodies of the loyalty reader (the seeds of its fuzz target,
// whose invariant the fuzz replay checks) through a request task over the
// local service's route: each one ends the task.

#include "task/tolvo/LoginTask.h"
#include "task/tolvo/LoyaltyFixture.h"

#include "platform/file/FileSystem.h"

#include <QDir>

namespace loyaltytest {
namespace {

std::vector<std::pair<std::string, std::string>> keptReplies()
{
    std::vector<std::pair<std::string, std::string>> out;
    const QDir dir(QStringLiteral(KOL_FUZZ_SEEDS_DIR "/loyalty_reply"));
    for (const auto& name : dir.entryList(QDir::Files, QDir::Name)) {
        const auto bytes = platform::file::readBytes(dir.filePath(name).toStdString());
        if (bytes) out.emplace_back(name.toStdString(), *bytes);
    }
    return out;
}

class LoyaltyInputReplayTest : public LoyaltyFixture {};

TEST_F(LoyaltyInputReplayTest, KeptRepliesEndTheTask)
{
    const auto kept = keptReplies();
    ASSERT_FALSE(kept.empty());
    for (const auto& [name, bytes] : kept) {
        server.route("POST", LoyaltyService::PATH, testsupport::http::Reply::json(bytes));
        auto task = application::task::Task::create<task::tolvo::LoginTask>("demo", "pw");
        TaskLog log;
        ASSERT_TRUE(runToEnd(*task, log)) << name;
        EXPECT_EQ(log.entries.back(), "stop@stop") << name;
    }
}

} // namespace
} // namespace loyaltytest
