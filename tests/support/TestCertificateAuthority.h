#pragma once
// A certificate authority made at test time, for TLS servers on loopback: its certificate is
// what a test client trusts, and it issues server certificates for the names a test chooses.
// Keys are P-256; certificates are valid from an hour ago for a day. Nothing touches the disk.
#include <memory>
#include <string>
#include <vector>

namespace vantelo::test {

struct TestIdentity {
    std::string certificatePem;
    std::string privateKeyPem;
};

class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const std::string& commonName = "Vantelo Test Authority");
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    const std::string& certificatePem() const { return certificatePem_; }
    // A server certificate for these DNS names and IP addresses, signed by this authority.
    TestIdentity issueServerCertificate(const std::vector<std::string>& dnsNames,
                                        const std::vector<std::string>& ipAddresses = {}) const;
    // Signed by this authority, but valid only from two days ago until yesterday.
    TestIdentity issueExpiredServerCertificate(const std::vector<std::string>& dnsNames) const;
    // The name OpenSSL looks for this authority's certificate under in a certificate folder
    // (its subject's hash, "1a2b3c4d.0").
    std::string hashedFileName() const;
    // A certificate that signs itself, for the same names: what no client should trust.
    static TestIdentity selfSignedServerCertificate(const std::vector<std::string>& dnsNames);

    struct Keys;

private:
    std::unique_ptr<Keys> keys_;
    std::string certificatePem_;
};

}  // namespace vantelo::test
