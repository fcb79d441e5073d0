// The material, order and cart endpoints of the shop server process, over http and https.
#include "support/shop_server_process.h"

#include "shop/cp932_text.h"
#include "shop/order_page.h"
#include "canvas/seal_layout.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

using koruvan::testing::ShopServerProcess;

namespace {

// What call() brings back. The status stays 0 when no HTTP answer came, so a check for a real
// status fails then.
struct Answer
{
    int status = 0;
    QByteArray body;
    QByteArray type;
};

// Sends one request and waits for its answer: a GET when post is null, otherwise a POST of those
// bytes, even if they are empty. Each call has its own client, so neither cookies nor connections
// pass from one call to the next.
Answer call(const QString &url, const QByteArray *post = nullptr)
{
    QNetworkAccessManager client;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = post ? client.post(request, *post) : client.get(request);
    // Set before the event loop runs, and so before the TLS handshake can report an error.
    reply->ignoreSslErrors(); // the server's own certificate
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait if the server never answers. The loop is the timer's context object, so a
    // timer still pending when this function returns calls nothing.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                  reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
    delete reply;
    return answer;
}

// A form body ordering an empty seal of the given size. The material goes in as it stands, so
// callers percent-encode it themselves.
QByteArray orderOf(int sizeIndex, const QByteArray &material)
{
    koruvan::SealCanvas canvas;
    koruvan::composeEmptySeal(canvas, sizeIndex);
    // Read after composing, so that the side sent belongs to the same canvas as the text. One
    // number serves as both width and height.
    const QByteArray side = QByteArray::number(canvas.width());
    return "sozai=" + material + "&machine=android&width=" + side + "&height=" + side +
           "&txt=" + koruvan::BMPTOSTR(canvas.planes, canvas.width(), canvas.height()).replace("\n", "%0D%0A");
}

// Every entry under folder (hidden ones too) with its size, for comparing a store before and after.
QStringList listing(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << QDir(folder).relativeFilePath(it.filePath()) + QLatin1Char(' ') +
                       QString::number(it.fileInfo().size());
    }
    // QDirIterator promises no order, and two listings are compared as whole lists.
    entries.sort();
    return entries;
}

// The permission bits without the file type, or -1 when stat fails, which equals no mode a test
// expects.
int modeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

} // namespace

TEST(ShopEndpoints, PriceListFragmentAndMaterialPages)
{
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    const QString http = "http://" + server.host(), https = "https://" + server.host();

    const Answer list = call(http + "/upload/inzai2.php");
    ASSERT_EQ(list.status, 200);
    // The list and the fragments are CP932 and must be decoded before comparing; the material
    // pages below are read as UTF-8.
    EXPECT_TRUE(koruvan::fromCp932(list.body).startsWith(QString::fromUtf8("黒水牛 10.5mm 3800円:kuro:10.5,")));

    const Answer fragment = call(http + "/upload/inzai2.php?size=ka18");
    ASSERT_EQ(fragment.status, 200);
    const QString html = koruvan::fromCp932(fragment.body);
    EXPECT_TRUE(html.contains(QString::fromUtf8("<option value=\"titan\">チタン 21000円</option>")));
    EXPECT_TRUE(html.contains("<select name=\"size\"><option value=\"ka18\" selected>"));
    EXPECT_EQ(koruvan::fragmentFault(html), QString()) << html.toStdString();
    // An unknown size must not yield a selection form.
    EXPECT_FALSE(koruvan::fromCp932(call(http + "/upload/inzai2.php?size=99").body).contains("select"));

    for (const QString &base : {http, https}) {
        const Answer page = call(base + "/upload/inzai2.php?sozai=tsuge");
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(QString::fromUtf8(page.body).contains(QString::fromUtf8("薩摩本柘")));
    }
    // The name decodes to "<script>", and the 404 page must not carry it back as markup.
    const Answer unknown = call(https + "/upload/inzai2.php?sozai=%3Cscript%3E");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_FALSE(unknown.body.contains("<script>"));

    const Answer relay = call(http + "/upload/localread.php?url=file%3A%2F%2F%2F%2Ftmp%2Fa%26b%3C%2Fkoruvan.html");
    EXPECT_EQ(relay.status, 200);
    EXPECT_TRUE(relay.body.contains("file:////tmp/a&amp;b&lt;/koruvan.html"));
}

