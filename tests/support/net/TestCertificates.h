// Certificates made for one test run: a self-signed CA and a server certificate for 127.0.0.1
// and localhost signed by it, written as PEM files into a temporary folder. The client trusts the
// CA through configuration (pftest::TrustedCa, "support/net/TrustedCa.h"), never by turning checks off.
#pragma once

#include <memory>
#include <string>

#include "support/base/TempDir.h"

namespace pftest {

class TestCertificates {
public:
    // A fresh CA and server certificate (an EC P-256 key each).
    static std::shared_ptr<TestCertificates> generate(const std::string& caName = "pf test CA");
    // One set shared by every server of the process, made on first use.
    static std::shared_ptr<TestCertificates> shared();

    const std::string& caFile() const { return caFile_; }      // CA certificate, PEM
    const std::string& certFile() const { return certFile_; }  // server certificate, PEM
    const std::string& keyFile() const { return keyFile_; }    // server private key, PEM

private:
    TestCertificates() : dir_("pfcerts") {}
    TempDir dir_;
    std::string caFile_, certFile_, keyFile_;
};

}  // namespace pftest
