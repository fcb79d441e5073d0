/*
 * Turns a posted form into a stored order and keeps an index of the stored ones in memory, from
 * which the lists are built. place checks the form first, then draws and writes the pictures with
 * the lock released, taking it just for the id, the folder set-up and the index. An order's files
 * go into a dot folder, and the rename of that folder makes the order count. The constructor
 * clears leftover dot folders and the spool folder before it reads the index, so a data folder
 * must serve one live object at a time.
 */
#include "shop-server/src/order_book.h"

#include "shop/order_page.h"
#include "canvas/preview.h"
#include "shop/seal_material.h"
#include "canvas/seal_planes.h"
#include "canvas/seal_sizes.h"

#include "canvas/file_safety.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace shop_server {

namespace {

constexpr char kDesignFile[] = "design.png";
constexpr char kImpressionFile[] = "impression.png";
constexpr char kFieldsFile[] = "order.txt";
// The dot serves twice: the constructor finds leftovers by this prefix, and readIndex passes over
// names that start with a dot.
constexpr char kUnfinishedPrefix[] = ".incoming-";
constexpr auto kOwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

// The order of the two steps matters: "a%2Bb+c" gives "a+b c", while decoding first would turn the
// coded plus into a space as well.
QByteArray decodeFormValue(QByteArray value)
{
    value.replace('+', ' ');
    return QByteArray::fromPercentEncoding(value);
}

// Writes a file of an unfinished order; empty on success, otherwise the reason.
QString writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    const QString error = koruvan::replaceFileContents(path, bytes);
    if (!error.isEmpty())
        return QFileInfo(path).fileName() + QStringLiteral(": ") + error;
    if (!QFile::setPermissions(path, kOwnerOnlyFile))
        return QFileInfo(path).fileName() + QStringLiteral(": cannot make it private");
    return {};
}

// Flushes the folder's own entries, so that a finished rename outlasts a power cut. A failure goes
// unreported, as the order is already in its place by then.
void syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The stored record: "key=value" lines. A value cannot start a line of its own: "%", control
// characters and line separators are written as %XX. Records from before this coding hold no
// "%" and read back unchanged.
QByteArray recordValue(const QByteArray &value)
{
    QByteArray coded;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // The percent sign is coded too, or decoding could alter values that hold one: "50%" is
        // stored as "50%25", and a line feed as "%0A".
        if (byte < 0x20 || byte == 0x7f || c == '%')
            coded += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        else
            coded += c;
    }
    return coded;
}

// What is wrong with a form field other than the design text, which has lines of its own;
// empty when nothing is. Control characters (line breaks, NUL, TAB, C1 codes) and line
// separators are never part of a field.
QString fieldFault(const QByteArray &key, const QByteArray &value)
{
    // Judged on decoded characters rather than bytes, because C1 codes and the Unicode line
    // separators take several bytes in UTF-8.
    const auto hasControl = [](const QByteArray &bytes) {
        const QString text = QString::fromUtf8(bytes);
        return std::any_of(text.begin(), text.end(), [](QChar c) {
            const QChar::Category category = c.category();
            return category == QChar::Other_Control || category == QChar::Separator_Line ||
                   category == QChar::Separator_Paragraph;
        });
    };
    if (hasControl(key))
        return QStringLiteral("a form field's name holds a control character");
    if (hasControl(value))
        return QStringLiteral("the form field \"%1\" holds a control character").arg(QString::fromUtf8(key.left(40)));
    return {};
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
        // The first "=" divides, so "a=b=c" gives a the value "b=c"; a name without "=" gets an
        // empty value. Of a repeated name the last value stays: "a=1&a=2" gives 2.
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = decodeFormValue(equals < 0 ? pair : pair.left(equals));
        fields.insert(key, equals < 0 ? QByteArray() : decodeFormValue(pair.mid(equals + 1)));
    }
    return fields;
}

