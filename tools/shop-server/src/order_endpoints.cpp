// The material, order and cart endpoints of the local shop:
//   "/upload/inzai2.php"       the price list (CP932); "?size=CODE" the order form's material
//                              choice (CP932 HTML); "?sozai=CODE" a page on that material
//   "/upload/strtoimg2.php"    the order form's post: checked, stored, confirmed
//   "/upload/localread.php"    shows the saved order page's address to paste
//   "/acart/setcook.cgi"       the cart: every order placed here, with the total
#include "order_book.h"
#include "shop_pages.h"
#include "shop_server.h"

#include "cp932_text.h"
#include "order_paths.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrlQuery>

#include <memory>

namespace shop_server {

namespace {

using Code = QHttpServerResponse::StatusCode;
using namespace koruvan::shop_paths;

QHttpServerResponse htmlPage(const QString &html, Code code = Code::Ok)
{
    return QHttpServerResponse(QByteArray("text/html; charset=UTF-8"), html.toUtf8(), code);
}

// Browsers read the Shift_JIS label as CP932, the encoding toCp932 produces. Label and conversion
// have to change together.
QHttpServerResponse shiftJis(const char *type, const QString &text)
{
    return QHttpServerResponse(QByteArray(type) + "; charset=Shift_JIS", koruvan::toCp932(text));
}

QHttpServerResponse priceListOrPage(const QHttpServerRequest &request)
{
    const QUrlQuery query(request.url());
    const Catalogue &catalogue = Catalogue::builtIn();
    // The presence of the key decides, not its value, and the size is looked at first: a request
    // carrying both keys gets the fragment.
    if (query.hasQueryItem(QLatin1String(kFragmentSizeKey)))
        return shiftJis("text/html", sizeFragment(catalogue, queryValue(request, kFragmentSizeKey)));
    if (query.hasQueryItem(QLatin1String(kMaterialKey))) {
        const QString code = queryValue(request, kMaterialKey);
        if (const std::optional<QString> html = materialPage(catalogue, code))
            return htmlPage(*html);
        // The page for an unknown code goes out with status 404, so a client can tell it from a
        // real material page without reading the text.
        return htmlPage(unknownMaterialPage(code), Code::NotFound);
    }
    return shiftJis("text/plain", priceListText(catalogue));
}

QHttpServerResponse placeOrder(OrderBook &book, const QHttpServerRequest &request)
{
    const QString title = QStringLiteral("注文を受け付けられませんでした");
    // Size is tested before the method, so an oversized body gets 413 whatever the method. A body
    // of exactly kLargestOrderBody bytes still passes.
    if (request.body().size() > kLargestOrderBody)
        return htmlPage(errorPage(title, QStringLiteral("the order is larger than 4 MB")), Code::PayloadTooLarge);
    if (request.method() != QHttpServerRequest::Method::Post)
        return htmlPage(errorPage(title, QStringLiteral("the order form is sent with POST")), Code::BadRequest);
    const PlaceResult result = book.place(request.body(), Catalogue::builtIn());
    // A store that cannot be written is the server's trouble and answers 500; a post that failed a
    // check answers 400.
    if (!result.stored())
        return htmlPage(errorPage(title, result.error),
                        result.storeFailed ? Code::InternalServerError : Code::BadRequest);
    return htmlPage(confirmationPage(*result.order));
}

} // namespace

void addOrderRoutes(ShopServer &server)
{
    // The order and cart routes share this one book, and their copies of the pointer keep it alive
    // after this function returns. Building it here, ahead of the routes, lets it clear unfinished
    // orders before a new one can arrive.
    auto book = std::make_shared<OrderBook>(server.options().dataFolder);
    server.http().route(QLatin1String(kPriceList),
                        [](const QHttpServerRequest &request) { return priceListOrPage(request); });
    server.http().route(QLatin1String(kOrderPost),
                        [book](const QHttpServerRequest &request) { return placeOrder(*book, request); });
    server.http().route(QLatin1String(kLocalRead), [](const QHttpServerRequest &request) {
        return htmlPage(localReadPage(queryValue(request, kAddressKey)));
    });
    // The cart reads the store afresh on each request, so an order shows up as soon as its folder
    // is renamed into place.
    server.http().route(QLatin1String(kCart), [book](const QHttpServerRequest &) {
        return htmlPage(cartPage(book->orders(Catalogue::builtIn())));
    });
}

} // namespace shop_server
