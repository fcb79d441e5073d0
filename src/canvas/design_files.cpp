/*
 * Moves designs between files and the canvas bitmaps. Reading checks a file's bytes, decodes them,
 * puts the picture into the scratch bitmap BMP3 and lets FILE_READ accept it by size, copy it to
 * BMP1 and have the canvas re-read. Writing encodes BMP1, or BMP5 for the impression, in memory
 * and hands the finished bytes to the atomic replacement. Start-up loading and the open command
 * share the reading path, and differ in what they do when it fails.
 */
#include "canvas/design_files.h"

#include "canvas/canvas_texts.h"
#include "canvas/design_file_check.h"
#include "canvas/file_safety.h"
#include "canvas/seal_sizes.h"
#include "canvas/utf8.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace koruvan {

namespace {

void drawOnScratch(SealCanvas &canvas, const QImage &picture)
{
    // The scratch bitmap takes the picture's own size, not the canvas's, because FILE_READ
    // recognises a design by that size alone.
    canvas.BMP3 = makeCanvasImage(picture.width(), picture.height());
    QPainter painter(&canvas.BMP3);
    painter.drawImage(QPoint(0, 0), picture);
}

// Extension of a chosen name, lower-cased: "png", "bmp", "" for none, or the other suffix.
QString extensionOf(const QString &path) { return QFileInfo(path).suffix().toLower(); }

} // namespace

FileReadResult FILE_READ(SealCanvas &canvas, SelectionDisplay display)
{
    // A reference, not a copy: once BMP3 is replaced below, this name means the new bitmap.
    const QImage &picture = canvas.BMP3;
    // A picture that is not square gets no index without its side being looked up.
    const auto index = picture.width() == picture.height() ? sizeIndexForDesignSide(picture.width()) : std::nullopt;
    if (!index) {
        // Refusal returns the scratch bitmap to canvas size; sizeIndex and BMP1 have not been
        // touched yet.
        canvas.BMP3CLEAR();
        canvas.BMP3 = makeCanvasImage(canvas.width(), canvas.height());
        return {false, utf8(canvas_texts::kForeignFile)};
    }
    canvas.sizeIndex = *index;
    canvas.BMP1 = makeCanvasImage(picture.width(), picture.height());
    {
        // The inner scope ends the painter before BMP1 is read back; an image should not be used
        // elsewhere while a painter is active on it.
        QPainter painter(&canvas.BMP1);
        painter.drawImage(QRect(0, 0, picture.width(), picture.height()), picture);
    }
    // Must come after the copy into BMP1, since this discards the picture being read.
    canvas.BMP3 = makeCanvasImage(canvas.width(), canvas.height());
    canvas.rereadAndRender(SealCanvas::ReadBack::WholeDesign, display);
    return {true, QString()};
}

FileReadResult readDesignPicture(SealCanvas &canvas, const QImage &picture, SelectionDisplay display)
{
    drawOnScratch(canvas, picture);
    return FILE_READ(canvas, display);
}

FileOutcome writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QString reason = replaceFileContents(path, bytes);
    if (reason.isEmpty())
        return {true, QString()};
    // Both values go into one arg call, so a "%1" or "%2" inside the path is not taken for a
    // placeholder.
    return {false, utf8(canvas_texts::kCannotWrite).arg(path, reason)};
}