OrderBook::OrderBook(QString dataFolder) : dataFolder_(std::move(dataFolder))
{
    QDir orders(folder());
    const QStringList unfinished =
        orders.entryList({QLatin1String(kUnfinishedPrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
    for (const QString &name : unfinished)
        QDir(orders.filePath(name)).removeRecursively();
    QDir(spoolFolder()).removeRecursively();
    readIndex();
}

namespace {

// The record's fields. The first line of a key counts: a record written before values were
// coded may have more lines after a forged field.
QMap<QByteArray, QString> recordFields(const QByteArray &record)
{
    QMap<QByteArray, QString> fields;
    for (const QByteArray &line : record.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // Lines are split before their values are decoded, so a coded line feed stays inside its
        // value. The empty piece after the last line feed has no "=" and is dropped.
        if (equals > 0 && !fields.contains(line.left(equals)))
            fields.insert(line.left(equals), QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(equals + 1))));
    }
    return fields;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Reads the orders sorted by name, which is also by time, as an id begins with its UTC time. A
// folder without a readable record is left out; one without an impression is kept with empty
// picture bytes.
void OrderBook::readIndex()
{
    const QDir orders(folder());
    for (const QString &id : orders.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (id.startsWith(QLatin1Char('.')))
            continue;
        const QString base = orders.filePath(id) + QLatin1Char('/');
        QFile fieldsFile(base + kFieldsFile);
        if (!fieldsFile.open(QIODevice::ReadOnly))
            continue;
        index_.append({id, recordFields(fieldsFile.readAll()), fileBytes(base + kImpressionFile)});
    }
}

QString OrderBook::folder() const { return dataFolder_ + QLatin1String("/orders"); }

QString OrderBook::spoolFolder() const { return dataFolder_ + QLatin1String("/uploads"); }

PlaceResult OrderBook::place(const QByteArray &formBody, const Catalogue &catalogue)
{
    const auto refuse = [](const QString &reason) { return PlaceResult{std::nullopt, reason}; };
    const QMap<QByteArray, QByteArray> form = parseFormBody(formBody);
    for (auto field = form.cbegin(); field != form.cend(); ++field)
        if (field.key() != "txt")
            if (const QString fault = fieldFault(field.key(), field.value()); !fault.isEmpty())
                return refuse(fault);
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
    // The order takes the size worked out from the design; the posted one is just compared with
    // it, and the check is skipped when its code comes out empty.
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

    // Orders may be placed on two threads at once (a post the HTTP server read, and one a
    // connection spooled); the counter, the store's folder and the index are shared.
    QMutexLocker lock(&mutex_);
    Order order;
    // Clock and counter are read under one lock, so two orders in the same millisecond still get
    // different ids. A counter of 3 ends the id in "-0003"; from 10000 on it takes more digits.
    order.time = QDateTime::currentDateTimeUtc();
    order.id = order.time.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
               QStringLiteral("-%1").arg(++counter_, 4, 10, QLatin1Char('0'));
    // Drawing works on this call's own canvas, so another order need not wait for it.
    lock.unlock();
    order.material = material->code;
    order.materialName = material->name;
    order.size = size;
    order.price = *price;
    canvas.ARYTOIMG(canvas.BMP1);
    order.design = canvas.BMP1;
    koruvan::PREVIEW(canvas, canvas.BMP5);
    order.impression = canvas.BMP5;

    // Written into a folder of its own and then renamed into place: the order is there
    // whole or not at all. Only the owner may look into the store.
    const auto notStored = [](const QString &reason) {
        // The closing true, which refuse leaves out, tells the caller that the store failed and
        // not the form.
        return PlaceResult{std::nullopt, QStringLiteral("the order could not be stored: ") + reason, true};
    };
    QDir orders(folder());
    // Held while the store is set up: otherwise two first orders could both find it missing, and
    // the mkdir of the second would fail.
    lock.relock();
    if (!orders.exists() && !(QDir().mkpath(dataFolder_) && QDir().mkdir(folder(), kOwnerOnlyFolder)))
        return notStored(QStringLiteral("cannot create %1").arg(folder()));
    if (!QFile::setPermissions(folder(), kOwnerOnlyFolder))
        return notStored(QStringLiteral("cannot make %1 private").arg(folder()));
    const QString incoming = QLatin1String(kUnfinishedPrefix) + order.id;
    // mkdir fails on a name that exists, so two orders cannot share a folder.
    if (!orders.mkdir(incoming, kOwnerOnlyFolder))
        return notStored(QStringLiteral("cannot create a folder in %1").arg(folder()));
    lock.unlock();
    const QString base = orders.filePath(incoming) + QLatin1Char('/');
    // The cut to 100 counts bytes before coding, so a machine value made of percent signs can fill
    // 300. Price and time hold no character that needs coding.
    const QByteArray fields =
        "material=" + recordValue(order.material.toUtf8()) +
        "\nmaterial_name=" + recordValue(order.materialName.toUtf8()) + "\nsize=" + recordValue(order.size.toUtf8()) +
        "\nprice=" + QByteArray::number(order.price) + "\ntime=" + order.time.toString(Qt::ISODateWithMs).toUtf8() +
        "\nmachine=" + recordValue(form.value("machine").left(100)) + "\n";
    const QByteArray impressionPng = pngBytes(order.impression);
    // Each step runs if the ones before it succeeded, with the rename last: a crash before it
    // leaves a dot folder, which the next start removes.
    QString error = writeOwnerOnly(base + kDesignFile, pngBytes(order.design));
    if (error.isEmpty())
        error = writeOwnerOnly(base + kImpressionFile, impressionPng);
    if (error.isEmpty())
        error = writeOwnerOnly(base + kFieldsFile, fields);
    if (error.isEmpty() && !orders.rename(incoming, order.id))
        error = QStringLiteral("cannot rename %1").arg(incoming);
    if (!error.isEmpty()) {
        QDir(base).removeRecursively();
        return notStored(error);
    }
    syncFolder(folder());
    // The index stays in the order of the ids, as a fresh read of the folder would give.
    lock.relock();
    // Built from the very bytes written, so the entry equals what readIndex would make of the
    // folder after a restart.
    IndexEntry entry{order.id, recordFields(fields), impressionPng};
    // Orders can finish out of turn: if the one ending in 0004 is already listed when 0003
    // arrives, 0003 goes in before it.
    const auto at = std::upper_bound(index_.begin(), index_.end(), entry.id,
                                     [](const QString &id, const IndexEntry &e) { return id < e.id; });
    index_.insert(at, std::move(entry));
    return PlaceResult{order, QString()};
}

QList<Order> OrderBook::orders(const Catalogue &catalogue) const { return priced(catalogue, true); }

QList<Order> OrderBook::cartEntries(const Catalogue &catalogue) const { return priced(catalogue, false); }

QList<Order> OrderBook::priced(const Catalogue &catalogue, bool withPictures) const
{
    // Held for the whole walk, design files included, so a place on another thread waits at its
    // next locked step until the list is done.
    const QMutexLocker lock(&mutex_);
    QList<Order> list;
    for (const IndexEntry &entry : index_) {
        const QMap<QByteArray, QString> &fields = entry.fields;
        // Names and prices come from the catalogue, never from the record.
        const Material *material = catalogue.material(fields.value("material"));
        const std::optional<int> price = material ? material->price(fields.value("size")) : std::nullopt;
        // An order whose material or size has left the catalogue is not listed, though its folder
        // stays.
        if (!price)
            continue;
        Order order;
        order.id = entry.id;
        order.material = material->code;
        order.materialName = material->name;
        order.size = fields.value("size");
        order.price = *price;
        order.time = QDateTime::fromString(fields.value("time"), Qt::ISODateWithMs);
        // The design is read from disk on each call; the cart gets by with the impression bytes in
        // the index and opens no file.
        if (withPictures) {
            const QString base = folder() + QLatin1Char('/') + entry.id + QLatin1Char('/');
            order.design = QImage(base + kDesignFile);
            order.impression = QImage::fromData(entry.impressionPng, "PNG");
        } else {
            order.impressionPng = entry.impressionPng;
        }
        list.append(order);
    }
    return list;
}

} // namespace shop_server
