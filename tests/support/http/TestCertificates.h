#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testsupport::http {

// A server certificate with its private key, both PEM.
struct TlsIdentity {
    std::string certificatePem;
    std::string privateKeyPem;
};

// A certificate authority made on the spot (EC P-256 keys, SHA-256
// signatures, valid from an hour ago for two days), for TLS tests: clients
// that trust certificatePem() accept the identities it issues.
class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const std::string& commonName = "Loopback Test CA");
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    const std::string& certificatePem() const { return _certificatePem; }

    // A server certificate for the given names; a name that is an IP address
    // goes in as an IP entry of the subject alternative names, others as DNS.
    TlsIdentity issue(const std::vector<std::string>& names = {"127.0.0.1", "localhost"}) const;

    // A self-signed server certificate for the names: no authority vouches
    // for it, so a verifying client refuses it.
    static TlsIdentity selfSigned(const std::vector<std::string>& names = {"127.0.0.1", "localhost"});

private:
    struct Keys;
    std::unique_ptr<Keys> _keys;
    std::string _certificatePem;
};

} // namespace testsupport::http
