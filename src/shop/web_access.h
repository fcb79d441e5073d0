#pragma once
// One HTTP GET per call (SYNAPSEDOWNLOAD). The status decides: 100 to 299 is success,
// everything else (redirections included, which are never followed) is failure and writes
// nothing. While the request runs the windows repaint but take no user input; the window
// that blocks on it shows the busy pointer (the shell's BusyPointer). A server that does not
// answer is given up after the time-out of the setting "shop/timeout" (seconds, 15 unless
// set), counted over the whole fetch; an answer larger than kMaxFetchBytes is given up as
// soon as that shows.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace koruvan {

inline constexpr char kFetchTimeoutKey[] = "shop/timeout";
inline constexpr double kDefaultFetchTimeoutSeconds = 15.0;
// Nothing the shop sends is anywhere near this: a lettering GIF is a few kilobytes.
inline constexpr qint64 kMaxFetchBytes = 2 * 1024 * 1024;

// The time-out of one request in milliseconds, from the settings.
int fetchTimeoutMs();

struct FetchResult
{
    // What kind of failure ended the fetch, for a message that names it.
    enum class Failure {
        None,
        NoAnswer,  // no connection, a bad address, a broken transfer
        Status,    // the server answered with a status outside 100 to 299 (see status)
        TooLarge,  // more than kMaxFetchBytes
        TimedOut,  // no whole answer within the time-out
        Cancelled, // HttpFetch::cancel()
        FileWrite, // httpGetToFile could not write the file (see error)
    };

    int status = 0;  // HTTP status; 0 when no answer came (refused, time-out, bad URL)
    QByteArray body; // only on success
    QString error;   // what went wrong, for a message; empty on success
    Failure failure = Failure::None;

    bool ok() const { return status >= 100 && status <= 299; }
    bool cancelled() const { return failure == Failure::Cancelled; } // HttpFetch::cancel() ended it
};

// One GET that runs while the program goes on: finished() comes once, with the same result
// httpGet() would give; cancel() ends it at once with a result that says so. The time-out
// and size cap are those of httpGet(). No busy pointer: the caller shows what it waits for.
class HttpFetch : public QObject
{
    Q_OBJECT
public:
    explicit HttpFetch(QObject *parent = nullptr);
    ~HttpFetch() override;

    void start(const QString &url);
    void cancel();
    bool running() const { return reply_ != nullptr; }

signals:
    void finished(const koruvan::FetchResult &result);

private:
    void finish();

    QNetworkAccessManager *client_;
    QNetworkReply *reply_ = nullptr;
    QTimer *deadline_;
    QUrl target_;
    bool timedOut_ = false;
    bool tooLarge_ = false;
    bool cancelled_ = false;
};

// GET url; the body is kept only when the status is a success.
FetchResult httpGet(const QString &url);

// GET url and, on success, replace targetFile with the body atomically; a failure leaves
// an existing file as it was. error also tells when the file could not be written.
FetchResult httpGetToFile(const QString &url, const QString &targetFile);

// With SAVETOFILE the body goes to TARGETFILE and the result is TARGETFILE; otherwise the
// result is the body. Empty on any failure.
QByteArray SYNAPSEDOWNLOAD(const QString &URL, bool SAVETOFILE, const QString &TARGETFILE);

} // namespace koruvan
