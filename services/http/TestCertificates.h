#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace services::http {

// A server certificate with its private key, both PEM.
struct TlsIdentity {
    std::string certificatePem;
    std::string privateKeyPem;
};

// A certificate authority made on the spot (EC P-256 keys, SHA-256
// signatures, valid from an hour ago for two days unless given a validity of
// its own), for TLS tests and the demo services: clients that trust
// certificatePem() accept the identities it issues.
class TestCertificateAuthority {
public:
    static constexpr std::chrono::seconds DEFAULT_VALIDITY{2 * 24 * 3600};

    explicit TestCertificateAuthority(const std::string& commonName = "Loopback Test CA",
                                      std::chrono::seconds validity = DEFAULT_VALIDITY);
    // An authority kept from an earlier run: its certificate and private key.
    // Null when either does not read, the key is not the certificate's or the
    // certificate is no authority.
    static std::unique_ptr<TestCertificateAuthority> fromPem(const std::string& certificatePem,
                                                              const std::string& privateKeyPem);
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    const std::string& certificatePem() const { return _certificatePem; }
    // The authority's private key, for keeping it between runs; never to be
    // printed or sent.
    std::string privateKeyPem() const;
    // Seconds from now until the certificate expires (negative once it has).
    std::int64_t secondsLeft() const;

    // A server certificate for the given names, valid from an hour ago for
    // two days but not beyond the authority; a name that is an IP address
    // goes in as an IP entry of the subject alternative names, others as DNS.
    TlsIdentity issue(const std::vector<std::string>& names = {"127.0.0.1", "localhost"}) const;

    // A self-signed server certificate for the names: no authority vouches
    // for it, so a verifying client refuses it.
    static TlsIdentity selfSigned(const std::vector<std::string>& names = {"127.0.0.1", "localhost"});

private:
    struct Keys;
    struct Unset {};
    explicit TestCertificateAuthority(Unset);
    std::unique_ptr<Keys> _keys;
    std::string _certificatePem;
};

} // namespace services::http
