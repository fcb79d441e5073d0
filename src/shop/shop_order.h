#pragma once
// The shop's material list and the order: addresses built from the shop host, the price
// list fetch, and writing the order page that the browser posts to the shop.

#include "shop/seal_material.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace koruvan {

class SealCanvas;

// "<scheme>://host/upload/inzai2.php?sozai=CODE", the code URL-coded.
QString materialPageUrl(const char *scheme, const QString &materialCode);
QString cartUrl();
QString orderFormAction();
// The shop page that leads the browser to the saved order page; the address URL-coded.
QString localReadUrl(const QString &fileAddress);

// The price list from the shop (CP932), as entries; none when the fetch failed.
std::vector<MaterialEntry> fetchPriceList();

// The same with the reason when there is none: the fetch failed, or the answer held no entry.
struct PriceListFetch
{
    std::vector<MaterialEntry> entries;
    QString error; // empty when entries came
};
PriceListFetch fetchShopPriceList();

// Whether the shop sells a blank of the design's size, asked before an order. The sizes sold
// are those of the built-in material list; a size not among them is looked up in the shop's
// price list (fetched only then), so a sold size costs no extra request.
struct OrderSize
{
    int design = 0;           // the design's own size list item
    QStringList sold;         // size codes of the blanks sold ("10.5", "角12"), each once
    std::optional<int> offer; // the nearest sold blank when the design's size is not sold
    bool isSold() const;
    // "丸10mm の印材はありません。"
    QString notSoldText() const;
};
// fetchShopList asks the shop for its price list (fetchPriceList; the windows add the busy
// pointer around it).
OrderSize checkOrderSize(const SealCanvas &canvas,
                         const std::function<std::vector<MaterialEntry>()> &fetchShopList = fetchPriceList);

// The order page for the design, with the material choice fetched from the shop for its
// size. When the fetch failed (or brought nothing), the choice is left out and fetchError says
// why; when the shop's choice holds more than harmless markup, there is no page and refusal
// names what was found (fragmentFault).
struct OrderPageBuild
{
    QByteArray page;
    QString fetchError;
    QString refusal;
};
OrderPageBuild buildOrderPage(const SealCanvas &canvas);

// How writing the order page went: on success the page's file address (for the clipboard)
// and the shop page that leads the browser to it; otherwise why it could not be written.
struct OrderOutcome
{
    bool ok = false;
    QString message;
    QString fileAddress;
    QUrl pageUrl;
    explicit operator bool() const { return ok; }
};

// Writes the order page "koruvan.html" into the home folder `home` (atomically; the home
// folder becomes the current directory); a refused material choice writes nothing and says
// why. Showing the page is the caller's: it puts the address on the clipboard and opens the
// URL, or shows the message.
OrderOutcome writeOrderPage(const SealCanvas &canvas, const QString &home);

} // namespace koruvan
