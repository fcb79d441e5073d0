#include "shop/cp932_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace koruvan {

// "windows-31j" is CP932 by its registered name (the ICU converter behind Qt knows it).
static constexpr char kCp932[] = "windows-31j";

QString fromCp932(const QByteArray &bytes)
{
    QStringDecoder decoder(kCp932);
    if (!decoder.isValid())
        decoder = QStringDecoder("Shift_JIS");
    return decoder.decode(bytes);
}

QByteArray toCp932(const QString &text)
{
    QStringEncoder encoder(kCp932);
    if (!encoder.isValid())
        encoder = QStringEncoder("Shift_JIS");
    return encoder.encode(text);
}

} // namespace koruvan
