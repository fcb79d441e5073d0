/*
 * Starts the shop server as a separate process and checks it from outside: by its answers, its
 * log, its exit code, its files and its peak memory. Whole requests go through an HTTP client,
 * while raw sockets send what such a client would not, such as half a header, a body one byte
 * short or odd chunk framing. No event loop runs for those sockets, so bytes move only inside the
 * waitFor calls, and the helpers here loop on these. Each test starts its own server, so limits
 * and log lines do not carry over from one test to the next.
 */
#include "shop-server/src/connection_guard.h"
#include "shop-server/src/dual_protocol_server.h"
#include "support/shop_server_process.h"
#include "shop/web_access.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace koruvan {
namespace {

using testing::ShopServerProcess;

// Both values go into one arg call, which fills the places in a single pass. With chained calls,
// percent-encoded bytes in the query such as %94 could be taken for place markers. The query must
// already be encoded.
QString roundLettering(const QString &host, const QString &query)
{
    return QStringLiteral("http://%1/syotaiimage2.php?%2").arg(host, query);
}

// Headers and as many body bytes as Content-Length announces.
bool wholeAnswer(const QByteArray &answer)
{
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Header names are matched in lower case, since their case is free. A match after the blank
    // line belongs to the body, so the answer then counts as having no length and is whole once
    // its headers are in.
    const qsizetype length = answer.toLower().indexOf("content-length:");
    if (length < 0 || length > end)
        return true;
    const qsizetype lineEnd = answer.indexOf("\r\n", length);
    // 15 is the length of "content-length:", and end + 4 skips the blank line. For
    // "Content-Length: 5" the cut text is " 5", so five body bytes are enough.
    return answer.size() - (end + 4) >= answer.mid(length + 15, lineEnd - length - 15).trimmed().toLongLong();
}

// The status stays 0 when no HTTP answer came, for example after a failed handshake. The error
// text is there for the failure message.
struct TlsAnswer
{
    int status = 0;
    QByteArray body;
    QString error;
};

// GET over https, trusting only the server's own certificate.
TlsAnswer getOverTls(const QString &url, const QString &certificateFile)
{
    QNetworkAccessManager client;
    QNetworkRequest request{QUrl(url)};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // This replaces the system's list of authorities, so the handshake succeeds only if the
    // server's certificate checks out against its own file and covers the host name in the URL.
    tls.setCaCertificates(QSslCertificate::fromPath(certificateFile));
    request.setSslConfiguration(tls);
    // Without this limit a server that never answers would keep the event loop below running for
    // good. A timeout aborts the reply, which also emits finished.
    request.setTransferTimeout(20000);
    QNetworkReply *reply = client.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    TlsAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                     reply->errorString()};
    delete reply;
    return answer;
}

TEST(ShopServer, AnswersLetteringAsAGifOverHttpAndHttpsOnOnePort)
{
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    const QString query = QStringLiteral("sei=%E5%B1%B1%E7%94%B0&mei=%E8%8A%B1%E5%AD%90&muki=tate&syotai=t&size=300");
    const FetchResult plain = httpGet(roundLettering(server.host(), query));
    ASSERT_EQ(plain.status, 200) << plain.error.toStdString();
    EXPECT_TRUE(plain.body.startsWith("GIF8"));
    QImage picture = QImage::fromData(plain.body, "GIF").convertToFormat(QImage::Format_RGB32);
    // The picture is 40 pixels larger each way than the size asked for: 300 gives 340 here, and
    // 420 gives 460 on the square endpoint below.
    ASSERT_EQ(picture.size(), QSize(340, 340));
    int green = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            ASSERT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(0, 255, 0)) << x << "," << y;
            green += pixel == qRgb(0, 255, 0);
        }
    EXPECT_GT(green, 1000);

    // The same port speaks TLS, with a certificate for both names of this machine.
    const QString certificate = server.dataFolder() + QStringLiteral("/server.crt");
    // The host has the form address:port, so section 1 is the port. The https URLs need it on its
    // own, to pair it with each of the two names.
    const QString port = server.host().section(QLatin1Char(':'), 1);
    for (const char *name : {"127.0.0.1", "localhost"}) {
        const TlsAnswer secure = getOverTls(
            QStringLiteral("https://%1:%2/syotaiimage2.php?%3").arg(QLatin1String(name), port, query), certificate);
        EXPECT_EQ(secure.status, 200) << name << " " << secure.error.toStdString();
        // Comparing whole bodies also requires that the same query gives the same bytes each time
        // it is drawn.
        EXPECT_EQ(secure.body, plain.body) << name;
    }
    // The square endpoint draws the square seal's image.
    const FetchResult square = httpGet(
        QStringLiteral("http://%1/syotaiimagekaku2.php?sei=ABC&mei=&muki=migi&syotai=g&size=420").arg(server.host()));
    ASSERT_EQ(square.status, 200);
    EXPECT_EQ(QImage::fromData(square.body, "GIF").size(), QSize(460, 460));
}