DesignPicture readDesignFile(const QString &path)
{
    DesignPicture result;
    // Comes before the open, which could wait forever on a FIFO.
    const QString reason = unreadableReason(path);
    if (!reason.isEmpty()) {
        result.failure = utf8(canvas_texts::kCannotReadBecause).arg(path, reason);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = utf8(canvas_texts::kCannotReadBecause).arg(path, file.errorString());
        return result;
    }
    // No design comes near this; a larger file is refused before it is read.
    constexpr qint64 kLargestDesignFile = 16 * 1024 * 1024;
    if (file.size() > kLargestDesignFile) {
        result.foreign = true;
        result.failure = utf8(canvas_texts::kForeignFile);
        return result;
    }
    // The cap holds even if the file has grown since its size was checked.
    const QByteArray bytes = file.read(kLargestDesignFile);
    // A failed read also just returns fewer bytes, so the error state is asked for explicitly;
    // otherwise it would pass for a file cut short.
    if (file.error() != QFileDevice::NoError) {
        result.failure = utf8(canvas_texts::kCannotReadBecause).arg(path, file.errorString());
        return result;
    }

    // The header decides before any pixel is decoded: the format by content, not by name, a
    // size no design has, and whether every declared byte is there.
    const DesignFileCheck check = checkDesignFileBytes(bytes);
    // Size is judged before the verdict, so a 640 x 480 PNG that is also cut short is reported as
    // foreign, not as cut short. When the header gave no size, the QSize is invalid and the
    // verdict alone decides. The distinction matters to startupLoad, which moves an undecodable
    // autosave aside but leaves a foreign one in place.
    if (check.size.isValid() &&
        (check.size.width() != check.size.height() || !sizeIndexForDesignSide(check.size.width()))) {
        result.foreign = true;
        result.failure = utf8(canvas_texts::kForeignFile);
        return result;
    }
    switch (check.verdict) {
    case DesignFileCheck::Verdict::Whole:
        break;
    case DesignFileCheck::Verdict::OtherFormat:
        result.failure = utf8(canvas_texts::kCannotReadBecause).arg(path, utf8(canvas_texts::kNotADesignFormat));
        return result;
    case DesignFileCheck::Verdict::CutShort:
        result.failure = utf8(canvas_texts::kCannotReadBecause).arg(path, utf8(canvas_texts::kCutShort));
        return result;
    case DesignFileCheck::Verdict::Damaged:
        result.failure = utf8(canvas_texts::kCannotReadBecause).arg(path, utf8(canvas_texts::kDamagedFile));
        return result;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, check.format);
    // Holds the reader to the format the check found, instead of letting it probe the content
    // again.
    reader.setDecideFormatFromContent(false);
    result.picture = reader.read();
    // Callers test the picture for null, so a decoder failure must leave a reason here as well.
    if (result.picture.isNull())
        result.failure = utf8(canvas_texts::kCannotReadBecause).arg(path, reader.errorString());
    return result;
}

FileOutcome writeImageFile(const QImage &image, const QString &path, const char *format)
{
    // Encoding into memory first means a failing encoder never touches the existing file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return {false, utf8(canvas_texts::kCannotWrite).arg(path, QStringLiteral("encoder failed"))};
    return writeFileAtomically(path, bytes);
}

QString autosavePath(const QString &home) { return home + QLatin1String(canvas_texts::kAutosaveName); }
QString recoveryPath(const QString &home) { return home + QLatin1String(canvas_texts::kRecoveryName); }
QString impressionPath(const QString &home) { return home + QLatin1String(canvas_texts::kImpressionName); }

StartupLoad startupLoad(SealCanvas &canvas, const QString &home, const std::function<void()> &composeDefault,
                        FileReadResult *result, QStringList *messages)
{
    QStringList ignored;
    QStringList &say = messages ? *messages : ignored;
    const QString path = autosavePath(home);
    if (!QFileInfo::exists(path)) {
        // A missing autosave is an ordinary first start: no message is added and *result stays as
        // the caller set it.
        composeDefault();
        return StartupLoad::Composed;
    }
    const DesignPicture file = readDesignFile(path);
    if (file.foreign) {
        say << file.failure;
        return StartupLoad::Foreign;
    }
    if (file.picture.isNull()) {
        // Keep the unreadable file for recovery; the next autosave would overwrite it.
        QString aside = home + QLatin1String(canvas_texts::kUnreadableAutosaveName);
        // Looks for a free name, since QFile::rename does not overwrite an existing file. If the
        // first name is taken, it tries koruvan-unreadable-2.png, then -3, and so on, so earlier
        // rescued files are kept.
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = home + QStringLiteral("koruvan-unreadable-%1.png").arg(n);
        QFile::rename(path, aside);
        say << utf8(canvas_texts::kAutosaveUnreadable).arg(path, aside) + QLatin1Char('\n') + file.failure;
        // Then as a first start: a featureless canvas would only lead to an empty NC program.
        composeDefault();
        return StartupLoad::Unreadable;
    }
    const FileReadResult read = readDesignPicture(canvas, file.picture);
    // Filled only when a picture was decoded; the earlier returns leave it alone.
    if (result)
        *result = read;
    if (!read.message.isEmpty())
        say << read.message;
    return read.accepted ? StartupLoad::Restored : StartupLoad::Foreign;
}

