/*
 * Builds a throwaway certificate authority and server certificates with OpenSSL, in memory only,
 * and hands them out as PEM text. The authority's constructor makes a P-256 key and a self-signed
 * CA certificate. Each issue call goes through serverCertificate, which makes a fresh key, fills
 * serial, validity and subject through newCertificate, adds leaf extensions and signs with the
 * authority's key, or with its own key when no issuer is given. Every certificate takes its serial
 * from one process-wide atomic counter, and each checked OpenSSL step that fails throws
 * std::runtime_error.
 */
#include "tests/support/TestCertificateAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace vantelo::test {
namespace {

// Shared by every authority and thread; the atomic post-increment hands each new certificate a
// distinct serial, starting at 1.
std::atomic<long> nextSerial{1};

// Deleters for unique_ptr, so a key or certificate is freed on every path, including when a later
// check throws halfway through building it.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

// Turns a failed OpenSSL step into an exception naming it, e.g. "test certificate: signing
// failed".
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what + " failed");
}

// EVP_EC_gen gives null on failure, which check turns into an exception.
Key newKey() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

// The context names both the issuer and the certificate, so that values computed from either, such
// as the "hash" subject key identifier, can be filled in; -1 appends the extension at the end of
// the list.
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "extension");
    check(X509_add_ext(certificate, extension, -1) == 1, "adding an extension");
    X509_EXTENSION_free(extension);
}

// Seconds from now: from an hour ago for a day, or, expired, from two days ago to yesterday.
struct Validity {
    // Offsets from now in seconds, as X509_gmtime_adj takes them: the default runs from -3600 to
    // +86400.
    long from = -3600;
    long until = 24 * 3600;
};
constexpr Validity kCurrent{};
// notBefore 172800 s and notAfter 86400 s in the past, so a check made now finds the certificate
// past its end.
constexpr Validity kExpired{-2 * 24 * 3600, -24 * 3600};

// Subject and validity of a new certificate for `key`; the issuer is set by the caller.
Certificate newCertificate(EVP_PKEY* key, const std::string& commonName, Validity validity = kCurrent) {
    // Version 2 is X.509 v3 (the field counts from zero), which the extensions need; the public
    // key is set here, before any extension that hashes it.
    Certificate certificate(X509_new());
    check(certificate != nullptr, "certificate");
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), nextSerial++);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), validity.from);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), validity.until);
    check(X509_set_pubkey(certificate.get(), key) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    return certificate;
}

std::string alternativeNames(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses) {
    std::string names;
    for (const auto& name : dnsNames) names += (names.empty() ? "DNS:" : ",DNS:") + name;
    for (const auto& address : ipAddresses) names += (names.empty() ? "IP:" : ",IP:") + address;
    return names;
}

// The BIO owns the bytes that BIO_get_mem_data points at, so they are copied into the string
// before the BIO is freed.
std::string pem(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return text;
}

// Same as for a certificate, with the private key written unencrypted (no cipher, no passphrase).
std::string pem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return text;
}

// The common name is the first DNS name, or "server" when there is none. With a null issuer the
// certificate names its own subject as issuer, its extensions use itself as context and its own
// new key signs it, so it is self-signed. Signing comes last, after all extensions, since the
// signature covers them.
TestIdentity serverCertificate(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses,
                               X509* issuer, EVP_PKEY* issuerKey, Validity validity = kCurrent) {
    Key key = newKey();
    Certificate certificate = newCertificate(key.get(), dnsNames.empty() ? "server" : dnsNames.front(), validity);
    X509* signer = issuer ? issuer : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), signer, NID_key_usage, "critical,digitalSignature");
    addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
    addExtension(certificate.get(), signer, NID_subject_alt_name, alternativeNames(dnsNames, ipAddresses));
    check(X509_sign(certificate.get(), issuerKey ? issuerKey : key.get(), EVP_sha256()) > 0, "signing");
    return {pem(certificate.get()), pem(key.get())};
}

}  // namespace

// Keeps the OpenSSL types out of the header; the authority's key and certificate are freed with it
// by the deleters.
struct TestCertificateAuthority::Keys {
    Key key;
    Certificate certificate;
};

// The subject is also the issuer, so the certificate is self-signed; CA:TRUE and keyCertSign let
// it sign the leaves, and the PEM is made once here for certificatePem().
TestCertificateAuthority::TestCertificateAuthority(const std::string& commonName) : keys_(std::make_unique<Keys>()) {
    keys_->key = newKey();
    keys_->certificate = newCertificate(keys_->key.get(), commonName);
    X509* certificate = keys_->certificate.get();
    X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
    addExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(certificate, certificate, NID_subject_key_identifier, "hash");
    check(X509_sign(certificate, keys_->key.get(), EVP_sha256()) > 0, "signing the authority");
    certificatePem_ = pem(certificate);
}

// Defined here, where Keys is complete, as destroying the unique_ptr<Keys> requires.
TestCertificateAuthority::~TestCertificateAuthority() = default;

TestIdentity TestCertificateAuthority::issueServerCertificate(const std::vector<std::string>& dnsNames,
                                                              const std::vector<std::string>& ipAddresses) const {
    return serverCertificate(dnsNames, ipAddresses, keys_->certificate.get(), keys_->key.get());
}

TestIdentity TestCertificateAuthority::issueExpiredServerCertificate(const std::vector<std::string>& dnsNames) const {
    // Same issuer and key as a current certificate, only with kExpired validity and no IP
    // addresses.
    return serverCertificate(dnsNames, {}, keys_->certificate.get(), keys_->key.get(), kExpired);
}

std::string TestCertificateAuthority::hashedFileName() const {
    char name[16];
    // The subject hash is printed as eight hex digits plus ".0", eleven characters with the
    // terminator, inside the 16-byte buffer.
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(keys_->certificate.get()));
    return name;
}

TestIdentity TestCertificateAuthority::selfSignedServerCertificate(const std::vector<std::string>& dnsNames) {
    // Null issuer and key make serverCertificate sign the certificate with its own fresh key, so
    // it chains to no authority.
    return serverCertificate(dnsNames, {}, nullptr, nullptr);
}

}  // namespace vantelo::test
