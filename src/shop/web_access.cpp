#include "web_access.h"

#include "file_safety.h"
#include "platform.h"
#include "settings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace koruvan {

namespace {

// Takes the busy pointer back on every path out of a request.
class BusyPointer
{
public:
    BusyPointer() { platform().setBusy(true); }
    ~BusyPointer() { platform().setBusy(false); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

} // namespace

int fetchTimeoutMs()
{
    bool ok = false;
    const double seconds = programSettings()->value(QLatin1String(kFetchTimeoutKey)).toDouble(&ok);
    if (!ok || !(seconds > 0) || seconds > 3600)
        return static_cast<int>(kDefaultFetchTimeoutSeconds * 1000);
    return std::max(1, static_cast<int>(std::lrint(seconds * 1000)));
}

FetchResult httpGet(const QString &url)
{
    FetchResult result;
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() || target.isRelative() || target.host().isEmpty()) {
        result.error = QStringLiteral("not a valid address: %1").arg(url);
        return result;
    }

    BusyPointer busy;
    QNetworkAccessManager client;
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = client.get(request);

    // The time-out bounds the whole fetch, not the gap between two bytes: a server that
    // trickles its answer is given up just like one that says nothing.
    bool timedOut = false;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    const auto overCap = [&](qint64 bytes) {
        if (bytes > kMaxFetchBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        bool known = false;
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known)
            overCap(declared);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [&](qint64 received, qint64) { overCap(received); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(fetchTimeoutMs());
    // Repaint, but let no click or key run a handler while the request is open.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge) {
        result.error = QStringLiteral("%1 sent more than %2 bytes").arg(target.toDisplayString()).arg(kMaxFetchBytes);
        result.status = 0;
    } else if (timedOut) {
        result.error = QStringLiteral("%1 did not answer within %2 s")
                           .arg(target.toDisplayString())
                           .arg(fetchTimeoutMs() / 1000.0);
        result.status = 0;
    } else if (result.ok() && reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied) {
        // A success status whose body was cut short is no success.
        result.error = QStringLiteral("%1: %2").arg(target.toDisplayString(), reply->errorString());
        result.status = 0;
    } else if (result.ok()) {
        result.body = reply->readAll();
    } else if (result.status != 0) {
        result.error = QStringLiteral("%1 answered %2").arg(target.toDisplayString()).arg(result.status);
    } else {
        result.error = QStringLiteral("%1: %2").arg(target.toDisplayString(), reply->errorString());
    }
    delete reply;
    return result;
}

FetchResult httpGetToFile(const QString &url, const QString &targetFile)
{
    FetchResult result = httpGet(url);
    if (!result.ok())
        return result;
    const QString failure = replaceFileContents(targetFile, result.body);
    if (!failure.isEmpty()) {
        result.error = QStringLiteral("cannot write %1: %2").arg(targetFile, failure);
        result.status = 0;
    }
    return result;
}

QByteArray SYNAPSEDOWNLOAD(const QString &URL, bool SAVETOFILE, const QString &TARGETFILE)
{
    if (SAVETOFILE)
        return httpGetToFile(URL, TARGETFILE).ok() ? TARGETFILE.toUtf8() : QByteArray();
    const FetchResult result = httpGet(URL);
    return result.ok() ? result.body : QByteArray();
}

} // namespace koruvan
