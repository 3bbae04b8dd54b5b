#pragma once

#include <string>

namespace platform::net {

// The PEM text of a file of certificate authorities, for
// HttpClient::Options::extraCaCertificatesPem. std::runtime_error, with a
// message that names the file, when it cannot be read or holds no PEM
// certificate.
std::string readCertificateFile(const std::string& path);

} // namespace platform::net
