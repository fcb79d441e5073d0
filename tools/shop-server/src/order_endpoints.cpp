// The material, order and cart endpoints of the local shop:
//   "/upload/inzai2.php"       the price list (CP932); "?size=CODE" the order form's material
//                              choice (CP932 HTML); "?sozai=CODE" a page on that material
//   "/upload/strtoimg2.php"    the order form's post: checked, stored, confirmed
//   "/upload/localread.php"    shows the saved order page's address to paste
//   "/acart/setcook.cgi"       the cart: every order placed here, with the total
#include "shop-server/src/order_book.h"
#include "shop-server/src/shop_pages.h"
#include "shop-server/src/shop_server.h"

#include "shop/cp932_text.h"
#include "shop/order_paths.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QFile>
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

struct OrderAnswer
{
    Code code;
    QString html;
};

OrderAnswer refusedOrder(Code code, const QString &reason)
{
    return {code, errorPage(QStringLiteral("注文を受け付けられませんでした"), reason)};
}

// The answer to an order form's body; posted is false when it came by another method.
OrderAnswer answerOrder(OrderBook &book, const QByteArray &body, bool posted = true)
{
    if (body.size() > kLargestOrderBody)
        return refusedOrder(Code::PayloadTooLarge, QStringLiteral("the order is larger than 4 MB"));
    if (!posted)
        return refusedOrder(Code::BadRequest, QStringLiteral("the order form is sent with POST"));
    const PlaceResult result = book.place(body, Catalogue::builtIn());
    if (!result.stored())
        return refusedOrder(result.storeFailed ? Code::InternalServerError : Code::BadRequest, result.error);
    return {Code::Ok, confirmationPage(*result.order)};
}

QHttpServerResponse placeOrder(OrderBook &book, const QHttpServerRequest &request)
{
    const OrderAnswer answer = answerOrder(book, request.body(), request.method() == QHttpServerRequest::Method::Post);
    return htmlPage(answer.html, answer.code);
}

// An order a connection's guard spooled: read back whole (one at a time, on the worker) and
// placed like a post the HTTP server read.
UploadAnswer placeSpooledOrder(OrderBook &book, const QString &spoolFile, const QString &spoolError)
{
    const auto notStored = [](const QString &reason) {
        return refusedOrder(Code::InternalServerError, QStringLiteral("the order could not be stored: ") + reason);
    };
    OrderAnswer answer;
    if (!spoolError.isEmpty())
        answer = notStored(spoolError);
    else if (QFile file(spoolFile); !file.open(QIODevice::ReadOnly))
        answer = notStored(file.errorString());
    else
        answer = answerOrder(book, file.readAll());
    return {static_cast<int>(answer.code), "text/html; charset=UTF-8", answer.html.toUtf8()};
}

} // namespace

void addOrderRoutes(ShopServer &server)
{
    auto book = std::make_shared<OrderBook>(server.options().dataFolder);
    server.http().route(QLatin1String(kPriceList),
                        [](const QHttpServerRequest &request) { return priceListOrPage(request); });
    server.http().route(QLatin1String(kOrderPost),
                        [book](const QHttpServerRequest &request) { return placeOrder(*book, request); });
    server.http().route(QLatin1String(kLocalRead), [](const QHttpServerRequest &request) {
        return htmlPage(localReadPage(queryValue(request, kAddressKey)));
    });
    server.http().route(QLatin1String(kCart), [book](const QHttpServerRequest &) {
        return htmlPage(cartPage(book->cartEntries(Catalogue::builtIn())));
    });
    server.takeUploads(QByteArray(kOrderPost), book->spoolFolder(),
                       [book](const QString &spoolFile, const QString &spoolError) {
                           return placeSpooledOrder(*book, spoolFile, spoolError);
                       });
}

} // namespace shop_server