TEST(ShopServer, UnknownOrMissingCodesFallBackToTheFirstItem)
{
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    const QByteArray first =
        httpGet(roundLettering(server.host(), QStringLiteral("sei=KO&muki=tate&syotai=t&size=240"))).body;
    // Two empty bodies would compare equal, so the reference must hold something before the
    // fallbacks are measured against it.
    ASSERT_FALSE(first.isEmpty());
    for (const char *query :
         {"sei=KO&muki=up&syotai=zz&size=240", "sei=KO&size=240", "sei=KO&muki=&syotai=&size=240"}) {
        const FetchResult answer = httpGet(roundLettering(server.host(), QString::fromLatin1(query)));
        EXPECT_EQ(answer.status, 200) << query;
        EXPECT_EQ(answer.body, first) << query;
    }
    // A typeface given by its item works as its code does.
    EXPECT_EQ(httpGet(roundLettering(server.host(), QStringLiteral("sei=KO&syotai=%E8%A1%8C%E6%9B%B8&size=240"))).body,
              httpGet(roundLettering(server.host(), QStringLiteral("sei=KO&syotai=g&size=240"))).body);
}

TEST(ShopServer, ASizeThatIsNotASealSizeIsRefusedWithOneLine)
{
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    // Each endpoint has its own sizes: 420 is drawn by the square one but refused by the round
    // one, and 200 the other way round. The last size does not fit in 32 bits, so it must not wrap
    // round into some valid number.
    const struct
    {
        const char *path;
        const char *query;
    } cases[] = {
        {"/syotaiimage2.php", "sei=A"},
        {"/syotaiimage2.php", "sei=A&size=abc"},
        {"/syotaiimage2.php", "sei=A&size=301"},
        {"/syotaiimage2.php", "sei=A&size=420"},
        {"/syotaiimage2.php", "sei=A&size=-200"},
        {"/syotaiimagekaku2.php", "sei=A&size=200"},
        {"/syotaiimagekaku2.php", "sei=A&size=99999999999"},
    };
    for (const auto &c : cases) {
        // Read the refusal's text with a raw socket: the fetch keeps no body of a failure.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.host().section(QLatin1Char(':'), 1).toUShort());
        ASSERT_TRUE(socket.waitForConnected(10000));
        socket.write(QByteArray("GET ") + c.path + '?' + c.query + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        // Stops when the answer is whole or when nothing arrives for ten seconds. The checks below
        // then report whatever came.
        while (!wholeAnswer(answer) && socket.waitForReadyRead(10000))
            answer += socket.readAll();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << c.path << "?" << c.query << "\n" << answer.constData();
        const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
        EXPECT_EQ(body.count('\n'), 1) << body.constData();
        EXPECT_TRUE(body.contains("size")) << body.constData();
    }
    EXPECT_EQ(httpGet(QStringLiteral("http://%1/nothing/here").arg(server.host())).status, 404);
}

quint16 portOf(const ShopServerProcess &server) { return server.host().section(QLatin1Char(':'), 1).toUShort(); }

// The most memory the process has had resident, in kB (VmHWM).
qint64 peakResidentKb(qint64 pid)
{
    // Reads Linux's /proc, so elsewhere the result is -1. The peak never falls while the process
    // lives, so the difference of two readings shows how far it rose in between. A line such as
    // "VmHWM: 51200 kB" gives 51200.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The state is checked first because waitForDisconnected returns false on a socket that is already
// closed.
bool closedByServer(QTcpSocket &socket)
{
    return socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(5000);
}

// Takes what is already buffered before waiting, since waitForReadyRead reports only new data.
// waitMs limits each wait and not the whole read, and a timeout returns the part that came.
QByteArray readAnswer(QTcpSocket &socket, int waitMs = 10000)
{
    QByteArray answer = socket.readAll();
    while (!wholeAnswer(answer) && socket.waitForReadyRead(waitMs))
        answer += socket.readAll();
    return answer;
}

TEST(ShopServer, BodiesOver4MbAreRefusedWithoutBeingRead)
{
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    const QByteArray megabyte(1024 * 1024, 'k');
    // The first case can be refused from its header alone. The second announces no length, so the
    // server has to count as chunks arrive: 100000 is hexadecimal for 1,048,576 bytes, and five
    // such chunks pass 4 MB. No closing chunk is sent.
    const struct
    {
        const char *what;
        QByteArray header;
        QByteArray piece;
        int pieces;
    } cases[] = {
        {"100 MB announced", "POST /upload/strtoimg2.php HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n",
         megabyte, 100},
        {"5 MB in chunks", "POST /upload/strtoimg2.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
         "100000\r\n" + megabyte + "\r\n", 5},
    };
    // What the stand-in holds before any body arrives (the sanitizer build holds more).
    const qint64 baselineKb = peakResidentKb(server.processId());
    for (const auto &c : cases) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, portOf(server));
        ASSERT_TRUE(socket.waitForConnected(10000));
        socket.write(c.header);
        // Like a client that sends its whole body before it looks for an answer.
        QByteArray answer;
        // The server may close before all pieces are sent, so the loop also ends when the
        // connection drops. Answers are collected on the way, as the refusal can come in the
        // middle of the body.
        for (int i = 0; i < c.pieces && socket.state() == QAbstractSocket::ConnectedState; ++i) {
            socket.write(c.piece);
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(10000)) {}
            answer += socket.readAll();
        }
        answer += readAnswer(socket);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 413 ")) << c.what << "\n" << answer.left(200).constData();
        EXPECT_TRUE(answer.contains("larger than 4 MB")) << c.what;
    }
    // A body read whole would add its 100 MB; refused unread, the peak barely moves.
    EXPECT_LT(peakResidentKb(server.processId()) - baselineKb, 40 * 1024);
