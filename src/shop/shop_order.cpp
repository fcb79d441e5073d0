/*
 * Builds the shop's addresses, decides whether a design's size can be ordered, and writes the
 * order page to disk. Each address is a fixed path joined to the host by shopUrl(), with user text
 * passing through ENCODEURL() in query(). Ordering goes in two steps: buildOrderPage() fetches the
 * material choice and makes the page in memory, and writeOrderPage() saves it and works out the
 * address that leads the browser there. Answers arrive as CP932 and are decoded before they are
 * parsed or checked.
 */
#include "shop/shop_order.h"

#include "shop/cp932_text.h"
#include "canvas/design_files.h"
#include "shop/order_page.h"
#include "shop/order_paths.h"
#include "canvas/seal_planes.h"
#include "shop/shop_host.h"
#include "canvas/seal_sizes.h"
#include "shop/shop_paths.h"
#include "shop/shop_texts.h"
#include "shop/url_coding.h"
#include "shop/web_access.h"

#include <QDir>

namespace koruvan {

namespace {

// Only the value is coded; path and key go in as they are, so they must be constants that need no
// coding.
QString query(const char *path, const char *key, const QString &value)
{
    return QLatin1String(path) + QLatin1Char('?') + QLatin1String(key) + QLatin1Char('=') + ENCODEURL(value);
}

} // namespace

QString materialPageUrl(const char *scheme, const QString &materialCode)
{
    return shopUrl(scheme, query(shop_paths::kPriceList, shop_paths::kMaterialKey, materialCode));
}

QString cartUrl() { return shopUrl(shop_paths::kHttps, QLatin1String(shop_paths::kCart)); }

QString orderFormAction() { return shopUrl(shop_paths::kHttps, QLatin1String(shop_paths::kOrderPost)); }

QString localReadUrl(const QString &fileAddress)
{
    return shopUrl(shop_paths::kHttp, query(shop_paths::kLocalRead, shop_paths::kAddressKey, fileAddress));
}

std::vector<MaterialEntry> fetchPriceList() { return fetchShopPriceList().entries; }

PriceListFetch fetchShopPriceList()
{
    const FetchResult fetched = httpGet(shopUrl(shop_paths::kHttp, QLatin1String(shop_paths::kPriceList)));
    PriceListFetch list;
    if (!fetched.ok()) {
        list.error = fetched.error;
        return list;
    }
    // A successful answer that parses to nothing is reported as an error too, so an empty list
    // comes with a reason.
    list.entries = parsePriceList(fromCp932(fetched.body));
    if (list.entries.empty())
        list.error = QStringLiteral("the shop's price list holds no entry");
    return list;
}

bool OrderSize::isSold() const { return sold.contains(sizeLabel(design)); }

QString OrderSize::notSoldText() const { return QString::fromUtf8(shop_texts::kSizeNotSold).arg(sizeName(design)); }

OrderSize checkOrderSize(const SealCanvas &canvas, const std::function<std::vector<MaterialEntry>()> &fetchShopList)
{
    OrderSize size;
    // isSold() reads both design and sold, so both are set before it is first asked.
    size.design = designSizeIndex(canvas);
    size.sold = soldSizeCodes(builtInMaterials());
    if (!size.isSold()) {
        for (const QString &code : soldSizeCodes(fetchShopList()))
            if (!size.sold.contains(code))
                size.sold << code;
        // Asked again because the shop's codes may have added the size. The nearest blank is
        // chosen from the merged list, so offer stays empty for any size that is sold.
        if (!size.isSold())
            size.offer = nearestSoldSize(size.design, size.sold);
    }
    return size;
}

OrderPageBuild buildOrderPage(const SealCanvas &canvas)
{
    const QString sizeCode =
        sealSizeCode(canvas.width(), canvas.KAKUMARU_HANBETSU(), QString::fromUtf8(kSquareOrderPrefix));
    const FetchResult fetched =
        httpGet(shopUrl(shop_paths::kHttp, query(shop_paths::kPriceList, shop_paths::kFragmentSizeKey, sizeCode)));
    OrderPageBuild build;
    QString fragment;
    // fragment is assigned only when the fetch succeeded; after a failure it stays empty and the
    // page is built without a choice.
    if (!fetched.ok())
        build.fetchError = fetched.error;
    else if ((fragment = fromCp932(fetched.body)).trimmed().isEmpty())
        build.fetchError = QStringLiteral("the shop sent no material choice for size %1").arg(sizeCode);
    if (const QString fault = fragmentFault(fragment); !fault.isEmpty()) {
        build.refusal = fault;
        return build;
    }
    const QByteArray designText = BMPTOSTR(canvas.planes, canvas.width(), canvas.height());
    build.page = orderPage(orderFormAction(), fragment.toUtf8(), canvas.width(), canvas.height(), designText);
    return build;
}

OrderOutcome writeOrderPage(const SealCanvas &canvas, const QString &home)
{
    const OrderPageBuild build = buildOrderPage(canvas);
    OrderOutcome outcome;
    // Must come before the directory change and the write: a refused build has an empty page,
    // which would replace the saved one.
    if (!build.refusal.isEmpty()) {
        outcome.message = QString::fromUtf8(shop_texts::kFragmentRefused).arg(build.refusal);
        return outcome;
    }
    const QByteArray &page = build.page;
    QDir::setCurrent(home);
    // The path is made absolute from home, so it does not depend on setCurrent() having succeeded.
    const QString path = QDir(home).absoluteFilePath(QString::fromLatin1(kOrderPageName));
    if (const FileOutcome written = writeFileAtomically(path, page); !written) {
        outcome.message = written.message;
        return outcome;
    }
    outcome.ok = true;
    outcome.fileAddress = orderFileAddress(path);
    outcome.pageUrl = QUrl(localReadUrl(outcome.fileAddress));
    return outcome;
}

} // namespace koruvan
