#include "order_book.h"

#include "order_page.h"
#include "preview.h"
#include "seal_material.h"
#include "seal_planes.h"
#include "seal_sizes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace shop_server {

namespace {

constexpr char kDesignFile[] = "design.png";
constexpr char kImpressionFile[] = "impression.png";
constexpr char kFieldsFile[] = "order.txt";

QByteArray decodeFormValue(QByteArray value)
{
    value.replace('+', ' ');
    return QByteArray::fromPercentEncoding(value);
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QMap<QByteArray, QByteArray> parseFormBody(const QByteArray &body)
{
    QMap<QByteArray, QByteArray> fields;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = decodeFormValue(equals < 0 ? pair : pair.left(equals));
        fields.insert(key, equals < 0 ? QByteArray() : decodeFormValue(pair.mid(equals + 1)));
    }
    return fields;
}

OrderBook::OrderBook(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

QString OrderBook::folder() const { return dataFolder_ + QLatin1String("/orders"); }

PlaceResult OrderBook::place(const QByteArray &formBody, const Catalogue &catalogue)
{
    const auto refuse = [](const QString &reason) { return PlaceResult{std::nullopt, reason}; };
    const QMap<QByteArray, QByteArray> form = parseFormBody(formBody);
    bool widthOk = false, heightOk = false;
    const int width = form.value("width").toInt(&widthOk);
    const int height = form.value("height").toInt(&heightOk);
    if (!widthOk || !heightOk)
        return refuse(QStringLiteral("width and height must be whole numbers"));
    if (width != height)
        return refuse(QStringLiteral("width %1 and height %2 differ").arg(width).arg(height));
    if (!koruvan::sizeIndexForDesignSide(width))
        return refuse(QStringLiteral("%1 pixels is not the side of a seal design").arg(width));
    if (!form.contains("txt"))
        return refuse(QStringLiteral("the design text \"txt\" is missing"));
    QString textError;
    const auto design = koruvan::designFromText(form.value("txt"), width, height, &textError);
    if (!design)
        return refuse(QStringLiteral("design text: %1").arg(textError));

    koruvan::SealCanvas canvas;
    canvas.resizeCanvas(width);
    canvas.planes.BMPARY1 = design->strokes;
    canvas.planes.BMPARYWAKU = design->frame;
    canvas.planes.BMPARYINZAI = design->face;
    const QString size =
        koruvan::sealSizeCode(width, canvas.KAKUMARU_HANBETSU(), QString::fromUtf8(koruvan::kSquareSizePrefix));
    const QString postedSize = catalogueSizeCode(QString::fromUtf8(form.value("size")));
    if (!postedSize.isEmpty() && postedSize != size)
        return refuse(QStringLiteral("the material was chosen for size %1, the design is %2").arg(postedSize, size));
    const QString code = QString::fromUtf8(form.value("sozai"));
    const Material *material = catalogue.material(code);
    if (!material)
        return refuse(QStringLiteral("no material \"%1\" is sold").arg(code));
    const std::optional<int> price = material->price(size);
    if (!price)
        return refuse(QStringLiteral("%1 is not sold in size %2").arg(material->name, size));

    Order order;
    order.time = QDateTime::currentDateTimeUtc();
    order.id = order.time.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
               QStringLiteral("-%1").arg(++counter_, 4, 10, QLatin1Char('0'));
    order.material = material->code;
    order.materialName = material->name;
    order.size = size;
    order.price = *price;
    canvas.ARYTOIMG(canvas.BMP1);
    order.design = canvas.BMP1;
    koruvan::PREVIEW(canvas, canvas.BMP5);
    order.impression = canvas.BMP5;

    // Written into a folder of its own and then renamed into place: the order is there
    // whole or not at all.
    QDir orders(folder());
    if (!orders.mkpath(QStringLiteral(".")))
        return refuse(QStringLiteral("cannot create %1").arg(folder()));
    const QString incoming = QStringLiteral(".incoming-") + order.id;
    orders.mkdir(incoming);
    const QString base = orders.filePath(incoming) + QLatin1Char('/');
    const QByteArray fields = "material=" + order.material.toUtf8() + "\nmaterial_name=" +
                              order.materialName.toUtf8() + "\nsize=" + order.size.toUtf8() +
                              "\nprice=" + QByteArray::number(order.price) + "\ntime=" +
                              order.time.toString(Qt::ISODateWithMs).toUtf8() + "\nmachine=" +
                              form.value("machine").left(100) + "\n";
    const bool written = writeWhole(base + kDesignFile, pngBytes(order.design)) &&
                         writeWhole(base + kImpressionFile, pngBytes(order.impression)) &&
                         writeWhole(base + kFieldsFile, fields) && orders.rename(incoming, order.id);
    if (!written) {
        QDir(base).removeRecursively();
        return refuse(QStringLiteral("the order could not be stored"));
    }
    return PlaceResult{order, QString()};
}

QList<Order> OrderBook::orders() const
{
    QList<Order> list;
    const QDir orders(folder());
    for (const QString &id : orders.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (id.startsWith(QLatin1Char('.')))
            continue;
        const QString base = orders.filePath(id) + QLatin1Char('/');
        QFile fieldsFile(base + kFieldsFile);
        if (!fieldsFile.open(QIODevice::ReadOnly))
            continue;
        Order order;
        order.id = id;
        for (const QByteArray &line : fieldsFile.readAll().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals < 0)
                continue;
            const QByteArray key = line.left(equals);
            const QString value = QString::fromUtf8(line.mid(equals + 1));
            if (key == "material") order.material = value;
            else if (key == "material_name") order.materialName = value;
            else if (key == "size") order.size = value;
            else if (key == "price") order.price = value.toInt();
            else if (key == "time") order.time = QDateTime::fromString(value, Qt::ISODateWithMs);
        }
        order.design = QImage(base + kDesignFile);
        order.impression = QImage(base + kImpressionFile);
        list.append(order);
    }
    return list;
}

} // namespace shop_server