QString designFileFilter() { return utf8(canvas_texts::kPictureFilter); }

FileReadResult openDesignFile(SealCanvas &canvas, const QString &path, SelectionDisplay display)
{
    FileReadResult result;
    if (!path.isEmpty()) {
        const QString extension = extensionOf(path);
        // The ending only decides whether the file is tried; readDesignFile goes by content, so a
        // BMP named .png still opens. An empty path or another ending leaves the result unaccepted
        // with an empty message.
        if (extension == QLatin1String("png") || extension == QLatin1String("bmp")) {
            const DesignPicture file = readDesignFile(path);
            if (file.picture.isNull())
                result.message = file.failure;
            else
                result = readDesignPicture(canvas, file.picture, display);
        }
    }
    // After an accepted picture this is a second pass, following the WholeDesign one in FILE_READ.
    canvas.rereadAndRender(SealCanvas::ReadBack::Strokes, display);
    return result;
}

QString designSavePath(const QString &chosen)
{
    // "seal" becomes "seal.png", while "seal.v2" already counts as having the ending "v2", stays
    // as it is and is then refused by saveDesignFile.
    return extensionOf(chosen).isEmpty() ? chosen + QLatin1String(".png") : chosen;
}

FileOutcome saveDesignFile(const SealCanvas &canvas, const QString &chosen)
{
    // A cancelled dialog gives ok = false with an empty message, which tells it apart from a real
    // failure.
    if (chosen.isEmpty())
        return {};
    const QString path = designSavePath(chosen);
    const QString extension = extensionOf(path);
    if (extension != QLatin1String("png") && extension != QLatin1String("bmp"))
        return {false, utf8(canvas_texts::kUnknownExtension).arg(path)};
    // Only the two endings are left at this point, so anything but png is bmp.
    return writeImageFile(canvas.BMP1, path, extension == QLatin1String("png") ? "PNG" : "BMP");
}

FileOutcome writeAutosave(const SealCanvas &canvas, const QString &home)
{
    return writeImageFile(canvas.BMP1, autosavePath(home), "PNG");
}

FileOutcome writeRecovery(const SealCanvas &canvas, const QString &home)
{
    // Goes to a file of its own, so the autosave keeps its contents and time for recoveryIsNewer
    // to compare.
    return writeImageFile(canvas.BMP1, recoveryPath(home), "PNG");
}

bool recoveryIsNewer(const QString &home)
{
    const QFileInfo recovery(recoveryPath(home)), autosave(autosavePath(home));
    if (!recovery.exists())
        return false;
    // Equal times count as not newer, so the autosave wins a tie.
    return !autosave.exists() || recovery.lastModified() > autosave.lastModified();
}

FileOutcome writeImpressionPicture(const SealCanvas &canvas, const QString &home)
{
    const QString path = impressionPath(home);
    FileOutcome written = writeImageFile(canvas.BMP5, path, "PNG");
    // Only success replaces the message; a failure keeps the reason from writeImageFile.
    if (written)
        written.message = path + utf8(canvas_texts::kSavedAs);
    return written;
}

} // namespace koruvan
