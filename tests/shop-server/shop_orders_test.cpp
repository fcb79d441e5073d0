// The local shop's catalogue, order book and pages, without HTTP.
#include "order_book.h"
#include "shop_pages.h"

#include "cp932_text.h"
#include "order_page.h"
#include "seal_layout.h"
#include "seal_material.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace shop_server;

namespace {

QByteArray formBody(const QList<QPair<QByteArray, QByteArray>> &fields)
{
    QByteArray body;
    for (const auto &[key, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += key + '=' + value.toPercentEncoding().replace("%20", "+");
    }
    return body;
}

koruvan::SealCanvas designOf(int sizeIndex)
{
    koruvan::SealCanvas canvas;
    koruvan::composeEmptySeal(canvas, sizeIndex);
    for (int i = 60; i < 120; ++i)
        canvas.planes.BMPARY1[i][i + 5] = true;
    canvas.planes.BMPARY1[1][1] = true; // a stroke off the face
    canvas.ARYTOIMG(canvas.BMP1);
    return canvas;
}

QByteArray orderBody(const koruvan::SealCanvas &canvas, const QByteArray &material, bool crlf = false)
{
    QByteArray text = koruvan::BMPTOSTR(canvas.planes, canvas.width(), canvas.height());
    if (crlf)
        text.replace("\n", "\r\n");
    const QByteArray side = QByteArray::number(canvas.width());
    return formBody({{"sozai", material}, {"machine", "android"}, {"width", side}, {"height", side}, {"txt", text}});
}

} // namespace

TEST(ShopCatalogue, BuiltInCatalogueHasTheFourMaterials)
{
    const Catalogue &catalogue = Catalogue::builtIn();
    ASSERT_EQ(catalogue.materials().size(), 4);
    ASSERT_NE(catalogue.material("kuro"), nullptr);
    EXPECT_EQ(catalogue.material("kuro")->name, QString::fromUtf8("黒水牛"));
    EXPECT_EQ(catalogue.material("titan")->price("12"), 9800);
    EXPECT_EQ(catalogue.material("titan")->price("10.5"), std::nullopt);
    QString error;
    EXPECT_FALSE(Catalogue::fromText("kuro\tname\t12=abc\tx\n", &error));
    EXPECT_TRUE(error.contains("line 1"));
}

TEST(ShopCatalogue, PriceListReadsBackIntoTheMaterialWindowsEntries)
{
    const QByteArray sent = koruvan::toCp932(priceListText(Catalogue::builtIn()));
    const auto entries = koruvan::parsePriceList(koruvan::fromCp932(sent));
    ASSERT_GT(entries.size(), 30u);
    EXPECT_EQ(entries[1], (koruvan::MaterialEntry{QString::fromUtf8("黒水牛 12mm 4800円"), "kuro", "12"}));
}

TEST(ShopCatalogue, SizeFragmentOffersTheMaterialsOfThatSize)
{
    const QString round = sizeFragment(Catalogue::builtIn(), "12");
    EXPECT_TRUE(round.contains("<select name=\"sozai\">"));
    EXPECT_TRUE(round.contains(QString::fromUtf8("<option value=\"titan\">チタン 9800円</option>")));
    EXPECT_TRUE(round.contains("<input type=\"hidden\" name=\"size\" value=\"12\">"));
    const QString square = sizeFragment(Catalogue::builtIn(), "ka21");
    EXPECT_TRUE(square.contains("value=\"kuro\""));
    EXPECT_FALSE(square.contains("value=\"titan\""));
    const QString none = sizeFragment(Catalogue::builtIn(), "ka9<b>");
    EXPECT_FALSE(none.contains("select"));
    EXPECT_TRUE(none.contains("&lt;b&gt;"));
}

TEST(ShopPages, OutsideTextIsEscaped)
{
    EXPECT_EQ(htmlEscape("<a href=\"x\">'&"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;");
    EXPECT_TRUE(localReadPage("file:////tmp/<script>").contains("file:////tmp/&lt;script&gt;"));
    EXPECT_TRUE(unknownMaterialPage("<i>").contains("&lt;i&gt;"));
    EXPECT_FALSE(unknownMaterialPage("<i>").contains("<i>"));
}

TEST(OrderBook, StoresTheDesignPixelForPixelAndListsItInTheCart)
{
    QTemporaryDir data;
    OrderBook book(data.path());
    const koruvan::SealCanvas canvas = designOf(11); // 15 mm square
    for (bool crlf : {false, true}) {
        const PlaceResult result = book.place(orderBody(canvas, "kuro", crlf), Catalogue::builtIn());
        ASSERT_TRUE(result.stored()) << result.error.toStdString();
        EXPECT_EQ(result.order->size, QString::fromUtf8("角15"));
        EXPECT_EQ(result.order->price, 8800);
    }
    const QList<Order> orders = book.orders();
    ASSERT_EQ(orders.size(), 2);
    EXPECT_EQ(orders[0].design.convertToFormat(QImage::Format_RGB32), canvas.BMP1);
    EXPECT_EQ(orders[1].design.convertToFormat(QImage::Format_RGB32), canvas.BMP1);
    EXPECT_EQ(orders[0].materialName, QString::fromUtf8("黒水牛"));

    const QString cart = cartPage(orders);
    EXPECT_EQ(cart.count("class=\"order\""), 2);
    EXPECT_TRUE(cart.contains(QString::fromUtf8("<td id=\"total\">17600円</td>")));
    EXPECT_TRUE(confirmationPage(orders[0]).contains(QString::fromUtf8("8800円")));
}

TEST(OrderBook, BadPostsAreRefusedAndNothingIsStored)
{
    QTemporaryDir data;
    OrderBook book(data.path());
    const koruvan::SealCanvas canvas = designOf(2); // 12 mm round
    const QByteArray text = koruvan::BMPTOSTR(canvas.planes, 280, 280);
    QByteArray foreign = text;
    foreign[500] = 'x';
    const struct {
        const char *what;
        QByteArray body;
    } cases[] = {
        {"unknown material", orderBody(canvas, "gold")},
        {"material not in this size", orderBody(designOf(0), "titan")},
        {"no material", formBody({{"width", "280"}, {"height", "280"}, {"txt", text}})},
        {"width differs from height", formBody({{"sozai", "kuro"}, {"width", "280"}, {"height", "250"}, {"txt", text}})},
        {"not a design size", formBody({{"sozai", "kuro"}, {"width", "300"}, {"height", "300"}, {"txt", text}})},
        {"not a number", formBody({{"sozai", "kuro"}, {"width", "abc"}, {"height", "280"}, {"txt", text}})},
        {"foreign letter", formBody({{"sozai", "kuro"}, {"width", "280"}, {"height", "280"}, {"txt", foreign}})},
        {"rows missing", formBody({{"sozai", "kuro"}, {"width", "280"}, {"height", "280"}, {"txt", text.left(5000)}})},
        {"no text", formBody({{"sozai", "kuro"}, {"width", "280"}, {"height", "280"}})},
        {"size of another blank",
         formBody({{"sozai", "kuro"}, {"size", "ka12"}, {"width", "280"}, {"height", "280"}, {"txt", text}})},
    };
    for (const auto &c : cases) {
        const PlaceResult result = book.place(c.body, Catalogue::builtIn());
        EXPECT_FALSE(result.stored()) << c.what;
        EXPECT_FALSE(result.error.isEmpty()) << c.what;
    }
    EXPECT_TRUE(book.orders().isEmpty());
    EXPECT_TRUE(QDir(book.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}
