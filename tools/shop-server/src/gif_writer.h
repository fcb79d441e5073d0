#pragma once
// GIF encoding with giflib (Qt reads GIF but cannot write it).

#include <QByteArray>
#include <QImage>
#include <QString>

namespace shop_server {

// The image as a GIF of at most 256 colours, without transparency. Empty, with a reason in
// error, when the image has more colours or giflib fails.
QByteArray encodeGif(const QImage &image, QString *error = nullptr);

} // namespace shop_server
