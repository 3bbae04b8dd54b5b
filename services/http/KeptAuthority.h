#pragma once

#include "services/http/TestCertificates.h"

#include <chrono>
#include <memory>
#include <string>

namespace services::http {

// The demo services' certificate authority, kept in a folder between runs so
// that the app, which trusts its certificate file, keeps trusting the
// services after a restart.
//
//   <folder>/demo-authority.pem   the certificate, for clients to trust
//   <folder>/demo-authority.key   its private key, readable by the owner only
//
// The kept pair is used while it reads, belongs together and has more than
// `renewWithin` left; otherwise a new authority valid for `validity` replaces
// both files (the key first, so a pair is never half new).
class KeptAuthority {
public:
    static constexpr std::chrono::seconds DEFAULT_VALIDITY{30 * 24 * 3600};
    static constexpr std::chrono::seconds RENEW_WITHIN{24 * 3600};
    static constexpr const char* CERTIFICATE_FILE = "demo-authority.pem";
    static constexpr const char* KEY_FILE = "demo-authority.key";

    // std::runtime_error naming the file when the folder or a file cannot be
    // written.
    static KeptAuthority open(const std::string& folder, const std::string& commonName,
                              std::chrono::seconds validity = DEFAULT_VALIDITY,
                              std::chrono::seconds renewWithin = RENEW_WITHIN);

    TestCertificateAuthority& authority() { return *_authority; }
    const std::string& certificatePath() const { return _certificatePath; }
    // Whether this run made the authority (none was kept, or it was due).
    bool made() const { return _made; }

private:
    std::unique_ptr<TestCertificateAuthority> _authority;
    std::string _certificatePath;
    bool _made = false;
};

} // namespace services::http