TEST(ShopEndpoints, OrdersAreConfirmedRefusedOrTooLarge)
{
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    const QString post = "https://" + server.host() + "/upload/strtoimg2.php";

    const QByteArray good = orderOf(4, "saika"); // 15 mm round
    const Answer confirmed = call(post, &good);
    ASSERT_EQ(confirmed.status, 200) << confirmed.body.constData();
    EXPECT_TRUE(QString::fromUtf8(confirmed.body).contains(QString::fromUtf8("4400円")));
    EXPECT_TRUE(confirmed.body.contains("data:image/png;base64,"));
    EXPECT_TRUE(confirmed.body.contains("/acart/setcook.cgi"));

    const QByteArray wrongMaterial = orderOf(4, "gold%3Cb%3E");
    const Answer refused = call(post, &wrongMaterial);
    EXPECT_EQ(refused.status, 400);
    EXPECT_TRUE(refused.body.contains("gold&lt;b&gt;"));

    // The text field alone is 5 MiB, which is over what the server accepts as a body.
    const QByteArray huge = "sozai=kuro&txt=" + QByteArray(5 * 1024 * 1024, 'k');
    EXPECT_EQ(call(post, &huge).status, 413);

    // The form comes by POST only; a GET places nothing.
    const Answer fetched = call(post);
    EXPECT_EQ(fetched.status, 400);
    EXPECT_TRUE(fetched.body.contains("sent with POST")) << fetched.body.constData();

    // A field that would add a line to the stored record.
    const QByteArray forged = orderOf(2, "kuro").replace("machine=android", "machine=x%0Aprice%3D-999999");
    // The value decodes to "x", a line feed and "price=-999999", so the order must be refused as a
    // whole.
    EXPECT_EQ(call(post, &forged).status, 400);

    const QByteArray overHttp = orderOf(2, "kuro");
    EXPECT_EQ(call("http://" + server.host() + "/upload/strtoimg2.php", &overHttp).status, 200);

    const Answer cart = call("https://" + server.host() + "/acart/setcook.cgi");
    ASSERT_EQ(cart.status, 200);
    // The two confirmed orders only: 4400 for the first and 4800 for the one over http make 9200.
    // The refused ones must leave nothing in the cart.
    EXPECT_EQ(cart.body.count("class=\"order\""), 2);
    EXPECT_TRUE(QString::fromUtf8(cart.body).contains(QString::fromUtf8("<td id=\"total\">9200円</td>")));
}

// Uses a bare socket, since QNetworkAccessManager would decide for itself how the bytes are cut
// and when the body follows.
TEST(ShopEndpoints, AnOrderSentInPiecesIsPlacedLikeAWholeOne)
{
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    const QByteArray body = orderOf(4, "saika");
    const QByteArray head = "POST /upload/strtoimg2.php?from=pieces HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\n\r\n";
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.host().section(':', 1).toUShort());
    ASSERT_TRUE(client.waitForConnected(10000));
    // The second request is sent on the same connection to show that it gets no answer.
    const QByteArray request = head + body + "GET /acart/setcook.cgi HTTP/1.1\r\n\r\n";
    // Pieces that split the header, the boundary and the body anywhere.
    QByteArray answer;
    for (qsizetype at = 0; at < request.size(); at += 7919) {
        client.write(request.mid(at, 7919));
        client.waitForBytesWritten(10000);
        // The header is far shorter than one piece, so only the first piece gets the long wait, in
        // which the interim answer can arrive. The body follows whether it came or not.
        if (client.waitForReadyRead(at < head.size() ? 200 : 5))
            answer += client.readAll();
    }
    // Ends when the server closes the connection, or after 10 seconds of silence; the state check
    // below tells the two apart.
    while (client.waitForReadyRead(10000))
        answer += client.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 ")) << answer.left(200).constData();
    EXPECT_TRUE(QString::fromUtf8(answer).contains(QString::fromUtf8("4400円")));
    // The connection ends with the order's answer; the request after it is not answered.
    EXPECT_EQ(answer.count("HTTP/1.1 200 "), 1);
    EXPECT_EQ(client.state(), QAbstractSocket::UnconnectedState);
    const Answer cart = call("http://" + server.host() + "/acart/setcook.cgi");
    EXPECT_EQ(cart.body.count("class=\"order\""), 1);
}

