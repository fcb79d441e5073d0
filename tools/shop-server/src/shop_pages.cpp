/*
 * Turns catalogue entries and orders into the texts the shop answers with: full HTML pages, an
 * HTML fragment for the order form and a plain price list. The functions keep no state; they read
 * what they are given and return a string. Full pages are wrapped by page(), which escapes the
 * title but takes the body as finished markup, so each builder escapes its own values before they
 * go in. Helpers shared by the builders format prices, sizes and the impression image.
 */
#include "shop-server/src/shop_pages.h"

#include "shop/order_paths.h"

#include <QBuffer>
#include <QImage>

namespace shop_server {

namespace {

// The body is inserted as it is, so callers must have escaped any text in it. The parts are joined
// with + and not arg(), which leaves a "%1" inside the body untouched.
QString page(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\">\n<title>") +
           htmlEscape(title) +
           QStringLiteral("</title>\n<style>body{font-family:sans-serif;margin:2em}"
                          "table{border-collapse:collapse}td,th{border:1px solid #999;padding:4px 10px}"
                          "img.impression{width:200px;height:200px;border:1px solid #ccc}</style>\n"
                          "</head>\n<body>\n<h1>") +
           htmlEscape(title) + QStringLiteral("</h1>\n") + body + QStringLiteral("</body>\n</html>\n");
}

// Digits are not grouped: 12000 gives "12000円".
QString yen(int price) { return QStringLiteral("%1円").arg(price); }

QString sizeText(const QString &sizeCode) { return sizeCode + QStringLiteral("mm"); }

// A PNG that is already encoded is used as given; without one the image is encoded here. The data
// URI puts the picture inside the page, so the browser makes no second request for it.
QString impressionImage(const QImage &impression, QByteArray png = {})
{
    if (png.isEmpty()) {
        // The buffer writes into the by-value parameter, so the caller's array stays as it was.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        impression.save(&buffer, "PNG");
    }
    return QStringLiteral("<img class=\"impression\" alt=\"印影\" src=\"data:image/png;base64,") +
           QString::fromLatin1(png.toBase64()) + QStringLiteral("\">");
}

QString cartLink()
{
    return QStringLiteral("<p><a href=\"%1\">ショッピングカートを見る</a></p>\n")
        .arg(QLatin1String(koruvan::shop_paths::kCart));
}

} // namespace

