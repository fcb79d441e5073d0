#pragma once
// Design files: the canvas bitmap itself as PNG (or BMP), recognised by its size and decoded
// by the canvas colour code. Also the autosave, the impression picture and the start-up load.

#include "canvas/seal_planes.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace koruvan {

// What a file operation came to, for the caller to show: ok, and the sentence for the user
// (why it failed, or where a file was written; empty when there is nothing to say).
struct FileOutcome
{
    bool ok = false;
    QString message;
    explicit operator bool() const { return ok; }
};

struct FileReadResult
{
    bool accepted = false;
    QString message; // why a picture was not accepted; empty otherwise
};

// Decodes the picture in the scratch bitmap into the canvas (FILE_READ). A foreign picture
// changes nothing but the scratch bitmap; the result's message says why.
FileReadResult FILE_READ(SealCanvas &canvas, SelectionDisplay display = SelectionDisplay::None);

// Puts a picture into the scratch bitmap and runs FILE_READ.
FileReadResult readDesignPicture(SealCanvas &canvas, const QImage &picture,
                                 SelectionDisplay display = SelectionDisplay::None);

// Replaces the file with bytes atomically (a crash or a full disk never leaves half a file);
// a failure's message names the file and the reason.
FileOutcome writeFileAtomically(const QString &path, const QByteArray &bytes);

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
FileOutcome writeImageFile(const QImage &image, const QString &path, const char *format);

// The files kept in the user's home folder; `home` is that folder with a trailing separator,
// given by the caller (the windows and the command line ask the platform for it).
QString autosavePath(const QString &home);
// The design as it stood a few seconds after the last edit, kept in case the program ends
// without writing the autosave.
QString recoveryPath(const QString &home);
QString impressionPath(const QString &home);

enum class StartupLoad { Restored, Foreign, Unreadable, Composed };

// Start-up load: the autosave if there is one, otherwise composeDefault() builds a design.
// An autosave that cannot be decoded is moved aside and the design composed as at a first
// start. What the user should be told goes to messages.
StartupLoad startupLoad(SealCanvas &canvas, const QString &home, const std::function<void()> &composeDefault,
                        FileReadResult *result = nullptr, QStringList *messages = nullptr);

// The open and save dialogs' filter: "デザイン (*.png *.bmp)".
QString designFileFilter();

// Open ("開く") of a chosen file (empty: the dialog was cancelled): reads the design; the
// strokes are re-read and the canvas re-rendered in every case.
FileReadResult openDesignFile(SealCanvas &canvas, const QString &path,
                              SelectionDisplay display = SelectionDisplay::None);

// Save ("保存") to a chosen file: written to designSavePath(chosen); only PNG and BMP are
// written.
FileOutcome saveDesignFile(const SealCanvas &canvas, const QString &chosen);
// The file a chosen name is saved to: the name, with ".png" added when it has no ending.
QString designSavePath(const QString &chosen);

FileOutcome writeAutosave(const SealCanvas &canvas, const QString &home);
FileOutcome writeRecovery(const SealCanvas &canvas, const QString &home);
// True when a recovery file is there and newer than the autosave (or there is no autosave).
bool recoveryIsNewer(const QString &home);

// Writes the preview bitmap to "koruvan-out.png" in the home folder; the message says where.
FileOutcome writeImpressionPicture(const SealCanvas &canvas, const QString &home);

} // namespace koruvan
