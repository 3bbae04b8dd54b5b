/*
 * Checks that an authority opened on a folder is made once, stored there as a certificate and a
 * key, and reused while the pair is usable. Tests lay files into a temporary folder, call
 * KeptAuthority::open and compare the files with what the object holds. A stored pair is replaced
 * unless both parts can be read, belong together, form an authority and are not about to expire.
 */
#include "services/http/KeptAuthority.h"

#include "platform/file/FileSystem.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

using services::http::KeptAuthority;
using services::http::TestCertificateAuthority;
using namespace std::chrono_literals;

constexpr std::chrono::seconds DAY{24 * 3600};

struct KeptAuthorityTest : ::testing::Test {
    QTemporaryDir dir;
    // Not created by the fixture, so the first test also shows that open makes it.
    std::string folder() const { return dir.filePath("demo").toStdString(); }
    std::string certificatePath() const { return folder() + "/" + KeptAuthority::CERTIFICATE_FILE; }
    std::string keyPath() const { return folder() + "/" + KeptAuthority::KEY_FILE; }
    std::string read(const std::string& path) const { return platform::file::readBytes(path).value(); }
    void write(const std::string& path, const std::string& text) const
    {
        // ASSERT_TRUE leaves just this helper on failure, not the calling test, which would go on.
        // It is also why the helper returns void.
        ASSERT_TRUE(platform::file::replaceFile(path, text).ok());
    }
};

TEST_F(KeptAuthorityTest, MadeOnceThenKeptWithItsKeyReadableByTheOwnerOnly)
{
    KeptAuthority first = KeptAuthority::open(folder(), "Demo CA");
    EXPECT_TRUE(first.made());
    EXPECT_EQ(first.certificatePath(), certificatePath());
    EXPECT_EQ(read(certificatePath()), first.authority().certificatePem());
    EXPECT_EQ(read(keyPath()), first.authority().privateKeyPem());
    // Qt's user bits describe the access of whoever runs the test, so they are masked out; what
    // remains must be owner read and write, with nothing for group or others.
    EXPECT_EQ(QFileInfo(QString::fromStdString(keyPath())).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner)
        << "the key must be 0600";
    // The hour is slack for the time passed since the making.
    EXPECT_GT(first.authority().secondsLeft(), (KeptAuthority::DEFAULT_VALIDITY - 1h).count());

    KeptAuthority second = KeptAuthority::open(folder(), "Demo CA");
    EXPECT_FALSE(second.made());
    EXPECT_EQ(second.authority().certificatePem(), first.authority().certificatePem());
    // The kept key still signs what clients of the kept certificate accept.
    const auto issued = QSslCertificate::fromData(QByteArray::fromStdString(second.authority().issue().certificatePem));
    ASSERT_EQ(issued.size(), 1);
    EXPECT_EQ(issued[0].issuerInfo(QSslCertificate::CommonName), QStringList{"Demo CA"});
}

