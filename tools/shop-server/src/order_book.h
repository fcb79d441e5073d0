#pragma once
// Orders placed with the local shop: the posted order form checked and turned back into the
// design, stored in the data folder (one folder per order, written whole or not at all, for
// the owner's eyes only), and read back for the cart.

#include "shop_catalogue.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace shop_server {

inline constexpr qsizetype kLargestOrderBody = 4 * 1024 * 1024;

// The fields of an application/x-www-form-urlencoded body ("+" a space, %XX a byte).
QMap<QByteArray, QByteArray> parseFormBody(const QByteArray &body);

struct Order
{
    QString id;
    QString material; // code
    QString materialName;
    QString size;      // size code, e.g. "角15"
    int price = 0;     // yen
    QDateTime time;    // UTC
    QImage design;     // canvas bitmap in the canvas colour code
    QImage impression; // the impression as printed
};

struct PlaceResult
{
    std::optional<Order> order;
    QString error;            // what is wrong with the post or the store; empty when placed
    bool storeFailed = false; // the post was good, but the order could not be written
    bool stored() const { return order.has_value(); }
};

class OrderBook
{
public:
    // Removes the unfinished orders a killed server left behind.
    explicit OrderBook(QString dataFolder);

    // Checks the posted form and stores the order. A post that fails a check stores nothing
    // and says why; so does a store that could not be written (a full disk, a file size limit).
    PlaceResult place(const QByteArray &formBody, const Catalogue &catalogue);

    // The stored orders, oldest first, with the material's name and the price as the catalogue
    // has them for the stored material and size codes; an order the catalogue cannot price is
    // left out.
    QList<Order> orders(const Catalogue &catalogue) const;

    QString folder() const;

private:
    QString dataFolder_;
    int counter_ = 0;
};

} // namespace shop_server
