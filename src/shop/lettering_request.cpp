/*
 * Turns a name and the chosen list indexes into the address of the shop's lettering picture. Two
 * constant tables pair each list item with its code, and three small templates read them as an
 * item list, as a code by index and as an index by item or code. letteringUrl joins the path, the
 * encoded names, the codes and the pixel size into one query.
 */
#include "shop/lettering_request.h"

#include "canvas/numbers.h"
#include "canvas/seal_sizes.h"
#include "shop/shop_host.h"
#include "shop/shop_paths.h"
#include "shop/url_coding.h"

namespace koruvan {

namespace {

struct Choice
{
    const char *item;
    const char *code;
};

// The position in a table is the index that NameSealInputs holds, so reordering entries changes
// what an index means.
constexpr Choice kTypefaces[kTypefaceCount] = {
    {"篆書", "t"}, {"印相", "i"}, {"古印", "ko"}, {"隷書", "r"}, {"楷書", "ka"}, {"行書", "g"},
};
constexpr Choice kDirections[kDirectionCount] = {{"縦", "tate"}, {"右から左", "migi"}, {"左から右", "hidari"}};
constexpr char kTopToBottom[] = "上から下";

template <size_t N>
QStringList itemsOf(const Choice (&choices)[N])
{
    QStringList items;
    for (const Choice &choice : choices)
        items << QString::fromUtf8(choice.item);
    return items;
}

template <size_t N>
QString codeOf(const Choice (&choices)[N], int index)
{
    // An index outside the table, such as -1, gives an empty code, and letteringUrl then sends the
    // key with nothing after it.
    if (index < 0 || index >= static_cast<int>(N))
        return {};
    return QString::fromLatin1(choices[index].code);
}

template <size_t N>
int indexOf(const Choice (&choices)[N], const QString &itemOrCode)
{
    for (size_t i = 0; i < N; ++i) {
        if (itemOrCode == QString::fromUtf8(choices[i].item) || itemOrCode == QLatin1String(choices[i].code))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

QStringList typefaceItems() { return itemsOf(kTypefaces); }
QString typefaceCode(int index) { return codeOf(kTypefaces, index); }
QStringList directionItems() { return itemsOf(kDirections); }

QStringList nameEntryDirectionItems()
{
    QStringList items = directionItems();
    items[0] = QString::fromUtf8(kTopToBottom);
    return items;
}

QString directionCode(int index) { return codeOf(kDirections, index); }
int typefaceIndexOf(const QString &itemOrCode) { return indexOf(kTypefaces, itemOrCode); }

int directionIndexOf(const QString &itemOrCode)
{
    // The name entry window's own label is not in the table, so it is matched here before the
    // lookup.
    if (itemOrCode == QString::fromUtf8(kTopToBottom))
        return 0;
    return indexOf(kDirections, itemOrCode);
}

QString sizePixelsText(int sizeIndex)
{
    // An item reading 13.5 gives 13.5 * 20 = 270.
    return formatReal(QString::fromLatin1(sealSize(sizeIndex).item).toDouble() * 20);
}

QString letteringUrl(const NameSealInputs &request)
{
    using namespace shop_paths;
    const QString path = QLatin1String(isSquareIndex(request.sizeIndex) ? kSquareLettering : kRoundLettering);
    const auto key = [](const char *name, bool first = false) {
        return QLatin1String(first ? "?" : "&") + QLatin1String(name) + QLatin1Char('=');
    };
    return shopUrl(kHttp, path + key(kSurnameKey, true) + ENCODEURL(request.surname) + key(kGivenNameKey) +
                              ENCODEURL(request.givenName) + key(kDirectionKey) + directionCode(request.direction) +
                              key(kTypefaceKey) + typefaceCode(request.typeface) + key(kSizeKey) +
                              sizePixelsText(request.sizeIndex));
}

} // namespace koruvan
