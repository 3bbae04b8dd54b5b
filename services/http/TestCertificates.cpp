/*
 * Makes X.509 certificates with OpenSSL for a small certificate authority and for the servers it
 * vouches for. The constructor, issue() and selfSigned() all go through makeCertificate(), which
 * builds, fills and signs one certificate; they differ in the issuer they pass and in whether the
 * result may sign others. fromPem() skips that step and takes over an existing pair after checking
 * it. OpenSSL objects are held by owning pointers, and a failure reported through check() becomes
 * a std::runtime_error, while fromPem() answers unusable input with null.
 */
#include "services/http/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QHostAddress>

#include <stdexcept>

namespace services::http {

namespace {

// OpenSSL objects must be released by their own functions, so these deleters let std::unique_ptr
// own them, also when check() throws halfway.
struct PkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct X509Free { void operator()(X509* p) const { X509_free(p); } };
struct BioFree { void operator()(BIO* p) const { BIO_free(p); } };
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;
using Bio = std::unique_ptr<BIO, BioFree>;

void check(bool ok, const char* what)
{
    if (!ok) throw std::runtime_error(std::string("Test certificate: ") + what + " failed");
}

Pkey newKey()
{
    Pkey key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

// The key identifier extensions are computed from the certificates in the context, so the
// subject's public key must be set before this is called.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    check(ext != nullptr, "extension");
    // X509_add_ext() stores a copy, which is why the extension is freed right after; -1 appends it
    // at the end.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

std::string altNames(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ",";
        QHostAddress ip;
        out += (ip.setAddress(QString::fromStdString(n)) ? "IP:" : "DNS:") + n;
    }
    return out;
}

// A certificate for `subjectKey`, signed by `issuerKey`; issuer none means self-signed.
Cert makeCertificate(EVP_PKEY* subjectKey, const std::string& commonName, EVP_PKEY* issuerKey, X509* issuer,
                     bool authority, const std::vector<std::string>& names,
                     std::chrono::seconds validity = TestCertificateAuthority::DEFAULT_VALIDITY)
{
    Cert cert(X509_new());
    check(cert != nullptr, "X509_new");
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    check(X509_set_version(cert.get(), 2) == 1, "version");
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    // Clearing the top bit keeps the 16-byte number positive in its DER form without an extra
    // leading zero byte.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    check(bn != nullptr && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())) != nullptr, "serial");
    BN_free(bn);
    // Starting an hour back lets clients whose clock runs a little slow accept a fresh
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // Counted from now, not from the start above: the default of 172800 seconds ends two days from
    // now, 49 hours after the start.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(validity.count()));
    // Nothing the authority signs outlives it.
    if (issuer && ASN1_TIME_compare(X509_get0_notAfter(issuer), X509_get0_notAfter(cert.get())) < 0)
        check(X509_set1_notAfter(cert.get(), X509_get0_notAfter(issuer)) == 1, "validity");
    check(X509_set_pubkey(cert.get(), subjectKey) == 1, "public key");

    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Loopback Tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // When self-signed, the certificate is its own issuer, so its subject must be complete before
    // it is copied into the issuer name.
    X509* signer = issuer ? issuer : cert.get();
    check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1, "issuer");

    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    // "always" makes this fail when the issuer carries no subject key identifier; authorities made
    // here get theirs from the line above.
    if (issuer) addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    if (authority) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        if (!names.empty()) addExtension(cert.get(), signer, NID_subject_alt_name, altNames(names));
    }
    // Signing comes last because the signature covers everything set before; a later change would
    // break it. X509_sign() returns the signature's size, so success is any value above 0.
    check(X509_sign(cert.get(), issuerKey ? issuerKey : subjectKey, EVP_sha256()) > 0, "signing");
    return cert;
}

// The pointer leads into the BIO's own buffer, which has no closing zero, so the text is copied by
// length while the BIO still lives.
std::string readBio(BIO* bio)
{
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(n));
}

std::string certPem(X509* cert)
{
    Bio bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(bio.get(), cert) == 1, "PEM certificate");
    return readBio(bio.get());
}

// No cipher and no passphrase are given, so the PEM holds the private key unencrypted.
std::string keyPem(EVP_PKEY* key)
{
    Bio bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "PEM key");
    return readBio(bio.get());
}

} // namespace

// Defined here so that the header needs no OpenSSL types.
struct TestCertificateAuthority::Keys {
    Pkey key;
    Cert cert;
};

// Leaves key and certificate empty; whoever uses it must fill both before handing the object out,
// as the public constructor and fromPem() do.
TestCertificateAuthority::TestCertificateAuthority(Unset) : _keys(std::make_unique<Keys>()) {}

TestCertificateAuthority::TestCertificateAuthority(const std::string& commonName, std::chrono::seconds validity)
    : TestCertificateAuthority(Unset{})
{
    _keys->key = newKey();
    _keys->cert = makeCertificate(_keys->key.get(), commonName, nullptr, nullptr, true, {}, validity);
    _certificatePem = certPem(_keys->cert.get());
}

std::unique_ptr<TestCertificateAuthority> TestCertificateAuthority::fromPem(const std::string& certificatePem,
                                                                            const std::string& privateKeyPem)
{
    // The BIOs read straight from the two strings without copying them, which is fine because they
    // do not outlive this call.
    Bio certBio(BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size())));
    Bio keyBio(BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())));
    if (!certBio || !keyBio) return nullptr;
    Cert cert(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    Pkey key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    if (!cert || !key || X509_check_private_key(cert.get(), key.get()) != 1 || X509_check_ca(cert.get()) == 0)
        return nullptr;
    std::unique_ptr<TestCertificateAuthority> authority(new TestCertificateAuthority(Unset{}));
    authority->_keys->key = std::move(key);
    authority->_keys->cert = std::move(cert);
    authority->_certificatePem = certPem(authority->_keys->cert.get());
    return authority;
}

std::string TestCertificateAuthority::privateKeyPem() const
{
    return keyPem(_keys->key.get());
}

std::int64_t TestCertificateAuthority::secondsLeft() const
{
    int days = 0;
    int seconds = 0;
    // From now (a null time) to the end of the validity.
    check(ASN1_TIME_diff(&days, &seconds, nullptr, X509_get0_notAfter(_keys->cert.get())) == 1, "validity");
    // Both parts carry the same sign: a certificate that expired a day and a half ago gives -1 and
    // -43200, together -129600.
    return static_cast<std::int64_t>(days) * 24 * 3600 + seconds;
}

// Defaulted here, where Keys is complete, since std::unique_ptr cannot delete an incomplete type.
TestCertificateAuthority::~TestCertificateAuthority() = default;

TlsIdentity TestCertificateAuthority::issue(const std::vector<std::string>& names) const
{
    Pkey key = newKey();
    // The first name also becomes the common name. An empty list gives "server" and no alternative
    // names.
    Cert cert = makeCertificate(key.get(), names.empty() ? "server" : names.front(), _keys->key.get(),
                                _keys->cert.get(), false, names);
    return {certPem(cert.get()), keyPem(key.get())};
}

TlsIdentity TestCertificateAuthority::selfSigned(const std::vector<std::string>& names)
{
    Pkey key = newKey();
    // With neither issuer nor issuer key, makeCertificate() signs with the certificate's own key,
    // yet it still marks it as a server certificate, not an authority.
    Cert cert = makeCertificate(key.get(), names.empty() ? "server" : names.front(), nullptr, nullptr, false, names);
    return {certPem(cert.get()), keyPem(key.get())};
}

} // namespace services::http