#if !defined(__SANITIZE_ADDRESS__)
    // The fixed ceiling of 50 MB holds only for a plain build, because the address sanitizer adds
    // memory of its own.
    EXPECT_LT(peakResidentKb(server.processId()), 50 * 1024);
#endif
}

TEST(ShopServer, AnUnfinishedHeaderIsCutOffAndAClosingRequestEndsItsConnection)
{
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, portOf(server));
    ASSERT_TRUE(slow.waitForConnected(10000));
    // One request line without the blank line that ends a header. This connection is opened first,
    // so its time runs while the others below are tested.
    slow.write("GET / HTTP/1.1\r\n");
    slow.flush();
    QElapsedTimer sinceHeaderStarted;
    sinceHeaderStarted.start();

    // Two ways to ask for the end of a connection: HTTP/1.0 closes by default, while HTTP/1.1
    // stays open unless the header says close.
    for (const char *request :
         {"GET /missing HTTP/1.0\r\n\r\n", "GET /missing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"}) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, portOf(server));
        ASSERT_TRUE(socket.waitForConnected(10000));
        socket.write(request);
        EXPECT_TRUE(readAnswer(socket).startsWith("HTTP/1.1 404 ")) << request;
        EXPECT_TRUE(closedByServer(socket)) << request;
    }
    // Without either, the connection serves the next request.
    QTcpSocket kept;
    kept.connectToHost(QHostAddress::LocalHost, portOf(server));
    ASSERT_TRUE(kept.waitForConnected(10000));
    for (int request = 0; request < 2; ++request) {
        kept.write("GET /missing HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_TRUE(readAnswer(kept).startsWith("HTTP/1.1 404 ")) << request;
    }
    EXPECT_EQ(kept.state(), QAbstractSocket::ConnectedState);

    // The half-sent header is given up on and its connection closed within 15 s.
    QByteArray answer = slow.readAll();
    // Each wait gets only what is left of the 15 seconds: after 9000 ms it may last 6000 ms more.
    // Data that trickles in therefore cannot stretch the limit.
    while (slow.state() == QAbstractSocket::ConnectedState && sinceHeaderStarted.elapsed() < 15000 &&
           slow.waitForReadyRead(static_cast<int>(15000 - sinceHeaderStarted.elapsed())))
        answer += slow.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 408 ")) << answer.constData();
    EXPECT_TRUE(slow.state() == QAbstractSocket::UnconnectedState || slow.waitForDisconnected(1000));
}

