/*
 * Produces the lettering picture of a name seal, from the shop's answer or the built-in engine,
 * and places it on the canvas. composeNameSeal passes the fetched answer to fetchedLettering,
 * which writes it to the home folder, reads it back through readLetteringPicture and turns to
 * orBuiltIn when no usable picture results; offlineLettering goes straight to orBuiltIn. A
 * CompositionOutcome travels with the picture and records what went wrong, and notice() makes the
 * user's sentence from it. The composing functions do not call nameCannotBeLettered or
 * nameClosesUp, so a caller that wants those checks runs them itself.
 */
#include "shop/name_composer.h"

#include "canvas/file_safety.h"
#include "lettering/glyph_outlines.h"
#include "lettering/lettering_layout.h"
#include "canvas/numbers.h"
#include "lettering/seal_lettering.h"
#include "canvas/seal_sizes.h"
#include "platform/settings.h"
#include "shop/shop_texts.h"
#include "shop/web_access.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace koruvan {

NameSealInputs sampleNameSeal()
{
    NameSealInputs inputs;
    inputs.surname = QString::fromUtf8(shop_texts::kSampleSurname);
    inputs.givenName = QString::fromUtf8(shop_texts::kSampleGivenName);
    return inputs; // 篆書, 縦, 10 mm round
}

QString CompositionOutcome::notice() const
{
    switch (lettering) {
    case Lettering::FromShop:
    case Lettering::Offline:
        return {};
    case Lettering::BuiltIn:
        // Tested before the switch because here the fetch itself succeeded: fetchFailure is still
        // None, and the switch would give the sentence for an unreachable shop.
        if (problemIsAnswer)
            return QString::fromUtf8(shop_texts::kUsablePictureMissing);
        switch (fetchFailure) {
        case FetchResult::Failure::Status:
            return QString::fromUtf8(shop_texts::kStatusBuiltIn).arg(fetchStatus);
        case FetchResult::Failure::TooLarge:
            return QString::fromUtf8(shop_texts::kTooLargeBuiltIn);
        case FetchResult::Failure::TimedOut:
            return QString::fromUtf8(shop_texts::kTimedOutBuiltIn);
        case FetchResult::Failure::FileWrite:
            return QString::fromUtf8(shop_texts::kWriteFailedBuiltIn).arg(unwrittenFile, writeReason);
        default:
            return QString::fromUtf8(shop_texts::kUnreachableBuiltIn);
        }
    case Lettering::None:
        return QString::fromUtf8(shop_texts::kNoLettering);
    }
    return {};
}

namespace {

// The input callback of giflib. UserData is the QByteArray passed to DGifOpen, and the bytes
// handed out are removed from its front, so its size is what remains to be read. With 5 bytes left
// and 8 asked for it returns 5, and 0 after that, which is how a cut-off file shows itself to the
// decoder.
int readFromBuffer(GifFileType *gif, GifByteType *into, int length)
{
    auto *bytes = static_cast<QByteArray *>(gif->UserData);
    const int taken = static_cast<int>(std::min<qsizetype>(length, bytes->size()));
    std::memcpy(into, bytes->constData(), static_cast<size_t>(taken));
    bytes->remove(0, taken);
    return taken;
}

// Whether the GIF decodes to its trailer with every pixel of a first picture of the given
// side: a picture cut off anywhere, even right after a byte that looks like the trailer,
// fails here, where the picture reader would fill the missing rows with blank.
bool decodesWhole(const QString &path, int side)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    int error = 0;
    // The decoder keeps the pointer to bytes, so the array has to live until DGifCloseFile.
    GifFileType *gif = DGifOpen(&bytes, readFromBuffer, &error);
    if (!gif)
        return false;
    // ImageCount is tested before SavedImages[0] is touched, since a GIF without pictures has no
    // such entry. Both the screen and the first picture must have the full side, so a small
    // picture on a full-size screen fails too.
    const bool whole = DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1 && gif->SWidth == side &&
                       gif->SHeight == side && gif->SavedImages[0].ImageDesc.Width == side &&
                       gif->SavedImages[0].ImageDesc.Height == side;
    DGifCloseFile(gif, &error);
    return whole;
}

} // namespace

