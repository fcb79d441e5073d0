#pragma once
// The shop server's own TLS identity: a self-signed certificate for 127.0.0.1 and localhost,
// made on first start in the data folder (server.crt, server.key) and reused afterwards.

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace shop_server {

struct TlsIdentity
{
    QSslCertificate certificate;
    QSslKey key;
    QString error; // empty when both are usable

    bool ok() const { return error.isEmpty(); }
};

// Loads the identity from dataFolder, or creates and stores a new one (key readable by the
// owner only) when there is none or it cannot be read.
TlsIdentity loadOrCreateIdentity(const QString &dataFolder);

} // namespace shop_server
