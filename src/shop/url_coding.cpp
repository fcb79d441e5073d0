/*
 * Codes text as a query value, byte by byte. The QString form converts to UTF-8 and uses the byte
 * form.
 */
#include "shop/url_coding.h"

namespace koruvan {

namespace {
bool inSafeMask(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '*' || byte == '-' || byte == '.' || byte == '@' || byte == '_';
}
} // namespace

QByteArray ENCODEURL(const QByteArray &URL)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(URL.size() * 3);
    for (const char c : URL) {
        // A plain char may be negative, which would give a wrong index into kHex. Byte 0xE5 gives
        // 14 and 5, hence "%E5".
        const auto byte = static_cast<unsigned char>(c);
        if (inSafeMask(byte)) {
            encoded += c;
        } else if (byte == ' ') {
            // A literal plus is coded as "%2B", so the two stay distinct.
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

QString ENCODEURL(const QString &URL) { return QString::fromLatin1(ENCODEURL(URL.toUtf8())); }

} // namespace koruvan
