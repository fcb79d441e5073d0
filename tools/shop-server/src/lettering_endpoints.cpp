// The lettering pictures: "/syotaiimage2.php" (round seals) and "/syotaiimagekaku2.php"
// (square seals) with the keys sei, mei, muki, syotai and size (the face in pixels). The
// answer is a GIF of the seal's image (face plus 20 pixels on every side), green lettering
// on black. An unknown typeface or direction falls back to the first item; a size that is
// not a seal size of that shape is refused with 400.
#include "shop-server/src/gif_writer.h"
#include "shop-server/src/shop_server.h"

#include "lettering/seal_lettering.h"
#include "shop/shop_paths.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>

namespace shop_server {

namespace {

using namespace koruvan;
using Code = QHttpServerResponse::StatusCode;

QHttpServerResponse refuse(const QString &reason, Code code = Code::BadRequest)
{
    return QHttpServerResponse(QByteArray("text/plain"), reason.toUtf8() + '\n', code);
}

QHttpServerResponse letteringPicture(const ShopServer &server, const QHttpServerRequest &request, bool square)
{
    using namespace shop_paths;
    const QString sizeText = queryValue(request, kSizeKey);
    bool isNumber = false;
    const int face = sizeText.toInt(&isNumber);
    if (!isNumber || !lettering::isListedFace(face, square))
        return refuse(square ? QStringLiteral("size is not the face of a square seal size in pixels")
                             : QStringLiteral("size is not the face of a round seal size in pixels"));

    lettering::LetteringRequest name;
    name.surname = queryValue(request, kSurnameKey);
    name.givenName = queryValue(request, kGivenNameKey);
    name.typeface = lettering::parseTypeface(queryValue(request, kTypefaceKey)).value_or(lettering::Typeface::Tensho);
    name.direction = lettering::parseDirection(queryValue(request, kDirectionKey)).value_or(lettering::Direction::Tate);
    name.facePixels = face;
    name.square = square;
    name.fontFiles = server.options().fonts;

    const lettering::LetteringResult result = lettering::renderSealLettering(name);
    if (!result.ok())
        return refuse(result.error, Code::InternalServerError);
    QString error;
    const QByteArray gif = encodeGif(result.image, &error);
    if (gif.isEmpty())
        return refuse(error, Code::InternalServerError);
    return QHttpServerResponse(QByteArray("image/gif"), gif);
}

} // namespace

void addLetteringRoutes(ShopServer &server)
{
    server.http().route(QLatin1String(shop_paths::kRoundLettering), [&server](const QHttpServerRequest &request) {
        return letteringPicture(server, request, false);
    });
    server.http().route(QLatin1String(shop_paths::kSquareLettering), [&server](const QHttpServerRequest &request) {
        return letteringPicture(server, request, true);
    });
}

} // namespace shop_server
