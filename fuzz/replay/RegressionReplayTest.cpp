// Every input a fuzz target was ever found failing on (fuzz/regressions/<target>/)
// and every seed (fuzz/seeds/<target>/) runs through its target here, so the
// ordinary test build checks the same invariants and no fault found comes back.
#include "targets/FuzzCheck.h"
#include "targets/Targets.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs every file below folder/<target>/; answers how many ran.
int replay(const QString& folder)
{
    int count = 0;
    const QDir root(folder);
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const fuzzing::Target* target = fuzzing::findTarget(name.toStdString());
        EXPECT_NE(target, nullptr) << "a folder for no fuzz target: " << qPrintable(root.filePath(name));
        if (!target) continue;
        const QDir dir(root.filePath(name));
        for (const QString& entry : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(entry));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
            const QByteArray bytes = f.readAll();
            try {
                target->run(std::string_view(bytes.constData(), std::size_t(bytes.size())));
            } catch (const fuzzing::Violation& v) {
                ADD_FAILURE() << qPrintable(f.fileName()) << ": " << v.what();
            }
            ++count;
        }
    }
    return count;
}

} // namespace

TEST(FuzzRegressions, EveryReproducerHoldsItsInvariant)
{
    EXPECT_GT(replay(QStringLiteral(KOL_FUZZ_DIR "/regressions")), 0);
}

TEST(FuzzRegressions, EverySeedHoldsItsInvariant)
{
    EXPECT_GT(replay(QStringLiteral(KOL_FUZZ_DIR "/seeds")), 0);
}
