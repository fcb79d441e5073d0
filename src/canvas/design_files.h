#pragma once
// Design files: the canvas bitmap itself as PNG (or BMP), recognised by its size and decoded
// by the canvas colour code. Also the autosave, the impression picture and the start-up load.

#include "seal_planes.h"

#include <QString>
#include <functional>

namespace koruvan {

struct FileReadResult
{
    bool accepted = false;
    QString whiteRedCaption; // new caption of the white/red switch when accepted
};

// Decodes the picture in the scratch bitmap into the canvas (FILE_READ). A foreign picture
// is reported with a message and changes nothing but the scratch bitmap.
FileReadResult FILE_READ(SealCanvas &canvas, SelectionDisplay display = {});

// Puts a picture into the scratch bitmap and runs FILE_READ.
FileReadResult readDesignPicture(SealCanvas &canvas, const QImage &picture, SelectionDisplay display = {});

// Replaces the file with bytes atomically (a crash or a full disk never leaves half a file);
// on failure shows a message naming the file and returns false.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);

// A design file read for opening: the picture, or the message that says why there is none.
struct DesignPicture
{
    QImage picture;
    QString failure;
    bool foreign = false; // a picture no design can be, told from its header
};

// Reads a design file without blocking on a special file. Only a whole PNG or BMP file is
// decoded, whatever its name says; a picture of a size no design has is refused from its
// header, and a file that ends early or holds another format is refused with the reason.
DesignPicture readDesignFile(const QString &path);

// Encodes the image (format "PNG" or "BMP") and writes it with writeFileAtomically.
bool writeImageFile(const QImage &image, const QString &path, const char *format);

QString autosavePath();
QString impressionPath();

enum class StartupLoad { Restored, Foreign, Unreadable, Composed };

// Start-up load: the autosave if there is one, otherwise composeDefault() builds a design.
// An autosave that cannot be decoded is moved aside, reported, and the design composed as
// at a first start.
StartupLoad startupLoad(SealCanvas &canvas, const std::function<void()> &composeDefault,
                        FileReadResult *result = nullptr);

// Open ("開く"): runs the open dialog and reads the chosen design; the strokes are re-read
// and the canvas re-rendered in every case.
FileReadResult openDesign(SealCanvas &canvas, SelectionDisplay display = {});

// Save ("保存"): runs the save dialog and writes the canvas bitmap; false if nothing was written.
bool saveDesign(SealCanvas &canvas);

bool writeAutosave(const SealCanvas &canvas);

// Writes the preview bitmap to "koruvan-out.png" and says where.
bool writeImpressionPicture(const SealCanvas &canvas);

} // namespace koruvan