// Ends with the blank line, so what the caller appends is the body. The length is only announced,
// and callers send fewer bytes than that to leave an upload unfinished.
QByteArray uploadHead(qint64 length)
{
    return "POST /upload/strtoimg2.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           QByteArray::number(length) + "\r\n\r\n";
}

// Returns null on failure instead of asserting, because gtest's ASSERT macros need a function that
// returns void. Callers assert on the pointer.
std::unique_ptr<QTcpSocket> connectedTo(const ShopServerProcess &server)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, portOf(server));
    return socket->waitForConnected(10000) ? std::move(socket) : nullptr;
}

// write only fills Qt's buffer, and the loop pushes it out. It gives up without a report if the
// connection ends or nothing moves for ten seconds, so callers judge by the answer.
void sendAll(QTcpSocket &socket, const QByteArray &bytes)
{
    socket.write(bytes);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(10000)) {}
}

TEST(ShopServer, ClientsThatHoldConnectionsOpenKeepNoOneOut)
{
    using shop_server::ConnectionGuard;
    using shop_server::DualProtocolServer;
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    // As many uploads as one client may hold, each announcing 4,000,000 bytes and sending one.
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < DualProtocolServer::kMostPerClient; ++i) {
        slow.push_back(connectedTo(server));
        ASSERT_TRUE(slow.back()) << i;
        sendAll(*slow.back(), uploadHead(4000000) + 's');
    }
    // Goes 300 ms past kStallMs, so that the held uploads have been quiet for that long when the
    // next client arrives. The sockets send nothing during the sleep.
    QThread::msleep(DualProtocolServer::kStallMs + 300);
    // A client that asks for the price list now is served, not turned away.
    const auto fast = connectedTo(server);
    ASSERT_TRUE(fast);
    sendAll(*fast, "GET /upload/inzai2.php HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(readAnswer(*fast).startsWith("HTTP/1.1 200 "));

    // A body that keeps coming, but too slowly, is closed once its grace is over, long before
    // its idle limit; so is every other slow one.
    QTcpSocket &trickling = *slow.back();
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    // Each pass sends one byte and waits up to half a second, so the connection is never idle for
    // long. The loop stops 3 seconds before kIdleTimeoutMs, so an answer seen here cannot come
    // from the idle limit.
    while (answer.isEmpty() && clock.elapsed() < ConnectionGuard::kIdleTimeoutMs - 3000) {
        trickling.write("s");
        trickling.waitForBytesWritten(1000);
        if (trickling.waitForReadyRead(500))
            answer += trickling.readAll();
    }
    answer += readAnswer(trickling);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 408 ")) << answer.constData();
    EXPECT_TRUE(answer.contains("too slowly")) << answer.constData();
    // This one has sent nothing since its first byte, in contrast to the trickling one, and must
    // get the same status.
    QTcpSocket &silent = *slow[slow.size() / 2];
    EXPECT_TRUE(readAnswer(silent, 5000).startsWith("HTTP/1.1 408 "));
    slow.clear();
    ASSERT_TRUE(server.stop());
    const QStringList log = server.output();
    // Only the start of the summary line is checked, since how many requests were closed depends
    // on timing.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString &line) {
        return line.startsWith("slow requests closed: ");
    })) << log.join('\n').toStdString();
}

