#include "CatalogueReplyCheck.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string repliesDir()
{
    const char* root = std::getenv("KOL_TEST_DATA");
    return std::string(root && *root ? root : KOL_TEST_DATA_DIR) + "/catalogue-replies";
}

// Every kept reply (a server's answer, or a reproducer of a fault once
// found) goes through every reader and must be refused or hold to the rules.
TEST(CatalogueReplyReplayTest, EveryKeptReplyIsRefusedOrHoldsToTheRules)
{
    const QDir dir(QString::fromStdString(repliesDir()));
    const auto files = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << repliesDir();
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(cataloguereplies::checkCatalogueReply(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                        static_cast<std::size_t>(bytes.size())),
                  "")
            << name.toStdString();
    }
}

} // namespace