QString htmlEscape(const QString &text)
{
    // toHtmlEscaped() leaves the single quote alone. It is replaced afterwards, since the other
    // order would turn the "&" of "&#39;" into "&amp;".
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString priceListText(const Catalogue &catalogue)
{
    QString text;
    // Size 12 of "kuro" at 8000 yen becomes "黒水牛 12mm 8000円:kuro:12,". The last record ends in a
    // comma too, and an empty catalogue gives an empty text.
    for (const Material &material : catalogue.materials())
        for (const auto &[size, price] : material.prices)
            text += material.name + QLatin1Char(' ') + sizeText(size) + QLatin1Char(' ') + yen(price) +
                    QLatin1Char(':') + material.code + QLatin1Char(':') + size + QLatin1Char(',');
    return text;
}

QString sizeFragment(const Catalogue &catalogue, const QString &formSizeCode)
{
    // Lookup and display use the catalogue's spelling ("角12"), while the size option below returns
    // the form's own code ("ka12").
    const QString size = catalogueSizeCode(formSizeCode);
    QString options;
    // Materials not sold in this size are left out of the choice.
    for (const Material &material : catalogue.materials())
        if (const std::optional<int> price = material.price(size))
            options += QStringLiteral("<option value=\"%1\">%2 %3</option>\n")
                           .arg(htmlEscape(material.code), htmlEscape(material.name), yen(*price));
    // No match means no select elements at all, only a message naming the size.
    if (options.isEmpty())
        return QStringLiteral("<p>%1 の印材はありません。</p>").arg(htmlEscape(sizeText(size)));
    // The size goes back with the order as a choice of one, selected: the order page takes
    // no inputs from the shop.
    return QStringLiteral("<p>印材 (%1): <select name=\"sozai\">\n").arg(htmlEscape(sizeText(size))) + options +
           QStringLiteral("</select></p>\n<p>サイズ: <select name=\"size\"><option value=\"%1\" selected>%2</option>"
                          "</select></p>")
               .arg(htmlEscape(formSizeCode), htmlEscape(sizeText(size)));
}

std::optional<QString> materialPage(const Catalogue &catalogue, const QString &code)
{
    // An unknown code is left to the caller to answer, for which unknownMaterialPage() has the
    // text.
    const Material *material = catalogue.material(code);
    if (!material)
        return std::nullopt;
    QString rows;
    for (const auto &[size, price] : material->prices)
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n").arg(htmlEscape(sizeText(size)), yen(price));
    return page(material->name, QStringLiteral("<p>") + htmlEscape(material->description) +
                                    QStringLiteral("</p>\n<table>\n<tr><th>大きさ</th><th>価格</th></tr>\n") + rows +
                                    QStringLiteral("</table>\n"));
}

QString unknownMaterialPage(const QString &code)
{
    // The code goes in unescaped because errorPage() escapes the whole reason; escaping here as
    // well would show "<" as "&lt;" to the reader.
    return errorPage(QStringLiteral("印材が見つかりません"),
                     QStringLiteral("「%1」という印材はありません。").arg(code));
}

QString localReadPage(const QString &address)
{
    // The text says the address is also on the clipboard, but nothing here copies it; that has to
    // happen elsewhere.
    return page(
        QStringLiteral("版下データの転送"),
        QStringLiteral("<p>注文ページを保存しました。ブラウザはウェブページからパソコンの中のファイルを開けないため、"
                       "次のアドレスをアドレス欄に貼り付けて開いてください"
                       "(アドレスはクリップボードにもコピーされています)。</p>\n<p><code id=\"address\">") +
            htmlEscape(address) + QStringLiteral("</code></p>\n"));
}

QString confirmationPage(const Order &order)
{
    // The image is encoded afresh from order.impression. The arg() call belongs to the table
    // literal alone, and filling all places in one call keeps a "%4" inside a material name from
    // being taken for a placeholder.
    return page(QStringLiteral("ご注文を承りました"),
                impressionImage(order.impression) +
                    QStringLiteral("\n<table>\n<tr><th>注文番号</th><td id=\"order\">%1</td></tr>\n"
                                   "<tr><th>印材</th><td>%2</td></tr>\n<tr><th>大きさ</th><td>%3</td></tr>\n"
                                   "<tr><th>価格</th><td id=\"price\">%4</td></tr>\n</table>\n")
                        .arg(htmlEscape(order.id), htmlEscape(order.materialName), htmlEscape(sizeText(order.size)),
                             yen(order.price)) +
                    cartLink());
}

QString cartPage(const QList<Order> &orders)
{
    if (orders.isEmpty())
        return page(QStringLiteral("ショッピングカート"), QStringLiteral("<p>カートは空です。</p>\n"));
    QString rows;
    int total = 0;
    for (const Order &order : orders) {
        // Orders at 8000 and 12000 yen give a total of "20000円".
        total += order.price;
        // The image is markup and goes in unescaped, unlike the order's texts. Passing the stored
        // PNG spares encoding it again for each row.
        rows += QStringLiteral("<tr class=\"order\" id=\"%1\"><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>\n")
                    .arg(htmlEscape(order.id), impressionImage(order.impression, order.impressionPng),
                         htmlEscape(order.materialName), htmlEscape(sizeText(order.size)), yen(order.price));
    }
    return page(
        QStringLiteral("ショッピングカート"),
        QStringLiteral("<table>\n<tr><th>印影</th><th>印材</th><th>大きさ</th><th>価格</th></tr>\n") + rows +
            QStringLiteral("<tr><th colspan=\"3\">合計</th><td id=\"total\">%1</td></tr>\n</table>\n").arg(yen(total)));
}

QString errorPage(const QString &title, const QString &reason)
{
    // Both arguments are expected as plain text: the reason is escaped here, the title in page().
    return page(title, QStringLiteral("<p class=\"error\">") + htmlEscape(reason) + QStringLiteral("</p>\n"));
}

} // namespace shop_server