TEST(ShopServer, UnfinishedUploadsAreNotHeldInMemory)
{
    using shop_server::ConnectionGuard;
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    const qint64 baselineKb = peakResidentKb(server.processId());
    constexpr qint64 kFourMb = 4 * 1024 * 1024;
    // Orders that stop one byte short, each the first request of its connection.
    std::vector<std::unique_ptr<QTcpSocket>> unfinished;
    // Each upload announces 4,194,304 bytes, which is exactly 4 MB and so not over the limit, and
    // sends 4,194,303. The server has to keep waiting for the last byte.
    for (int i = 0; i < 48; ++i) {
        unfinished.push_back(connectedTo(server));
        ASSERT_TRUE(unfinished.back());
        sendAll(*unfinished.back(), uploadHead(kFourMb) + QByteArray(kFourMb - 1, 'k'));
    }
    // Gives the server time to take in the last bytes before its peak is read. The bound below
    // comes to about 1 MB for each of the 48 uploads.
    QThread::msleep(500);
#if !defined(__SANITIZE_ADDRESS__)
    // Held as they came, they would cost 8 MB each: 384 MB.
    EXPECT_LT(peakResidentKb(server.processId()) - baselineKb, 48 * 1024);
#endif
    // Drops these connections so that they do not count towards the limits tested next.
    unfinished.clear();

    // A body the HTTP server reads itself (after another request on the same connection) is
    // held whole: only a few of them at a time, the rest are told the shop is busy.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    int busy = 0;
    for (int i = 0; i < ConnectionGuard::kMostBodiesInMemory + 6; ++i) {
        held.push_back(connectedTo(server));
        ASSERT_TRUE(held.back());
        // The price list request comes first so that the upload is the second request on its
        // connection, the case in which the body is held in memory.
        sendAll(*held.back(), "GET /upload/inzai2.php HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_TRUE(readAnswer(*held.back()).startsWith("HTTP/1.1 200 ")) << i;
        sendAll(*held.back(), uploadHead(kFourMb) + QByteArray(1024 * 1024, 'k'));
        // A refusal comes at once, while an accepted upload stays silent because its body is
        // unfinished. 300 ms without an answer therefore counts as accepted. The sockets stay in
        // held so that their places remain taken.
        if (held.back()->waitForReadyRead(300)) {
            EXPECT_TRUE(readAnswer(*held.back()).startsWith("HTTP/1.1 503 ")) << i;
            ++busy;
        }
    }
    // The loop opens six more than kMostBodiesInMemory, so exactly six must be refused. Fewer
    // would mean the limit is not kept, more that places are taken by something else.
    EXPECT_EQ(busy, 6);
}

TEST(ShopServer, ChunkFramingTheHttpServerWouldReadOtherwiseIsRefused)
{
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    const QByteArray chunkedHead = "POST /upload/inzai2.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    const QByteArray hidden = "GET /hidden HTTP/1.1\r\nHost: x\r\n\r\n";
    // Each body has one line ended by a bare LF instead of CRLF: the last chunk's size, an earlier
    // chunk's size, and a trailer. Two readers that treat this differently would disagree on where
    // the body ends, and one could take the bytes after it for a new request.
    for (const QByteArray &body :
         {QByteArray("0\n\r\n"), QByteArray("1\nx\r\n0\r\n\r\n"), QByteArray("0\r\nX: 1\n\r\n")}) {
        const auto client = connectedTo(server);
        ASSERT_TRUE(client);
        sendAll(*client, chunkedHead + body + hidden);
        const QByteArray answer = readAnswer(*client);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400 ")) << body.constData() << answer.constData();
        EXPECT_TRUE(closedByServer(*client));
        // A 404 would mean that the request for /hidden, sent right behind the body, was answered
        // as a request of its own. The log check after the loop covers the case where it was
        // handled but its answer never arrived.
        EXPECT_FALSE(client->readAll().contains("HTTP/1.1 404")) << body.constData();
    }
    ASSERT_TRUE(server.stop());
    EXPECT_FALSE(server.output().join('\n').contains("/hidden"));
}

TEST(ShopServer, LogsOneLinePerRequestAndEndsCleanlyOnSigterm)
{
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    httpGet(roundLettering(server.host(), QStringLiteral("sei=A&size=200")));
    httpGet(roundLettering(server.host(), QStringLiteral("sei=A&size=1")));
    httpGet(QStringLiteral("http://%1/missing").arg(server.host()));
    EXPECT_TRUE(server.stop());
    const QStringList lines = server.output();
    // Five lines are one at the start, one for each of the three requests and one at the end. Each
    // fetch waits for its answer before the next begins, so the lines come in request order.
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("GET /syotaiimage2.php?sei=A&size=200 200 ")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("GET /syotaiimage2.php?sei=A&size=1 400 ")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("GET /missing 404 ")));
    EXPECT_EQ(lines[4], QStringLiteral("shop-server stopped"));
}

