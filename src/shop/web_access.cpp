/*
 * Runs HTTP GET requests with a deadline and a size cap, and turns each ending into a FetchResult.
 * HttpFetch does the work asynchronously: time-out, size cap and cancel() each set a flag and
 * abort the reply, and finish() reads the flags to name the cause. httpGet() wraps one HttpFetch
 * in a local event loop to make it blocking, and the file and SYNAPSEDOWNLOAD forms build on that.
 * Success is judged by the status alone, so failures found on this side set it to 0.
 */
#include "shop/web_access.h"

#include "canvas/file_safety.h"
#include "platform/settings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace koruvan {

int fetchTimeoutMs()
{
    bool ok = false;
    const double seconds = programSettings()->value(QLatin1String(kFetchTimeoutKey)).toDouble(&ok);
    // Written as !(seconds > 0) so that NaN also falls back to the default. A setting of 2.5 gives
    // 2500 ms, 3601 gives the default 15000, and 0.0001 would round to 0 but is raised to 1.
    if (!ok || !(seconds > 0) || seconds > 3600)
        return static_cast<int>(kDefaultFetchTimeoutSeconds * 1000);
    return std::max(1, static_cast<int>(std::lrint(seconds * 1000)));
}

HttpFetch::HttpFetch(QObject *parent)
    : QObject(parent), client_(new QNetworkAccessManager(this)), deadline_(new QTimer(this))
{
    deadline_->setSingleShot(true);
    // The time-out bounds the whole fetch, not the gap between two bytes: a server that
    // trickles its answer is given up just like one that says nothing.
    connect(deadline_, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        if (reply_)
            reply_->abort();
    });
}

HttpFetch::~HttpFetch()
{
    // Disconnected first, so that abort() cannot reach finish() on an object being destroyed. A
    // fetch destroyed while running therefore emits no finished().
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        delete reply_;
    }
}

void HttpFetch::start(const QString &url)
{
    // One request at a time: a second start() during a running fetch is ignored, and the first
    // keeps its flags and target.
    if (reply_)
        return;
    timedOut_ = tooLarge_ = cancelled_ = false;
    target_ = QUrl(url, QUrl::StrictMode);
    if (!target_.isValid() || target_.isRelative() || target_.host().isEmpty()) {
        FetchResult result;
        result.error = QStringLiteral("not a valid address: %1").arg(url);
        // reply_ stays null on this path, so running() is false and cancel() does nothing while
        // this result is pending.
        result.failure = FetchResult::Failure::NoAnswer;
        // Always asynchronous, so a caller can connect after start().
        QTimer::singleShot(0, this, [this, result] { emit finished(result); });
        return;
    }
    QNetworkRequest request(target_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply_ = client_->get(request);
    // An answer of exactly kMaxFetchBytes passes; one byte more is given up. The flag is set
    // before abort(), because abort() can run finish() before it returns, and finish() needs the
    // cause.
    const auto overCap = [this](qint64 bytes) {
        if (bytes > kMaxFetchBytes && !tooLarge_ && reply_) {
            tooLarge_ = true;
            reply_->abort();
        }
    };
    // A declared length over the cap ends the fetch before the body is loaded. An answer without
    // that header is caught by the progress count below.
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this, overCap] {
        bool known = false;
        const qint64 declared = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known)
            overCap(declared);
    });
    connect(reply_, &QNetworkReply::downloadProgress, this, [overCap](qint64 received, qint64) { overCap(received); });
    connect(reply_, &QNetworkReply::finished, this, &HttpFetch::finish);
    deadline_->start(fetchTimeoutMs());
}

void HttpFetch::cancel()
{
    if (!reply_)
        return;
    cancelled_ = true;
    reply_->abort();
}

void HttpFetch::finish()
{
    deadline_->stop();
    QNetworkReply *reply = reply_;
    // Cleared before finished() is emitted, so a slot sees running() as false and may call start()
    // again.
    reply_ = nullptr;
    FetchResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Our own reasons are tested first, because an aborted reply reports just a cancelled
    // operation. Its headers may already have brought a 200, so the status is zeroed or ok() would
    // be true.
    if (cancelled_) {
        result.error = QStringLiteral("%1: cancelled").arg(target_.toDisplayString());
        result.status = 0;
        result.failure = FetchResult::Failure::Cancelled;
    } else if (tooLarge_) {
        result.error = QStringLiteral("%1 sent more than %2 bytes").arg(target_.toDisplayString()).arg(kMaxFetchBytes);
        result.status = 0;
        result.failure = FetchResult::Failure::TooLarge;
    } else if (timedOut_) {
        result.error = QStringLiteral("%1 did not answer within %2 s")
                           .arg(target_.toDisplayString())
                           .arg(fetchTimeoutMs() / 1000.0);
        result.status = 0;
        result.failure = FetchResult::Failure::TimedOut;
    } else if (result.ok() && reply->error() != QNetworkReply::NoError &&
               reply->error() < QNetworkReply::ContentAccessDenied) {
        // A success status whose body was cut short is no success.
        result.error = QStringLiteral("%1: %2").arg(target_.toDisplayString(), reply->errorString());
        // Qt numbers connection and proxy errors below ContentAccessDenied, so a 200 followed by a
        // closed connection ends here and its partial body is not handed out.
        result.status = 0;
        result.failure = FetchResult::Failure::NoAnswer;
    } else if (result.ok()) {
        result.body = reply->readAll();
    } else if (result.status != 0) {
        result.error = QStringLiteral("%1 answered %2").arg(target_.toDisplayString()).arg(result.status);
        result.failure = FetchResult::Failure::Status;
    } else {
        result.error = QStringLiteral("%1: %2").arg(target_.toDisplayString(), reply->errorString());
        result.failure = FetchResult::Failure::NoAnswer;
    }
    // The reply is still emitting the signal that led here, so it must not be deleted directly.
    reply->deleteLater();
    emit finished(result);
}

FetchResult httpGet(const QString &url)
{
    // A bad address is refused without a request.
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() || target.isRelative() || target.host().isEmpty()) {
        FetchResult refused;
        refused.error = QStringLiteral("not a valid address: %1").arg(url);
        refused.failure = FetchResult::Failure::NoAnswer;
        return refused;
    }
    HttpFetch fetch;
    FetchResult result;
    // quit() has no effect on a loop that is not yet running, and exec() can return for other
    // reasons; done is what decides whether to keep waiting.
    bool done = false;
    QEventLoop loop;
    QObject::connect(&fetch, &HttpFetch::finished, &loop, [&](const FetchResult &r) {
        result = r;
        done = true;
        loop.quit();
    });
    fetch.start(url);
    // Repaint, but let no click or key run a handler while the request is open.
    while (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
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
        // The request succeeded, but ok() looks only at the status, so it is cleared to make the
        // failed write count as a failure.
        result.status = 0;
        result.failure = FetchResult::Failure::FileWrite;
    }
    return result;
}

QByteArray SYNAPSEDOWNLOAD(const QString &URL, bool SAVETOFILE, const QString &TARGETFILE)
{
    // Both forms reduce a failure to an empty array and drop its reason; httpGet() and
    // httpGetToFile() keep it.
    if (SAVETOFILE)
        return httpGetToFile(URL, TARGETFILE).ok() ? TARGETFILE.toUtf8() : QByteArray();
    const FetchResult result = httpGet(URL);
    return result.ok() ? result.body : QByteArray();
}

} // namespace koruvan
