/*
 * Checks that readCertificateFile returns the text of a good PEM file unchanged, and otherwise
 * throws a runtime_error whose message contains the path. The good file holds the certificate of
 * an authority made for the test; the unusable inputs are a private key, a path without a file and
 * a folder.
 */
#include "platform/net/CertificateFile.h"

#include "support/http/TestCertificates.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

void write(const std::string& path, const std::string& text)
{
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

TEST(CertificateFileTest, GivesTheAuthoritiesOrSaysWhichFileIsUnusable)
{
    QTemporaryDir dir;
    const std::string good = dir.filePath("ca.pem").toStdString();
    const std::string key = dir.filePath("key.pem").toStdString();
    const std::string missing = dir.filePath("missing.pem").toStdString();
    testsupport::http::TestCertificateAuthority authority;
    write(good, authority.certificatePem());
    write(key, authority.issue().privateKeyPem);

    EXPECT_EQ(platform::net::readCertificateFile(good), authority.certificatePem());
    for (const std::string& path : {key, missing, dir.path().toStdString()}) {
        try {
            platform::net::readCertificateFile(path);
            // Reports the failure and goes on, so the remaining paths are still tried. An
            // exception of another type is not caught here and fails the test.
            ADD_FAILURE() << "accepted " << path;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

} // namespace
