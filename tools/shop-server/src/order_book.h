#pragma once
// Orders placed with the local shop: the posted order form checked and turned back into the
// design, stored in the data folder (one folder per order, written whole or not at all, for
// the owner's eyes only), and read back for the cart.

#include "shop-server/src/shop_catalogue.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>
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
    QString size;             // size code, e.g. "角15"
    int price = 0;            // yen
    QDateTime time;           // UTC
    QImage design;            // canvas bitmap in the canvas colour code
    QImage impression;        // the impression as printed
    QByteArray impressionPng; // the same as stored (PNG), where it was not decoded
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

    // The same for the cart page, from the book's index: nothing is read from the disk or
    // decoded; each order carries its impression as stored (impressionPng) and no pictures.
    QList<Order> cartEntries(const Catalogue &catalogue) const;

    QString folder() const;
    // Where uploads are spooled until they are placed; emptied when the book opens.
    QString spoolFolder() const;

private:
    // What the cart needs of a stored order, read once when the book opens and added to as
    // orders are placed.
    struct IndexEntry
    {
        QString id;
        QMap<QByteArray, QString> fields;
        QByteArray impressionPng;
    };
    void readIndex();
    QList<Order> priced(const Catalogue &catalogue, bool withPictures) const;

    QString dataFolder_;
    int counter_ = 0;
    QList<IndexEntry> index_; // oldest first
    mutable QMutex mutex_;    // orders are placed on a worker thread
};

} // namespace shop_server