QString nameCannotBeLettered(const NameSealInputs &inputs)
{
    std::u32string characters;
    // The characters are counted on the lines the layout makes of the name, and as whole code
    // points: a rare kanji that takes two QString units counts once towards the limit.
    for (const std::u32string &line : lettering::letteringLines(inputs.surname, inputs.givenName))
        characters += line;
    if (characters.empty())
        return QString::fromUtf8(shop_texts::kNameEmpty);
    if (characters.size() > static_cast<size_t>(kMostNameCharacters))
        return QString::fromUtf8(shop_texts::kNameTooLong).arg(characters.size()).arg(kMostNameCharacters);
    // Every character must come from a font that has that very character: it is never
    // replaced by another one or drawn as a box.
    lettering::LetteringRequest request;
    // An index outside the list leaves the request's default typeface, as in letteringRequestFor.
    if (inputs.typeface >= 0 && inputs.typeface < lettering::kTypefaceCount)
        request.typeface = static_cast<lettering::Typeface>(inputs.typeface);
    // Holds each character without a font once, in order of first appearance, so a name that
    // repeats one does not repeat it in the message.
    std::u32string missing;
    for (const char32_t character : characters)
        if (lettering::fontFileForCharacter(request, character).isEmpty() &&
            missing.find(character) == std::u32string::npos)
            missing.push_back(character);
    if (missing.empty())
        return {};
    return QString::fromUtf8(shop_texts::kNameNotDrawable)
        .arg(QString::fromUcs4(missing.data(), static_cast<qsizetype>(missing.size())));
}

QString letteringPicturePath(const QString &home) { return home + QLatin1String(kLetteringPictureName); }

QImage readLetteringPicture(const QString &path, int sizeIndex, QString *problem)
{
    QImageReader reader(path, "gif");
    reader.setAutoTransform(false);
    const int expected = canvasSideForMm(sealSize(sizeIndex).mm);
    // Judge the size before decoding: a picture larger than the planes is never read.
    const QSize announced = reader.size();
    // When the reader cannot tell the size in advance, this check is passed over and the one after
    // decoding decides.
    if (announced.isValid() && (announced.width() != expected || announced.height() != expected)) {
        *problem = QStringLiteral("the lettering picture is %1 x %2 pixels, not %3 x %3")
                       .arg(announced.width())
                       .arg(announced.height())
                       .arg(expected);
        return {};
    }
    QImage picture = reader.read();
    // Only a picture that Qt could read is checked again with giflib; for a null one the next test
    // reports the reader's own reason instead.
    if (!picture.isNull() && !decodesWhole(path, expected)) {
        // Qt decodes a cut-off GIF into a picture with the missing part blank.
        *problem = QStringLiteral("the GIF picture is cut off");
        return {};
    }
    if (picture.isNull()) {
        *problem = QStringLiteral("the answer is not a readable GIF picture (%1)").arg(reader.errorString());
        return {};
    }
    if (picture.width() != expected || picture.height() != expected || expected > kPlaneSide) {
        *problem = QStringLiteral("the lettering picture is %1 x %2 pixels, not %3 x %3")
                       .arg(picture.width())
                       .arg(picture.height())
                       .arg(expected);
        return {};
    }
    return picture;
}

namespace {

// Translates the user's inputs into the engine's request. Both builtInLettering and nameClosesUp
// go through it, so the legibility check judges the same fonts, direction and size that are drawn.
lettering::LetteringRequest letteringRequestFor(const NameSealInputs &inputs)
{
    lettering::LetteringRequest request;
    request.surname = inputs.surname;
    request.givenName = inputs.givenName;
    // An empty selection sends an empty code to the shop; here it means the first item.
    if (inputs.typeface >= 0 && inputs.typeface < lettering::kTypefaceCount)
        request.typeface = static_cast<lettering::Typeface>(inputs.typeface);
    if (inputs.direction >= 0 && inputs.direction < lettering::kDirectionCount)
        request.direction = static_cast<lettering::Direction>(inputs.direction);
    request.setSizeIndex(inputs.sizeIndex);
    // A font of the user's own per typeface: "lettering/font/CODE" in the settings.
    const auto settings = programSettings();
    // The settings are read again for each request, so a changed font counts from the next
    // composition on. A file for which checkFontFile gives a reason is passed over without a
    // message, and that typeface keeps the request's own font entry.
    for (int i = 0; i < lettering::kTypefaceCount; ++i) {
        const QString code = lettering::typefaceCode(static_cast<lettering::Typeface>(i));
        const QString file = settings->value(QLatin1String(shop_texts::kFontSettingPrefix) + code).toString();
        if (!file.isEmpty() && lettering::checkFontFile(file).isEmpty())
            request.fontFiles[static_cast<size_t>(i)] = file;
    }
    return request;
}

// "12mm", "角12mm"
QString sizeInMessage(int sizeIndex)
{
    const SealSize &size = sealSize(sizeIndex);
    return (size.square ? QStringLiteral("角") : QString()) + formatReal(size.mm) + QStringLiteral("mm");
}

} // namespace