// What lies in the folder before the demo starts, and whether it is kept.
TEST_F(KeptAuthorityTest, RemadeWhenDueUnreadableOrNotAPair)
{
    struct Case {
        const char* what;
        std::function<void(KeptAuthorityTest&)> prepare;
        bool kept;
    };
    const Case cases[] = {
        {"valid for three more days", [](KeptAuthorityTest& t) {
             TestCertificateAuthority a("Demo CA", 3 * DAY);
             t.write(t.keyPath(), a.privateKeyPem());
             t.write(t.certificatePath(), a.certificatePem());
         }, true},
        {"expires within the day", [](KeptAuthorityTest& t) {
             // Still valid, yet 20 hours are less than the day an opened authority is expected to
             // have left.
             TestCertificateAuthority a("Demo CA", 20h);
             t.write(t.keyPath(), a.privateKeyPem());
             t.write(t.certificatePath(), a.certificatePem());
         }, false},
        {"expired", [](KeptAuthorityTest& t) {
             TestCertificateAuthority a("Demo CA", -1h);
             t.write(t.keyPath(), a.privateKeyPem());
             t.write(t.certificatePath(), a.certificatePem());
         }, false},
        {"the key of another authority", [](KeptAuthorityTest& t) {
             // Both halves are sound on their own; it takes a comparison of key and certificate to
             // reveal the mismatch.
             TestCertificateAuthority a("Demo CA", 3 * DAY), b("Other CA", 3 * DAY);
             t.write(t.keyPath(), b.privateKeyPem());
             t.write(t.certificatePath(), a.certificatePem());
         }, false},
        {"a server certificate, no authority", [](KeptAuthorityTest& t) {
             // The server's key does match its certificate, so the pair must be refused for not
             // being an authority.
             TestCertificateAuthority a("Demo CA", 3 * DAY);
             auto server = a.issue();
             t.write(t.keyPath(), server.privateKeyPem);
             t.write(t.certificatePath(), server.certificatePem);
         }, false},
        {"a cut-off certificate", [](KeptAuthorityTest& t) {
             TestCertificateAuthority a("Demo CA", 3 * DAY);
             t.write(t.keyPath(), a.privateKeyPem());
             t.write(t.certificatePath(), a.certificatePem().substr(0, 200));
         }, false},
        {"no key", [](KeptAuthorityTest& t) {
             TestCertificateAuthority a("Demo CA", 3 * DAY);
             t.write(t.certificatePath(), a.certificatePem());
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::file::makeDirectories(folder()).ok());
        // The previous case's files, if it left any.
        static_cast<void>(platform::file::deleteFile(keyPath()));
        static_cast<void>(platform::file::deleteFile(certificatePath()));
        c.prepare(*this);
        // Read before open may overwrite the file; comparing the text afterwards tells reuse from
        // remaking, independently of what made() reports.
        const std::string before = platform::file::exists(certificatePath()) ? read(certificatePath()) : "";

        KeptAuthority kept = KeptAuthority::open(folder(), "Demo CA");
        EXPECT_EQ(kept.made(), !c.kept);
        EXPECT_EQ(kept.authority().certificatePem() == before, c.kept);
        EXPECT_EQ(read(certificatePath()), kept.authority().certificatePem());
        EXPECT_EQ(read(keyPath()), kept.authority().privateKeyPem());
        EXPECT_GT(kept.authority().secondsLeft(), DAY.count());
    }
}

TEST_F(KeptAuthorityTest, IssuedCertificatesDoNotOutliveTheAuthority)
{
    TestCertificateAuthority shortLived("Demo CA", 5h);
    const auto authority = QSslCertificate::fromData(QByteArray::fromStdString(shortLived.certificatePem()));
    const auto issued = QSslCertificate::fromData(QByteArray::fromStdString(shortLived.issue().certificatePem));
    ASSERT_EQ(authority.size(), 1);
    ASSERT_EQ(issued.size(), 1);
    // Five hours are less than the usual term of up to two days, so the issued expiry has to be
    // cut to the authority's own.
    EXPECT_EQ(issued[0].expiryDate(), authority[0].expiryDate());

    TestCertificateAuthority longLived("Demo CA", 30 * DAY);
    const auto twoDays = QSslCertificate::fromData(QByteArray::fromStdString(longLived.issue().certificatePem));
    ASSERT_EQ(twoDays.size(), 1);
    // With 30 days to spare, the issued certificate still must not run longer than two days; the
    // 60 seconds are slack in the comparison.
    EXPECT_LE(twoDays[0].expiryDate(), QDateTime::currentDateTimeUtc().addSecs(2 * DAY.count() + 60));
}

TEST_F(KeptAuthorityTest, AFolderThatCannotBeMadeIsNamed)
{
    // A regular file stands where a parent folder would be needed, so making the folder must fail.
    write(dir.filePath("file").toStdString(), "x");
    const std::string blocked = dir.filePath("file").toStdString() + "/demo";
    try {
        KeptAuthority::open(blocked, "Demo CA");
        FAIL() << "opened below a file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(blocked), std::string::npos) << e.what();
    }
}

} // namespace
