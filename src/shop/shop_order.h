#pragma once
// The shop's material list and the order: addresses built from the shop host, the price
// list fetch, and writing the order page that the browser posts to the shop.

#include "seal_material.h"

#include <QByteArray>
#include <QString>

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

// The order page for the design, with the material choice fetched from the shop for its
// size (left out when the fetch failed).
QByteArray orderPageFor(const SealCanvas &canvas);

// Writes the order page "koruvan.html" into the home folder (atomically; the home folder
// becomes the current directory), puts its address on the clipboard and opens it in the
// browser through the shop. A page that cannot be written is reported and nothing else
// happens; false then.
bool placeOrder(const SealCanvas &canvas);

} // namespace koruvan