QString nameClosesUp(const NameSealInputs &inputs)
{
    const lettering::LetteringRequest request = letteringRequestFor(inputs);
    const std::optional<char32_t> closed = lettering::closedUpCharacter(request);
    if (!closed)
        return {};
    const QString character = QString::fromUcs4(&*closed, 1);
    const bool square = isSquareIndex(inputs.sizeIndex);
    // Tries the following sizes one by one and stops where the shape changes, so a round seal is
    // never told to become a square one. Should index 2 close up, 3 is tried next, and the first
    // size at which the whole name stays open is named in the message.
    for (int larger = inputs.sizeIndex + 1; larger < kSizeCount && isSquareIndex(larger) == square; ++larger) {
        lettering::LetteringRequest biggerRequest = request;
        // A copy of the first request with only the size changed, so name, typeface and fonts stay
        // comparable and the settings are not read again.
        biggerRequest.setSizeIndex(larger);
        if (!lettering::closedUpCharacter(biggerRequest))
            return QString::fromUtf8(shop_texts::kStrokesMerge)
                .arg(character, sizeInMessage(inputs.sizeIndex), sizeInMessage(larger));
    }
    // Reached when no larger size of this shape helps, and also when the chosen size is already
    // the last of its shape.
    return QString::fromUtf8(shop_texts::kStrokesMergeAtEverySize).arg(character, sizeInMessage(inputs.sizeIndex));
}

QImage builtInLettering(const NameSealInputs &inputs, QString *problem)
{
    const lettering::LetteringRequest request = letteringRequestFor(inputs);
    const lettering::LetteringResult result = lettering::renderSealLettering(request);
    if (!result.ok()) {
        *problem = result.error;
        return {};
    }
    return result.image;
}

namespace {

// The shop's picture when there is one, otherwise the built-in engine's.
void orBuiltIn(const NameSealInputs &inputs, ComposedLettering &composed)
{
    if (!composed.picture.isNull())
        return;
    CompositionOutcome &outcome = composed.outcome;
    QString builtInProblem;
    composed.picture = builtInLettering(inputs, &builtInProblem);
    outcome.lettering =
        composed.picture.isNull() ? CompositionOutcome::Lettering::None : CompositionOutcome::Lettering::BuiltIn;
    // Appended, not assigned: after a failed fetch the problem already holds the shop's reason,
    // and the log then shows both.
    if (composed.picture.isNull())
        outcome.problem += QStringLiteral("; built-in lettering: ") + builtInProblem;
}

} // namespace

CompositionOutcome composeNameSeal(SealCanvas &canvas, const NameSealInputs &inputs, const QString &home,
                                   SelectionDisplay display)
{
    const ComposedLettering composed = fetchedLettering(inputs, httpGet(letteringUrl(inputs)), home);
    // Placed even when the picture is null, which leaves the frame without lettering.
    placeLettering(canvas, composed.picture, inputs.sizeIndex, display);
    return composed.outcome;
}

ComposedLettering fetchedLettering(const NameSealInputs &inputs, const FetchResult &fetched, const QString &home)
{
    ComposedLettering composed;
    CompositionOutcome &outcome = composed.outcome;
    outcome.url = letteringUrl(inputs);
    const QString path = letteringPicturePath(home);
    // Removed whatever the fetch gave, and before anything can return early.
    QFile::remove(path);

    if (!fetched.ok()) {
        outcome.problem = fetched.error;
        outcome.fetchFailure = fetched.failure;
        outcome.fetchStatus = fetched.status;
    } else if (const QString failure = replaceFileContents(path, fetched.body); !failure.isEmpty()) {
        outcome.problem = QStringLiteral("cannot write %1: %2").arg(path, failure);
        outcome.fetchFailure = FetchResult::Failure::FileWrite;
        outcome.unwrittenFile = path;
        outcome.writeReason = failure;
    } else {
        // Read back from the file just written, so the picture judged is the one that was kept. A
        // refused answer stays on disk under that name, although its picture is not used.
        composed.picture = readLetteringPicture(path, inputs.sizeIndex, &outcome.problem);
        outcome.problemIsAnswer = composed.picture.isNull();
    }
    // Runs after all three branches; it does nothing if the shop's picture was usable.
    orBuiltIn(inputs, composed);
    return composed;
}

ComposedLettering offlineLettering(const NameSealInputs &inputs)
{
    ComposedLettering composed;
    orBuiltIn(inputs, composed);
    // orBuiltIn writes its reason as an addition to a shop failure, and here there was none. If
    // the engine failed as well, lettering stays None and notice() still has a sentence for it.
    composed.outcome.problem.clear();
    if (composed.outcome.lettering == CompositionOutcome::Lettering::BuiltIn)
        composed.outcome.lettering = CompositionOutcome::Lettering::Offline;
    return composed;
}

CompositionOutcome composeBuiltInNameSeal(SealCanvas &canvas, const NameSealInputs &inputs, SelectionDisplay display)
{
    const ComposedLettering composed = offlineLettering(inputs);
    placeLettering(canvas, composed.picture, inputs.sizeIndex, display);
    return composed.outcome;
}

} // namespace koruvan