TEST(ShopEndpoints, AFullDiskIsA500AndTheStoreStaysAsItWas)
{
    // Declared before both servers, so the folder is removed only after they are gone.
    QTemporaryDir data;
    const QStringList atData{QStringLiteral("--data"), data.path()};
    const QString orders = data.path() + QStringLiteral("/orders");
    const QByteArray good = orderOf(4, "saika"); // 15 mm round, 4400円
    {
        ShopServerProcess server(atData);
        ASSERT_TRUE(server.running());
        ASSERT_EQ(call("http://" + server.host() + "/upload/strtoimg2.php", &good).status, 200);
    }
    // Taken after the first server has ended with its block, so nothing is still writing to the
    // store.
    const QStringList before = listing(orders);
    ASSERT_EQ(before.size(), 4); // the order's folder and its three files

    // No file may grow past 200 bytes: every picture of the new order fails to be written.
    ShopServerProcess server(atData, 200);
    ASSERT_TRUE(server.running());
    const Answer refused = call("http://" + server.host() + "/upload/strtoimg2.php", &good);
    EXPECT_EQ(refused.status, 500);
    EXPECT_FALSE(QString::fromUtf8(refused.body).contains(QString::fromUtf8("ご注文を承りました")));
    // Names, sizes and hidden entries all count, so a half-written order left behind would show up
    // here.
    EXPECT_EQ(listing(orders), before);
    // The earlier order is read back by a new process, so this also shows that the cart comes from
    // the store on disk.
    const Answer cart = call("http://" + server.host() + "/acart/setcook.cgi");
    EXPECT_EQ(cart.body.count("class=\"order\""), 1);
    EXPECT_TRUE(QString::fromUtf8(cart.body).contains(QString::fromUtf8("<td id=\"total\">4400円</td>")));
}

TEST(ShopEndpoints, TheOrderStoreIsTheOwnersAloneAndUnfinishedOrdersGoAtStart)
{
    QTemporaryDir data;
    const QStringList atData{QStringLiteral("--data"), data.path()};
    const QString orders = data.path() + QStringLiteral("/orders");
    const QByteArray good = orderOf(2, "kuro");
    {
        ShopServerProcess server(atData);
        ASSERT_TRUE(server.running());
        ASSERT_EQ(call("http://" + server.host() + "/upload/strtoimg2.php", &good).status, 200);
    }
    EXPECT_EQ(modeOf(orders), 0700);
    // Hidden folders are left out here, so the list holds just the finished order, to be compared
    // again at the end.
    const QStringList stored = QDir(orders).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(stored.size(), 1);
    const QString order = orders + QLatin1Char('/') + stored[0];
    EXPECT_EQ(modeOf(order), 0700);
    for (const char *file : {"design.png", "impression.png", "order.txt"})
        EXPECT_EQ(modeOf(order + QLatin1Char('/') + QLatin1String(file)), 0600) << file;

    // What a server killed while writing an order leaves behind.
    const QString unfinished = orders + QStringLiteral("/.incoming-x");
    // Made while no server is running, so that the next one finds it at its start.
    ASSERT_TRUE(QDir().mkpath(unfinished));
    QFile half(unfinished + QStringLiteral("/design.png"));
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write("\x89PNG");
    half.close();

    ShopServerProcess server(atData);
    ASSERT_TRUE(server.running());
    // Checked without any request, so the clearing must be done by the time the server counts as
    // running.
    EXPECT_FALSE(QFileInfo::exists(unfinished));
    // This time hidden entries are included: the finished order must survive the clearing, and
    // nothing else may remain beside it.
    EXPECT_EQ(QDir(orders).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), stored);
}
