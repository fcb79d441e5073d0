#include "canvas/design_file_check.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace koruvan {

namespace {

using Verdict = DesignFileCheck::Verdict;

// The caller makes sure that four bytes exist at the offset. They are read unsigned and widened
// before shifting, so a high byte cannot turn the result negative; 00 00 01 F4 gives 500.
quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint32 littleEndian32(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint16 littleEndian16(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

// CRC-32 as PNG chunks carry it.
quint32 chunkCrc(const char *data, qsizetype length)
{
    // Built once, on the first call. Entry n holds the result of eight single-bit steps on n, so
    // the loop below handles a whole byte per lookup.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xffffffffu;
    for (qsizetype i = 0; i < length; ++i)
        crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

DesignFileCheck checkPng(const QByteArray &bytes)
{
    DesignFileCheck check;
    check.format = "png";
    const qsizetype end = bytes.size();
    // Signature, then IHDR: length, type, width, height, five one-byte fields, CRC.
    if (end < 8 + 8 + 13 + 4) {
        check.verdict = Verdict::CutShort;
        return check;
    }
    if (bigEndian32(bytes, 8) != 13 || bytes.mid(12, 4) != "IHDR") {
        check.verdict = Verdict::Damaged;
        return check;
    }
    const quint32 width = bigEndian32(bytes, 16);
    const quint32 height = bigEndian32(bytes, 20);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) {
        check.verdict = Verdict::Damaged;
        return check;
    }
    check.size = QSize(int(width), int(height));

    bool sawData = false;
    // The walk starts at IHDR again so that its checksum is tested too. With length 13 at offset
    // 8, the CRC covers 17 bytes from offset 12 and sits at 29, and the next chunk starts at 33.
    for (qsizetype at = 8;;) {
        // A chunk takes 12 bytes besides its data. Running out here, even exactly at the end of a
        // chunk, means IEND never came.
        if (end - at < 12) {
            check.verdict = Verdict::CutShort;
            return check;
        }
        const quint32 length = bigEndian32(bytes, at);
        if (length > 0x7fffffffu) {
            check.verdict = Verdict::Damaged;
            return check;
        }
        if (end - at - 12 < qsizetype(length)) {
            check.verdict = Verdict::CutShort;
            return check;
        }
        const QByteArray type = bytes.mid(at + 4, 4);
        if (chunkCrc(bytes.constData() + at + 4, 4 + qsizetype(length)) != bigEndian32(bytes, at + 8 + length)) {
            check.verdict = Verdict::Damaged;
            return check;
        }
        if (type == "IDAT")
            sawData = true;
        if (type == "IEND") {
            // Bytes after IEND are not looked at, and an end without an IDAT chunk counts as
            // damage.
            check.verdict = sawData ? Verdict::Whole : Verdict::Damaged;
            return check;
        }
        at += 12 + qsizetype(length);
    }
}

// Walks run-length coded pixel data (RLE8 with bits 8, RLE4 with bits 4) from its start to its
// end-of-picture code: a stream that stops before that code ends early; a run, a literal or a
// jump that leaves the picture, or a row or code after the last row, is damage. Decoders
// would clip such data or fill the rest with blank pixels without a word.
Verdict walkRunLengthData(QByteArrayView data, qint64 width, qint64 height, int bitsPerPixel)
{
    qint64 x = 0, y = 0;
    qsizetype at = 0;
    const auto pixelBytes = [bitsPerPixel](qint64 pixels) { return bitsPerPixel == 8 ? pixels : (pixels + 1) / 2; };
    while (true) {
        if (data.size() - at < 2)
            return Verdict::CutShort;
        const auto first = static_cast<unsigned char>(data[at]);
        const auto second = static_cast<unsigned char>(data[at + 1]);
        at += 2;
        if (first > 0) { // a run of one value (or of two alternating nibbles)
            if (y >= height || x + first > width)
                return Verdict::Damaged;
            x += first;
            continue;
        }
        switch (second) {
        case 0: // end of row
            if (y >= height)
                return Verdict::Damaged;
            x = 0;
            ++y;
            break;
        case 1: // end of picture
            return Verdict::Whole;
        case 2: { // jump right and up
            if (data.size() - at < 2)
                return Verdict::CutShort;
            x += static_cast<unsigned char>(data[at]);
            y += static_cast<unsigned char>(data[at + 1]);
            at += 2;
            if (x > width || y > height || (y == height && x > 0))
                return Verdict::Damaged;
            break;
        }
        default: { // literal pixels, padded to a whole number of 16-bit words
            if (y >= height || x + second > width)
                return Verdict::Damaged;
            const qint64 bytes = (pixelBytes(second) + 1) & ~qint64(1);
            if (data.size() - at < bytes)
                return Verdict::CutShort;
            at += static_cast<qsizetype>(bytes);
            x += second;
            break;
        }
        }
    }
}

DesignFileCheck checkBmp(const QByteArray &bytes)
{
    DesignFileCheck check;
    check.format = "bmp";
    const qsizetype end = bytes.size();
    constexpr qsizetype kFileHeader = 14;
    if (end < kFileHeader + 4) {
        check.verdict = Verdict::CutShort;
        return check;
    }
    const quint32 declaredFileSize = littleEndian32(bytes, 2);
    const quint32 pixelOffset = littleEndian32(bytes, 10);
    const quint32 infoSize = littleEndian32(bytes, kFileHeader);
    if (infoSize != 12 && (infoSize < 40 || infoSize > 124)) {
        check.verdict = Verdict::Damaged;
        return check;
    }
    if (end < kFileHeader + qsizetype(infoSize)) {
        check.verdict = Verdict::CutShort;
        return check;
    }
    qint64 width, height;
    quint16 bitsPerPixel;
    quint32 compression = 0;
    quint32 dataSize = 0;
    if (infoSize == 12) {
        width = littleEndian16(bytes, 18);
        height = littleEndian16(bytes, 20);
        bitsPerPixel = littleEndian16(bytes, 24);
    } else {
        width = qint32(littleEndian32(bytes, 18));
        // A negative height is a picture stored top row first.
        height = std::llabs(qint64(qint32(littleEndian32(bytes, 22))));
        bitsPerPixel = littleEndian16(bytes, 28);
        compression = littleEndian32(bytes, 30);
        dataSize = littleEndian32(bytes, 34);
    }
    if (width <= 0 || height <= 0 || width > 0x7fffffff || height > 0x7fffffff) {
        check.verdict = Verdict::Damaged;
        return check;
    }
    check.size = QSize(int(width), int(height));
    if (pixelOffset < kFileHeader + infoSize) {
        check.verdict = Verdict::Damaged;
        return check;
    }

    qint64 needed;
    switch (compression) {
    case 0: // uncompressed rows, each padded to four bytes
    case 3: // the same with colour masks
    case 6:
        if (bitsPerPixel == 0 || bitsPerPixel > 32) {
            check.verdict = Verdict::Damaged;
            return check;
        }
        needed = qint64(pixelOffset) + (width * bitsPerPixel + 31) / 32 * 4 * height;
        break;
    case 1: // run-length coded: only the declared lengths tell where the data ends
    case 2:
        if (dataSize == 0 && declaredFileSize <= pixelOffset) {
            check.verdict = Verdict::Damaged;
            return check;
        }
        if ((compression == 1 && bitsPerPixel != 8) || (compression == 2 && bitsPerPixel != 4)) {
            check.verdict = Verdict::Damaged;
            return check;
        }
        needed = dataSize != 0 ? qint64(pixelOffset) + dataSize : qint64(declaredFileSize);
        if (end < needed) {
            check.verdict = Verdict::CutShort;
            return check;
        }
        check.verdict = walkRunLengthData(QByteArrayView(bytes).sliced(pixelOffset, needed - pixelOffset), width,
                                          height, bitsPerPixel);
        return check;
    default: // JPEG or PNG inside a bitmap: no design is stored so
        check.verdict = Verdict::OtherFormat;
        check.format = nullptr;
        return check;
    }
    check.verdict = end < needed ? Verdict::CutShort : Verdict::Whole;
    return check;
}

} // namespace

DesignFileCheck checkDesignFileBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return checkPng(bytes);
    if (bytes.startsWith("BM"))
        return checkBmp(bytes);
    // Nothing, or the first bytes of a signature: a file cut off at its very start.
    static const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
    // The three bytes 89 50 4E count as cut short, while an unrelated start falls through to the
    // default result. A bare BM has already gone to checkBmp, which finds it too short.
    if (bytes.isEmpty() || kPngSignature.startsWith(bytes) || bytes == "B")
        return {DesignFileCheck::Verdict::CutShort, nullptr, {}};
    return {};
}

} // namespace koruvan
