// The local shop's catalogue, order book and pages, without HTTP.
#include "shop-server/src/order_book.h"
#include "shop-server/src/shop_pages.h"

#include "shop/cp932_text.h"
#include "shop/order_page.h"
#include "canvas/seal_layout.h"
#include "shop/seal_material.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace shop_server;

namespace {

// The replace runs after percent-encoding, when a literal plus is already %2B, so a space and a
// plus stay distinct: the pair a, "x y+" gives a=x+y%2B. Keys are copied as they are, so callers
// must pass keys that need no encoding.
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

// sizeIndex picks the blank to draw on. The diagonal uses i and i + 5 as its two indexes, so a
// store that swapped rows and columns would give a different picture. The blank must be at least
// 125 pixels wide and 120 high for these strokes.
koruvan::SealCanvas designOf(int sizeIndex)
{
    koruvan::SealCanvas canvas;
    koruvan::composeEmptySeal(canvas, sizeIndex);
    for (int i = 60; i < 120; ++i)
        canvas.planes.BMPARY1[i][i + 5] = true;
    canvas.planes.BMPARY1[1][1] = true; // a stroke off the face
    // The picture is made from the planes after the last stroke is set. The posted text comes from
    // the planes and the tests compare with BMP1, so a stroke added after this call would make the
    // two disagree.
    canvas.ARYTOIMG(canvas.BMP1);
    return canvas;
}

// Returns the fields unencoded so that a test can alter one before formBody joins them. The width
// is sent as the height too, so the canvas must be square.
QList<QPair<QByteArray, QByteArray>> orderFields(const koruvan::SealCanvas &canvas, const QByteArray &material,
                                                 bool crlf = false)
{
    QByteArray text = koruvan::BMPTOSTR(canvas.planes, canvas.width(), canvas.height());
    // HTML forms send line breaks as CRLF, while BMPTOSTR writes a bare LF. With this switch the
    // same design can be posted both ways.
    if (crlf)
        text.replace("\n", "\r\n");
    const QByteArray side = QByteArray::number(canvas.width());
    return {{"sozai", material}, {"machine", "android"}, {"width", side}, {"height", side}, {"txt", text}};
}

QByteArray orderBody(const koruvan::SealCanvas &canvas, const QByteArray &material, bool crlf = false)
{
    return formBody(orderFields(canvas, material, crlf));
}

// ASSERT_TRUE leaves only this function, so when the file cannot be opened the failure is recorded
// but the calling test runs on. The file is closed, and its bytes flushed, when the function
// returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(ShopCatalogue, BuiltInCatalogueHasTheFourMaterials)
{
    const Catalogue &catalogue = Catalogue::builtIn();
    ASSERT_EQ(catalogue.materials().size(), 4);
    ASSERT_NE(catalogue.material("kuro"), nullptr);
    EXPECT_EQ(catalogue.material("kuro")->name, QString::fromUtf8("黒水牛"));
    EXPECT_EQ(catalogue.material("titan")->price("12"), 9800);
    // A size that a material is not sold in gives no value at all, which a caller can tell from a
    // price of zero.
    EXPECT_EQ(catalogue.material("titan")->price("10.5"), std::nullopt);
    QString error;
    // A price that is not a number makes the whole text fail, and the error names the line,
    // counted from 1.
    EXPECT_FALSE(Catalogue::fromText("kuro\tname\t12=abc\tx\n", &error));
    EXPECT_TRUE(error.contains("line 1"));
}

TEST(ShopCatalogue, PriceListReadsBackIntoTheMaterialWindowsEntries)
{
    // The list goes through CP932 and back, so a character that encoding cannot hold would show up
    // as a changed entry. The size check below also guards the index into entries.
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
    EXPECT_TRUE(round.contains("<select name=\"size\"><option value=\"12\" selected>"));
    const QString square = sizeFragment(Catalogue::builtIn(), "ka21");
    EXPECT_TRUE(square.contains("value=\"kuro\""));
    EXPECT_FALSE(square.contains("value=\"titan\""));
    // This size is not in the catalogue and carries markup. The answer must offer no list, and
    // must repeat the size only in escaped form.
    const QString none = sizeFragment(Catalogue::builtIn(), "ka9<b>");
    EXPECT_FALSE(none.contains("select"));
    EXPECT_TRUE(none.contains("&lt;b&gt;"));
}

TEST(ShopPages, OutsideTextIsEscaped)
{
    // Each character must be escaped exactly once. Replacing the ampersand after the angle
    // brackets would turn &lt; into &amp;lt; and fail here.
    EXPECT_EQ(htmlEscape("<a href=\"x\">'&"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;");
    EXPECT_TRUE(localReadPage("file:////tmp/<script>").contains("file:////tmp/&lt;script&gt;"));
    EXPECT_TRUE(unknownMaterialPage("<i>").contains("&lt;i&gt;"));
    EXPECT_FALSE(unknownMaterialPage("<i>").contains("<i>"));
}

// The same design is posted twice, with LF and then with CRLF, and must come back as two orders
// with the same pixels. Identical posts are not merged, so the cart's total is 2 x 8800 = 17600.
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
    const QList<Order> orders = book.orders(Catalogue::builtIn());
    ASSERT_EQ(orders.size(), 2);
    // QImage compares the pixel format as well as the pixels, so the stored picture is brought to
    // the format of BMP1 first.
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
    // Overwriting one letter keeps the length, so the text can be refused only for the letter
    // itself and not for a wrong number of rows.
    foreign[500] = 'x';
    const struct
    {
        const char *what;
        QByteArray body;
    } cases[] = {
        {"unknown material", orderBody(canvas, "gold")},
        {"material not in this size", orderBody(designOf(0), "titan")},
        {"no material", formBody({{"width", "280"}, {"height", "280"}, {"txt", text}})},
        {"width differs from height",
         formBody({{"sozai", "kuro"}, {"width", "280"}, {"height", "250"}, {"txt", text}})},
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
    EXPECT_TRUE(book.orders(Catalogue::builtIn()).isEmpty());
    // Hidden entries are listed too, so a partly written file under a dotted name would also fail
    // the test. A folder that was never made reads as empty as well.
    EXPECT_TRUE(QDir(book.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(OrderBook, FieldsWithControlCharactersAreRefused)
{
    QTemporaryDir data;
    OrderBook book(data.path());
    const koruvan::SealCanvas canvas = designOf(11); // 15 mm square
    // The NUL is built with an explicit length because a plain string literal would end at it and
    // give an empty array. The last two are multi-byte UTF-8 sequences, so looking for single low
    // bytes would not find them.
    const QByteArray controls[] = {"\n",          "\r", QByteArray(1, '\0'), "\t", "\x7f", "\xc2\x85" /* NEL */,
                                   "\xe2\x80\xa8" /* line separator */};
    const QByteArray fields[] = {"machine", "sozai", "width", "size", "note"};
    // Builds a fresh form for every post, since each pass alters its copy. Size and note are added
    // so that every name in fields is present; otherwise nothing would be altered and the post
    // would be accepted.
    const auto fullForm = [&canvas] {
        return orderFields(canvas, "kuro") + QList<QPair<QByteArray, QByteArray>>{{"size", "ka15"}, {"note", "x"}};
    };
    for (const QByteArray &field : fields) {
        for (const QByteArray &control : controls) {
            auto form = fullForm();
            for (auto &[key, value] : form)
                if (key == field)
                    value += control + "price=-999999";
            const PlaceResult result = book.place(formBody(form), Catalogue::builtIn());
            EXPECT_FALSE(result.stored()) << field.constData() << " " << control.toHex().constData();
            // The reason matters as well as the refusal: an altered sozai or width could also be
            // turned down as an unknown material or a bad number, which would hide a gap in the
            // control character check.
            EXPECT_TRUE(result.error.contains("control character"))
                << field.constData() << " " << result.error.toStdString();
        }
    }
    EXPECT_TRUE(QDir(book.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // The same form without them is taken.
    EXPECT_TRUE(book.place(formBody(fullForm()), Catalogue::builtIn()).stored());
}

TEST(OrderBook, TheCartTakesNamesAndPricesFromTheCatalogue)
{
    QTemporaryDir data;
    const QString orders = data.path() + QStringLiteral("/orders/");
    // Records an earlier server wrote with a raw machine field: a line break in it added keys.
    writeFile(orders + "20240101-000000-000-0001/order.txt",
              "material=kuro\nmaterial_name=黒水牛\nsize=角15\nprice=8800\ntime=2024-01-01T00:00:00.000Z\n"
              "machine=x\nprice=-999999\nmaterial=titan\nmaterial_name=只\n");
    writeFile(orders + "20240101-000000-000-0002/order.txt",
              "material=titan\nmaterial_name=x\nsize=12\nprice=1\ntime=2024-01-01T00:00:00.000Z\nmachine=\n");
    writeFile(orders + "20240101-000000-000-0003/order.txt",
              "material=gold\nmaterial_name=金\nsize=12\nprice=1\ntime=2024-01-01T00:00:00.000Z\nmachine=\n");
    const QList<Order> cart = OrderBook(data.path()).orders(Catalogue::builtIn());
    ASSERT_EQ(cart.size(), 2); // gold is not sold, so its order cannot be priced
    // The record has a second material line further down, titan, so this holds only if the first
    // value of a repeated key wins.
    EXPECT_EQ(cart[0].material, "kuro");
    EXPECT_EQ(cart[0].materialName, QString::fromUtf8("黒水牛"));
    // The price is looked up by material and size, here kuro and 角15, so neither price line in the
    // record counts. The second order's stored 1 likewise becomes 9800, and the total is 8800 +
    // 9800 = 18600.
    EXPECT_EQ(cart[0].price, 8800);
    EXPECT_EQ(cart[1].materialName, QString::fromUtf8("チタン"));
    EXPECT_EQ(cart[1].price, 9800);
    EXPECT_TRUE(cartPage(cart).contains(QString::fromUtf8("<td id=\"total\">18600円</td>")));
}
