/*
 * Keeps a CA certificate and a server certificate signed by it, with both keys, in one folder,
 * reusing them while they still check out. ensure fills the paths, then asks existingUsable
 * whether the files load, the server certificate verifies under the CA, matches its key and
 * outlives the next day. Otherwise it generates two P-256 keys, builds a self-signed CA and then
 * the server certificate signed by the CA key, and writes all four PEM files through
 * writeFileAtomic.
 */
#include "portal/CertificateAuthority.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace portal {

namespace {

// Binds an OpenSSL free function as a unique_ptr deleter, so every early return releases keys,
// certificates and BIOs.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

constexpr long kDay = 24 * 3600;

std::string readFile(const std::string& path) {
    // A missing file yields an empty string, which the PEM readers reject, so the loaders return
    // null.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Written beside the target and renamed over it, so a crash never leaves half a key behind.
bool writeFileAtomic(const std::string& path, const std::string& content, mode_t mode) {
    std::string tmp = path + ".tmp";
    // The mode takes effect when the temporary file is created; the key files pass 0600.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        // A failed or zero-byte write removes the temporary file and leaves the target untouched.
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += size_t(n);
    }
    ::fsync(fd);
    ::close(fd);
    // The data was synced before this rename, so the target name only ever points to a complete
    // file.
    return ::rename(tmp.c_str(), path.c_str()) == 0;
}

std::string pemOfCertificate(X509* cert) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), cert);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio.get(), &data);
    // The PEM text lives inside the memory BIO and is copied into the string before the BIO is
    // freed.
    return std::string(data, size_t(n));
}

std::string pemOfKey(EVP_PKEY* key) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, size_t(n));
}

CertPtr loadCertificate(const std::string& path) {
    std::string pem = readFile(path);
    // The memory BIO only views pem, which is declared first and so outlives it.
    BioPtr bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    return CertPtr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

KeyPtr loadKey(const std::string& path) {
    std::string pem = readFile(path);
    BioPtr bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    return KeyPtr(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Both certificates are given so that "hash" can read the subject's public key and
    // "keyid:always" can read the issuer's subject key identifier.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

bool setRandomSerial(X509* cert) {
    std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>> bn(BN_new());
    // 120 random bits keep the serial under the 20-octet limit of RFC 5280.
    if (!bn || BN_rand(bn.get(), 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1) return false;
    return BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert)) != nullptr;
}

CertPtr makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long days) {
    CertPtr cert(X509_new());
    // Version value 2 means X.509 v3, which the extensions below need.
    if (!cert || X509_set_version(cert.get(), 2) != 1 || !setRandomSerial(cert.get())) return nullptr;
    // notBefore is set one day back, so a client whose clock runs slightly behind still accepts a
    // new certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kDay);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * kDay);
    // The key is set before the extensions because the subject key identifier is a hash of it.
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("K5 Local Portal"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // Without an issuer the certificate signs itself: its issuer name is its own subject, and
    // issuerKey must be its own key, as ensure passes it.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    bool ok = true;
    if (!issuer) {
        // pathlen:0 lets the CA sign end-entity certificates but no further CAs.
        ok = addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0") &&
             addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
             addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        ok = addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
             addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
             addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
             addExtension(cert.get(), signer, NID_subject_key_identifier, "hash") &&
             addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always") &&
             addExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
    }
    if (!ok || X509_sign(cert.get(), issuerKey, EVP_sha256()) <= 0) return nullptr;
    return cert;
}

// Usable when all files load, the server certificate is signed by the CA, matches its key and
// stays valid for at least another day.
bool existingUsable(const CertificateAuthority::Paths& p, const std::string& caKeyPath) {
    namespace fs = std::filesystem;
    // The CA key is only checked for presence, never loaded.
    for (const auto& f : {p.caCertificate, p.serverCertificate, p.serverKey, caKeyPath})
        if (!fs::exists(f)) return false;
    CertPtr ca = loadCertificate(p.caCertificate), server = loadCertificate(p.serverCertificate);
    KeyPtr key = loadKey(p.serverKey);
    if (!ca || !server || !key) return false;
    KeyPtr caPublic(X509_get_pubkey(ca.get()));
    // This rejects a server certificate left from a different CA, so a mismatched set is rebuilt.
    if (!caPublic || X509_verify(server.get(), caPublic.get()) != 1) return false;
    if (X509_check_private_key(server.get(), key.get()) != 1) return false;
    time_t tomorrow = time(nullptr) + kDay;
    // Renewal happens once less than a day of validity remains.
    return X509_cmp_time(X509_get0_notAfter(server.get()), &tomorrow) > 0;
}

}  // namespace

bool CertificateAuthority::ensure(const std::string& folder, Paths& paths, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    // A folder that cannot be made is not reported here; it shows up as a write failure below.
    std::filesystem::create_directories(folder, ec);
    paths.caCertificate = folder + "/ca.pem";
    paths.serverCertificate = folder + "/server.pem";
    paths.serverKey = folder + "/server-key.pem";
    const std::string caKeyPath = folder + "/ca-key.pem";
    // The paths are filled before this check, so the caller gets them when the existing files are
    // reused too.
    if (existingUsable(paths, caKeyPath)) return true;

    KeyPtr caKey(EVP_EC_gen("P-256")), serverKey(EVP_EC_gen("P-256"));
    if (!caKey || !serverKey) return fail("cannot make keys");
    CertPtr ca = makeCertificate(caKey.get(), "K5 Local Portal CA", nullptr, caKey.get(), 3650);
    if (!ca) return fail("cannot make the CA certificate");
    CertPtr server = makeCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), 825);
    if (!server) return fail("cannot make the server certificate");

    // The keys are written before the certificates; the first failed write stops the rest.
    if (!writeFileAtomic(caKeyPath, pemOfKey(caKey.get()), 0600) ||
        !writeFileAtomic(paths.serverKey, pemOfKey(serverKey.get()), 0600) ||
        !writeFileAtomic(paths.caCertificate, pemOfCertificate(ca.get()), 0644) ||
        !writeFileAtomic(paths.serverCertificate, pemOfCertificate(server.get()), 0644))
        return fail("cannot write certificates in " + folder);
    return true;
}

}  // namespace portal
