/*
 * Encodes a picture in memory in two passes. The first numbers the colours as they appear and
 * notes each pixel's number; the second gives giflib the colour table and the rows. giflib hands
 * its output to appendBytes, which gathers it in a byte array, so no file is involved. Failures go
 * through fail, which leaves a reason and returns an empty array.
 */
#include "shop-server/src/gif_writer.h"

#include <QHash>

#include <gif_lib.h>

#include <vector>

namespace shop_server {

namespace {

// UserData is the array given to EGifOpen. giflib takes a count other than length as a failed
// write.
int appendBytes(GifFileType *gif, const GifByteType *bytes, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(bytes), length);
    return length;
}

QByteArray fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return {};
}

} // namespace

QByteArray encodeGif(const QImage &source, QString *error)
{
    if (source.isNull())
        return fail(error, QStringLiteral("no picture"));
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();

    // Palette of the colours in use, in order of first appearance, and each pixel's entry.
    QHash<QRgb, int> entries;
    std::vector<QRgb> palette;
    std::vector<GifPixelType> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb colour = line[x] | 0xFF000000u;
            auto found = entries.constFind(colour);
            if (found == entries.constEnd()) {
                // Checked before the insert, so numbers stay within 0 to 255 and fit the one byte
                // of a GifPixelType.
                if (palette.size() == 256)
                    return fail(error, QStringLiteral("more than 256 colours"));
                found = entries.insert(colour, static_cast<int>(palette.size()));
                palette.push_back(colour);
            }
            pixels[static_cast<size_t>(y) * width + x] = static_cast<GifPixelType>(*found);
        }
    }

    // giflib wants a map whose size is a power of two: 5 colours need 3 bits and get a map of 8.
    const int bits = std::max(1, GifBitSize(static_cast<int>(palette.size())));
    ColorMapObject *map = GifMakeMapObject(1 << bits, nullptr);
    if (!map)
        return fail(error, QStringLiteral("out of memory"));
    for (size_t i = 0; i < palette.size(); ++i)
        map->Colors[i] = {static_cast<GifByteType>(qRed(palette[i])), static_cast<GifByteType>(qGreen(palette[i])),
                          static_cast<GifByteType>(qBlue(palette[i]))};

    QByteArray bytes;
    int status = 0;
    GifFileType *gif = EGifOpen(&bytes, appendBytes, &status);
    if (!gif) {
        GifFreeMapObject(map);
        return fail(error, QString::fromLatin1(GifErrorString(status)));
    }
    bool written = EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK &&
                   EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; written && y < height; ++y)
        written = EGifPutLine(gif, pixels.data() + static_cast<size_t>(y) * width, width) == GIF_OK;
    // Saved now because EGifCloseFile frees gif, and it has to run even after a failed row.
    const int writeError = gif->Error;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &status) != GIF_OK || !written)
        return fail(error, QString::fromLatin1(GifErrorString(written ? status : writeError)));
    return bytes;
}

} // namespace shop_server
