#pragma once
// The pages and texts of the local shop's material, order and cart endpoints. Every text
// from outside (a query, a posted field, a stored order) is HTML-escaped where it is placed.

#include "shop-server/src/order_book.h"
#include "shop-server/src/shop_catalogue.h"

#include <QString>

namespace shop_server {

QString htmlEscape(const QString &text);

// The price list: records label ":" material ":" size, each ended by ",".
QString priceListText(const Catalogue &catalogue);

// The order form's material choice for a size code as the program sends it ("12", "ka15").
QString sizeFragment(const Catalogue &catalogue, const QString &formSizeCode);

// The page describing a material; nullopt for an unknown code.
std::optional<QString> materialPage(const Catalogue &catalogue, const QString &code);
QString unknownMaterialPage(const QString &code);

QString localReadPage(const QString &address);
QString confirmationPage(const Order &order);
QString cartPage(const QList<Order> &orders);
QString errorPage(const QString &title, const QString &reason);

} // namespace shop_server
