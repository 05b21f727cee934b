#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

// A certificate authority made for one test run, and server certificates it
// issues for 127.0.0.1. trustByDefault() adds it to Qt's default TLS
// configuration, so the app's own HTTP client accepts the test servers.
class TestCertificateAuthority {
public:
    struct Issued {
        QByteArray certificatePem;
        QByteArray keyPem;
        QSslCertificate certificate() const { return QSslCertificate(certificatePem); }
        QSslKey key() const { return QSslKey(keyPem, QSsl::Ec); }
        QSslConfiguration serverConfiguration() const;
    };

    // One per process: made at first use.
    static TestCertificateAuthority &shared();

    QByteArray certificatePem() const { return m_certificatePem; }
    Issued issueForLoopback() const;
    void trustByDefault() const;

private:
    TestCertificateAuthority();
    QByteArray m_certificatePem;
    QByteArray m_keyPem;
};