TEST(ShopServer, MakesItsCertificateOnceAndKeepsItsKeyPrivate)
{
    // The folder outlives both servers, so the second start finds the files of the first. Each
    // server is destroyed at the end of its pass, before the next one starts.
    QTemporaryDir data;
    QByteArray firstCertificate;
    for (int start = 0; start < 2; ++start) {
        ShopServerProcess server({QStringLiteral("--data"), data.path()});
        ASSERT_TRUE(server.running());
        QFile certificate(data.path() + QStringLiteral("/server.crt"));
        ASSERT_TRUE(certificate.open(QIODevice::ReadOnly));
        const QByteArray pem = certificate.readAll();
        if (start == 0)
            firstCertificate = pem;
        EXPECT_EQ(pem, firstCertificate);
        // Masks out the owner's bits and requires that no read or write right is left for the
        // group or for others.
        EXPECT_EQ(QFile(data.path() + QStringLiteral("/server.key")).permissions() &
                      (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
    }
}

TEST(ShopServer, RefusesBadOptions)
{
    // The cases are an address that cannot be listened on, a typeface code that does not exist,
    // and a known code whose font file is missing. An unknown typeface in a request falls back to
    // the first item, but as an option it stops the start.
    for (const QStringList &arguments : {QStringList{QStringLiteral("--listen"), QStringLiteral("nowhere")},
                                         QStringList{QStringLiteral("--font"), QStringLiteral("zz=/nonexistent.ttf")},
                                         QStringList{QStringLiteral("--font"), QStringLiteral("t=/nonexistent.ttf")}}) {
        QProcess process;
        process.start(QStringLiteral(KORUVAN_SHOP_SERVER), arguments);
        // A server that accepted the options would keep running, so the wait would time out and
        // fail the test here.
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(process.readAllStandardError().startsWith("shop-server: "));
    }
}

} // namespace
} // namespace koruvan
