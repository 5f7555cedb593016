#include "support/net/TestCertificates.h"

#include <mutex>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace pftest {
namespace {

// Deleters, so keys and certificates are freed when a later step throws.
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;

// Every OpenSSL step that fails throws std::runtime_error naming that step.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

PkeyPtr newKey() {
    PkeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Both certificates go into the context so that "hash" and "keyid:always" can read the
    // subject's and the issuer's keys.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509Ptr newCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey, bool isCa) {
    X509Ptr cert(X509_new());
    check(cert != nullptr, "certificate");
    // Version field 2 means X.509 v3, which the extensions below need.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // The top bit is cleared so the 16 random bytes read as a positive serial number.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Valid from an hour before now until 30 days after.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 30);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("pf tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    // With no issuer, the certificate names itself as its issuer and is signed with its own key.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (isCa) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // The CA's key identifier, which the server certificate's authority key identifier refers
        // to.
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return cert;
}

void writePem(const std::string& path, X509* cert, EVP_PKEY* key) {
    FILE* f = fopen(path.c_str(), "w");
    check(f != nullptr, "writing PEM");
    // Given a certificate, writes the certificate; otherwise writes the key, unencrypted.
    bool ok =
        cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    fclose(f);
    check(ok, "writing PEM");
}

}  // namespace

std::shared_ptr<TestCertificates> TestCertificates::generate(const std::string& caName) {
    std::shared_ptr<TestCertificates> out(new TestCertificates());
    PkeyPtr caKey = newKey();
    // Made first, because the server certificate is signed by it and takes its authority key
    // identifier from it.
    X509Ptr ca = newCertificate(caKey.get(), caName, nullptr, nullptr, true);
    PkeyPtr serverKey = newKey();
    X509Ptr server = newCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), false);
    out->caFile_ = out->dir_.file("ca.pem");
    out->certFile_ = out->dir_.file("server.pem");
    out->keyFile_ = out->dir_.file("server-key.pem");
    writePem(out->caFile_, ca.get(), nullptr);
    writePem(out->certFile_, server.get(), nullptr);
    writePem(out->keyFile_, nullptr, serverKey.get());
    return out;
}

std::shared_ptr<TestCertificates> TestCertificates::shared() {
    // Made on the first call under the lock; a failed generate throws and leaves certs empty, so
    // the next call tries again.
    static std::mutex mutex;
    static std::shared_ptr<TestCertificates> certs;
    std::lock_guard lock(mutex);
    if (!certs) certs = generate();
    return certs;
}

}  // namespace pftest
