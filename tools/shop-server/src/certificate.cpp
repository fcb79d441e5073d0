/*
 * Loads a key and certificate from the data folder, and makes a new pair with OpenSSL when the
 * stored one does not parse or has expired. Stored files and newly made bytes pass through the
 * same PEM parser into Qt's types. Failures come back as text in the identity's error, so a caller
 * checks ok() first. The OpenSSL objects sit in unique_ptr aliases, so early returns release them.
 */
#include "shop-server/src/certificate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "canvas/file_safety.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace shop_server {

namespace {

template <typename T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

constexpr char kCertificateFile[] = "server.crt";
constexpr char kKeyFile[] = "server.key";
constexpr long kValidDays = 3650;

QByteArray bioBytes(BIO *bio)
{
    // The memory belongs to the BIO, so the bytes are copied out before the BIO is freed.
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

bool addExtension(X509 *certificate, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject because it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    // X509_add_ext stores a copy, so the extension is freed here whether or not adding worked; -1
    // appends it.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A P-256 key and a certificate signed with it, as PEM texts.
bool makeIdentity(QByteArray &certificatePem, QByteArray &keyPem)
{
    Key key(EVP_EC_gen("P-256"));
    Certificate certificate(X509_new());
    if (!key || !certificate)
        return false;
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), static_cast<long>(QDateTime::currentSecsSinceEpoch()));
    // Starting an hour back keeps the certificate valid for a client whose clock runs slightly
    // behind.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    // 3650 * 24 * 3600 is 315360000 seconds, which fits even a 32-bit long.
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidDays * 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Koruvan local shop"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"), -1, -1,
                               0);
    // The issuer name is copied from the subject, so the subject's entries must be complete by
    // now.
    X509_set_issuer_name(certificate.get(), name);
    if (!addExtension(certificate.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        !addExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !addExtension(certificate.get(), NID_ext_key_usage, "serverAuth"))
        return false;
    // The signature covers all the fields set above, so any change to them belongs before this
    // call.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0)
        return false;

    Bio certificateBio(BIO_new(BIO_s_mem()));
    Bio keyBio(BIO_new(BIO_s_mem()));
    // No cipher is given, so the key's PEM is unencrypted and loads without a passphrase.
    if (PEM_write_bio_X509(certificateBio.get(), certificate.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return false;
    certificatePem = bioBytes(certificateBio.get());
    keyPem = bioBytes(keyBio.get());
    return true;
}

TlsIdentity failure(const QString &reason)
{
    TlsIdentity identity;
    identity.error = reason;
    return identity;
}

// A file that cannot be opened reads as empty, which fromPem reports as unusable; a first start
// thus leads to a new identity.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The server makes its files with an owner-only creation mask (see main), so the key is never
// readable by others, not even before its permissions are set here.
bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    return koruvan::replaceFileContents(path, bytes).isEmpty() && QFile::setPermissions(path, permissions);
}

TlsIdentity fromPem(const QByteArray &certificatePem, const QByteArray &keyPem)
{
    TlsIdentity identity;
    identity.certificate = QSslCertificate(certificatePem, QSsl::Pem);
    // The algorithm must match the key type makeIdentity generates; another kind of key would
    // parse as null.
    identity.key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    if (identity.certificate.isNull() || identity.key.isNull())
        identity.error = QStringLiteral("unusable certificate or key");
    return identity;
}

} // namespace

TlsIdentity loadOrCreateIdentity(const QString &dataFolder)
{
    const QDir folder(dataFolder);
    const QString certificatePath = folder.filePath(QLatin1String(kCertificateFile));
    const QString keyPath = folder.filePath(QLatin1String(kKeyFile));
    TlsIdentity stored = fromPem(readFile(certificatePath), readFile(keyPath));
    if (stored.ok() && stored.certificate.expiryDate() > QDateTime::currentDateTimeUtc())
        return stored;

    QByteArray certificatePem, keyPem;
    if (!makeIdentity(certificatePem, keyPem))
        return failure(QStringLiteral("cannot make a certificate with OpenSSL"));
    // The chain stops at the first failure, and the folder has to exist before either file is
    // written.
    if (!QDir().mkpath(dataFolder) || !writeFile(keyPath, keyPem, QFile::ReadOwner | QFile::WriteOwner) ||
        !writeFile(certificatePath, certificatePem,
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        return failure(QStringLiteral("cannot write the certificate into %1").arg(dataFolder));
    return fromPem(certificatePem, keyPem);
}

} // namespace shop_server
