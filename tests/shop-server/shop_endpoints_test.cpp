// The material, order and cart endpoints of the shop server process, over http and https.
#include "shop_server_process.h"

#include "cp932_text.h"
#include "order_page.h"
#include "seal_layout.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <gtest/gtest.h>

using koruvan::testing::ShopServerProcess;

namespace {

struct Answer
{
    int status = 0;
    QByteArray body;
    QByteArray type;
};

Answer call(const QString &url, const QByteArray *post = nullptr)
{
    QNetworkAccessManager client;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = post ? client.post(request, *post) : client.get(request);
    reply->ignoreSslErrors(); // the server's own certificate
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                  reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
    delete reply;
    return answer;
}

QByteArray orderOf(int sizeIndex, const QByteArray &material)
{
    koruvan::SealCanvas canvas;
    koruvan::composeEmptySeal(canvas, sizeIndex);
    const QByteArray side = QByteArray::number(canvas.width());
    return "sozai=" + material + "&machine=android&width=" + side + "&height=" + side + "&txt=" +
           koruvan::BMPTOSTR(canvas.planes, canvas.width(), canvas.height()).replace("\n", "%0D%0A");
}

} // namespace

TEST(ShopEndpoints, PriceListFragmentAndMaterialPages)
{
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    const QString http = "http://" + server.host(), https = "https://" + server.host();

    const Answer list = call(http + "/upload/inzai2.php");
    ASSERT_EQ(list.status, 200);
    EXPECT_TRUE(koruvan::fromCp932(list.body).startsWith(QString::fromUtf8("黒水牛 10.5mm 3800円:kuro:10.5,")));

    const Answer fragment = call(http + "/upload/inzai2.php?size=ka18");
    ASSERT_EQ(fragment.status, 200);
    const QString html = koruvan::fromCp932(fragment.body);
    EXPECT_TRUE(html.contains(QString::fromUtf8("<option value=\"titan\">チタン 21000円</option>")));
    EXPECT_TRUE(html.contains("name=\"size\" value=\"ka18\""));
    EXPECT_FALSE(koruvan::fromCp932(call(http + "/upload/inzai2.php?size=99").body).contains("select"));

    for (const QString &base : {http, https}) {
        const Answer page = call(base + "/upload/inzai2.php?sozai=tsuge");
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(QString::fromUtf8(page.body).contains(QString::fromUtf8("薩摩本柘")));
    }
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

    const QByteArray huge = "sozai=kuro&txt=" + QByteArray(5 * 1024 * 1024, 'k');
    EXPECT_EQ(call(post, &huge).status, 413);

    const QByteArray overHttp = orderOf(2, "kuro");
    EXPECT_EQ(call("http://" + server.host() + "/upload/strtoimg2.php", &overHttp).status, 200);

    const Answer cart = call("https://" + server.host() + "/acart/setcook.cgi");
    ASSERT_EQ(cart.status, 200);
    EXPECT_EQ(cart.body.count("class=\"order\""), 2);
    EXPECT_TRUE(QString::fromUtf8(cart.body).contains(QString::fromUtf8("<td id=\"total\">9200円</td>")));
}
