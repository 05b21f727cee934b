/*
 * Makes X.509 certificates with OpenSSL and keeps the authority as PEM text between calls. The
 * constructor builds a self-signed P-256 root once per process, and issueForLoopback() reads that
 * root back to sign a fresh key and certificate on each call. A test server takes the result
 * through serverConfiguration(), while trustByDefault() puts the root into Qt's default
 * configuration, where a client finds it to verify that server.
 */
#include "support/test_certificate_authority.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

QByteArray pemOf(X509 *certificate)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The BIO owns the bytes behind `data`, so they are copied before it is freed.
    QByteArray pem(data, size);
    BIO_free(bio);
    return pem;
}

QByteArray pemOf(EVP_PKEY *key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    // No cipher is given, so the key is written unencrypted and reads back without a passphrase.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, size);
    BIO_free(bio);
    return pem;
}

EVP_PKEY *keyFromPem(const QByteArray &pem)
{
    // The BIO reads the array in place, so `pem` must outlive it. The caller frees the returned
    // key.
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return key;
}

X509 *certificateFromPem(const QByteArray &pem)
{
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return certificate;
}

// `value` is in OpenSSL's configuration syntax. "hash" is computed from the certificate's public
// key and "keyid" is copied from the issuer's subject key identifier, so both must be set
// beforehand.
void addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        throw std::runtime_error("test CA: bad extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

X509 *newCertificate(EVP_PKEY *key, const char *commonName)
{
    X509 *certificate = X509_new();
    // The field counts from zero: 2 means version 3, which extensions need.
    X509_set_version(certificate, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the serial below 2^127 (a first byte of 0xff becomes 0x7f), so it
    // encodes without an extra leading zero byte.
    serial[0] &= 0x7f;
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
    BN_free(number);
    // Valid from an hour ago, which tolerates a clock slightly behind, until 48 hours from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 2 * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME *name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    return certificate;
}

} // namespace

TestCertificateAuthority &TestCertificateAuthority::shared()
{
    static TestCertificateAuthority authority;
    return authority;
}

TestCertificateAuthority::TestCertificateAuthority()
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *certificate = newCertificate(key, "Tamsel test authority");
    X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
    addExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(certificate, certificate, NID_subject_key_identifier, "hash");
    // The signature covers every field, so signing comes after the last change.
    X509_sign(certificate, key, EVP_sha256());
    m_certificatePem = pemOf(certificate);
    m_keyPem = pemOf(key);
    X509_free(certificate);
    EVP_PKEY_free(key);
}

TestCertificateAuthority::Issued TestCertificateAuthority::issueForLoopback() const
{
    EVP_PKEY *caKey = keyFromPem(m_keyPem);
    X509 *caCertificate = certificateFromPem(m_certificatePem);
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *certificate = newCertificate(key, "127.0.0.1");
    X509_set_issuer_name(certificate, X509_get_subject_name(caCertificate));
    addExtension(certificate, caCertificate, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate, caCertificate, NID_key_usage, "critical,digitalSignature");
    addExtension(certificate, caCertificate, NID_ext_key_usage, "serverAuth");
    // Clients match the address they connect to against this entry; "localhost" would not match.
    addExtension(certificate, caCertificate, NID_subject_alt_name, "IP:127.0.0.1");
    addExtension(certificate, caCertificate, NID_authority_key_identifier, "keyid");
    X509_sign(certificate, caKey, EVP_sha256());
    Issued issued{pemOf(certificate), pemOf(key)};
    X509_free(certificate);
    X509_free(caCertificate);
    EVP_PKEY_free(key);
    EVP_PKEY_free(caKey);
    return issued;
}

QSslConfiguration TestCertificateAuthority::Issued::serverConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate());
    configuration.setPrivateKey(key());
    // The server asks clients for no certificate; how clients check the server is unaffected.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

void TestCertificateAuthority::trustByDefault() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QSslCertificate authority(m_certificatePem);
    // Repeated calls leave a single copy of the authority in the list.
    if (configuration.caCertificates().contains(authority))
        return;
    configuration.addCaCertificate(authority);
    QSslConfiguration::setDefaultConfiguration(configuration);
}
