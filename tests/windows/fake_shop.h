#pragma once
// A shop on 127.0.0.1 for the window tests: the price list and the material choice of the
// order form in CP932, set as the test needs; the program's shop host points at it.

#include "shop/cp932_text.h"
#include "shop/shop_host.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace koruvan::testing {

class FakeShop
{
public:
    FakeShop()
    {
        server_.route("/upload/inzai2.php", [this](const QHttpServerRequest &request) {
            if (whenAsked)
                whenAsked();
            const QUrlQuery query = request.query();
            if (query.hasQueryItem("size")) {
                sizesAsked << query.queryItemValue("size");
                return QHttpServerResponse("text/html", toCp932(fragment));
            }
            return QHttpServerResponse("text/plain", toCp932(priceList));
        });
        const quint16 port = server_.listen(QHostAddress::LocalHost, 0);
        EXPECT_NE(port, 0);
        setShopHostOverride(QStringLiteral("127.0.0.1:%1").arg(port));
    }
    ~FakeShop() { setShopHostOverride(QString()); }

    QString priceList;
    QString fragment;
    QStringList sizesAsked;
    std::function<void()> whenAsked; // runs as each request arrives

private:
    QHttpServer server_;
};

} // namespace koruvan::testing
