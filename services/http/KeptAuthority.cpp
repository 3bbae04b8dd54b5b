/*
 * Loads a certificate authority from two PEM files in a folder, or makes a new one and writes both
 * files when the old pair cannot be used or is close to expiry.
 */
#include "services/http/KeptAuthority.h"

#include "platform/file/FileSystem.h"

#include <stdexcept>

namespace services::http {

namespace file = platform::file;

KeptAuthority KeptAuthority::open(const std::string& folder, const std::string& commonName,
                                  std::chrono::seconds validity, std::chrono::seconds renewWithin)
{
    KeptAuthority kept;
    kept._certificatePath = folder + "/" + CERTIFICATE_FILE;
    const std::string keyPath = folder + "/" + KEY_FILE;

    auto certificate = file::readBytes(kept._certificatePath);
    auto key = file::readBytes(keyPath);
    if (certificate && key) kept._authority = TestCertificateAuthority::fromPem(certificate.value(), key.value());
    // The comparison is strict: with the default of 86400 seconds, a certificate with exactly that
    // left is replaced.
    if (kept._authority && kept._authority->secondsLeft() > renewWithin.count()) return kept;

    if (!file::makeDirectories(folder).ok()) throw std::runtime_error("cannot make the folder " + folder);
    kept._authority = std::make_unique<TestCertificateAuthority>(commonName, validity);
    kept._made = true;
    // Stopping between the two writes leaves a new key beside the old certificate. fromPem()
    // refuses such a pair because they do not match, so the next open() makes a fresh authority.
    if (!file::replaceFile(keyPath, kept._authority->privateKeyPem(), file::Access::OwnerOnly).ok())
        throw std::runtime_error("cannot write " + keyPath);
    if (!file::replaceFile(kept._certificatePath, kept._authority->certificatePem()).ok())
        throw std::runtime_error("cannot write " + kept._certificatePath);
    return kept;
}

} // namespace services::http
