/*
 * Puts writing and opening of files through failures and odd input. On the writing side, a write
 * that breaks off must keep the old bytes, leave no temporary behind and show one message naming
 * the path, while a successful one also clears the target's own leftover temporaries. On the
 * opening side, the cases place folders, pipes, cut, altered or foreign data in the test folder,
 * queue the path on recorder() and call openDesign(), which has to refuse with the fitting reason
 * and leave the canvas as it was. The helpers build the designs and hand-made bitmaps these cases
 * start from.
 */
#include "canvas/canvas_texts.h"
#include "canvas/design_file_check.h"
#include "canvas/design_files.h"
#include "canvas/shown_outcomes.h"
#include "canvas/file_safety.h"
#include "support/file_size_limit.h"
#include "support/recording_platform.h"
#include "canvas/seal_layout.h"
#include "support/temp_home.h"
#include "support/test_files.h"
#include "canvas/utf8.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace koruvan;
using koruvan::testing::openDesign;
using koruvan::testing::readAll;
using koruvan::testing::recorder;
using koruvan::testing::runWithFileSizeLimit;
using koruvan::testing::saveDesign;
using koruvan::testing::shown;
using koruvan::testing::startup;
using koruvan::testing::testHome;
using koruvan::testing::writeFile;

namespace {

std::unique_ptr<SealCanvas> design(int sizeIndex, int strokes)
{
    auto canvas = std::make_unique<SealCanvas>();
    layOutSeal(*canvas, sizeIndex);
    // Scatters single pixels over 30 to 179 in both directions: i = 22 gives x = 30 + 154 % 150 =
    // 34 and y = 30 + 286 % 150 = 166. The pattern repeats after 150 steps, so a higher count sets
    // no further pixels.
    for (int i = 0; i < strokes; ++i)
        canvas->planes.BMPARY1[30 + (i * 7) % 150][30 + (i * 13) % 150] = true;
    canvas->ARYTOIMG(canvas->BMP1);
    return canvas;
}

// Encodes into memory to learn how many bytes the file will take. The result is 0 when nothing
// could be encoded.
qsizetype encodedSize(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.size();
}

QStringList temporariesIn(const QString &directory)
{
    // Hidden is needed to list names that begin with a dot as well.
    return QDir(directory).entryList({QStringLiteral("*") + kTemporarySuffix + "*"}, QDir::Files | QDir::Hidden);
}

// The picture as a run-length coded bitmap (RLE8, or RLE4 for up to 16 colours): runs of at
// most 255 pixels, an end-of-row code after each row, bottom row first, an end-of-picture code.
// edit, when given, changes the coded data before the header is made to match it.
QByteArray runLengthBitmap(const QImage &picture, int bits, const std::function<QByteArray(QByteArray)> &edit = {})
{
    // Filled in the order colours are first met, from the bottom row up; a colour's position is
    // the index written to the data. The picture must have at most 256 colours for 8 bits and 16
    // for 4 bits, or the index no longer fits.
    QList<QRgb> palette;
    QByteArray data;
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width();) {
            const QRgb colour = picture.pixel(x, y);
            int run = 1;
            // Stops at the end of the row, at 255 or at another colour, as the length has to fit
            // one byte. A row of 340 equal pixels becomes runs of 255 and 85.
            while (x + run < picture.width() && run < 255 && picture.pixel(x + run, y) == colour)
                ++run;
            if (!palette.contains(colour))
                palette.append(colour);
            const int index = int(palette.indexOf(colour));
            data += char(run);
            // RLE4 takes its pixels in turn from the two halves of the byte, so the index goes
            // into both: index 3 becomes 0x33.
            data += char(bits == 8 ? index : index << 4 | index);
            x += run;
        }
        // The length is given because the text alone would end at its first zero byte.
        data += QByteArray("\0\0", 2);
    }
    data += QByteArray("\0\1", 2);
    if (edit)
        data = edit(data);
    // A bitmap's palette holds blue, green, red and a zero byte for each colour, in that order.
    QByteArray colours;
    for (const QRgb c : palette)
        colours += char(qBlue(c)), colours += char(qGreen(c)), colours += char(qRed(c)), colours += char(0);
    // Copies the number as it lies in memory, which is the byte order a bitmap needs on a
    // little-endian machine.
    const auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    const auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    // A 14 byte file header, a 40 byte info header and 4 bytes for each colour: with 3 colours the
    // pixel data starts at 66.
    const quint32 offset = 14 + 40 + quint32(colours.size());
    // Sizes are taken from the data after edit has run, so an edited bitmap still has a header
    // that agrees with its length. Compression is 1 for RLE8 and 2 for RLE4, and the positive
    // height means bottom row first.
    return "BM" + le32(offset + quint32(data.size())) + le32(0) + le32(offset) + le32(40) +
           le32(quint32(picture.width())) + le32(quint32(picture.height())) + le16(1) + le16(quint16(bits)) +
           le32(bits == 8 ? 1 : 2) + le32(quint32(data.size())) + le32(2835) + le32(2835) +
           le32(quint32(palette.size())) + le32(quint32(palette.size())) + colours + data;
}

} // namespace

// Each way of writing replaces a small existing file with a larger design under a file size limit,
// then repeats the write without it.
TEST(FullDisk, AFailedWriteKeepsTheOldFileByteForByteAndSaysWhy)
{
    struct Case
    {
        const char *name;
        const char *file;
        const char *format;
        std::function<bool(SealCanvas &)> write;
    };
    const Case cases[] = {
        {"autosave", "koruvan.png", "PNG", [](SealCanvas &c) { return shown(writeAutosave(c, testHome())).ok; }},
        {"saved design", "mine.png", "PNG",
         [](SealCanvas &c) {
             // Queued inside the function, as each call opens the save dialog once and uses up a
             // name.
             recorder().saveFileNames << testHome() + "mine.png";
             return saveDesign(c).ok;
         }},
        {"saved bitmap", "mine.bmp", "BMP",
         [](SealCanvas &c) {
             recorder().saveFileNames << testHome() + "mine.bmp";
             return saveDesign(c).ok;
         }},
    };
    for (const Case &c : cases) {
        const QString path = testHome() + c.file;
        const auto old = design(1, 40);
        ASSERT_TRUE(shown(writeImageFile(old->BMP1, path, c.format)).ok);
        const QByteArray before = readAll(path);

        // Item 14 is 520 pixels wide against 250 for the old design.
        const auto bigger = design(14, 4000);
        const qsizetype size = encodedSize(bigger->BMP1, c.format);
        // Half of what the file needs, so the write starts normally and breaks off part-way. For
        // the bitmap that is 405627 of 811254 bytes.
        const auto run = runWithFileSizeLimit(size / 2, [&] { return c.write(*bigger); });
        ASSERT_TRUE(run.exited) << c.name;
        EXPECT_FALSE(run.result) << c.name;
        // The messages of the limited run come back in its result, not on recorder().
        ASSERT_EQ(run.messages.size(), 1) << c.name;
        EXPECT_TRUE(run.messages[0].contains(path)) << c.name;
        // Compares only the text before the first bracket.
        EXPECT_TRUE(run.messages[0].contains(utf8(canvas_texts::kFileTooLarge).section('(', 0, 0)))
            << c.name << ": " << run.messages[0].toStdString();
        EXPECT_EQ(readAll(path), before) << c.name;
        EXPECT_EQ(temporariesIn(testHome()), QStringList()) << c.name;

        // Without the limit the same write goes through.
        recorder().saveFileNames.clear();
        EXPECT_TRUE(c.write(*bigger)) << c.name;
        // The same size as the encoding in memory shows that the file is complete.
        EXPECT_EQ(readAll(path).size(), size) << c.name;
    }
}

TEST(FullDisk, NoSpaceIsCalledADiskFullNotAnUnknownError)
{
    EXPECT_TRUE(systemReason(ENOSPC).startsWith(utf8(canvas_texts::kDiskFull).section('(', 0, 0)));
    // The system's own wording has to appear as well, next to the program's text.
    EXPECT_TRUE(systemReason(ENOSPC).contains(QString::fromLocal8Bit(strerror(ENOSPC))));
}

TEST(AtomicWrites, LeftoverTemporariesOfACrashGoAtTheNextSuccessfulWrite)
{
    const QString home = testHome();
    // A temporary's name is the target's name, the suffix and six more characters.
    const QString leftover = QStringLiteral("koruvan.png") + kTemporarySuffix + "AbC123";
    // Three near misses that must stay: no suffix at all, one character after the suffix in place
    // of six, and a leftover that belongs to another target.
    const QStringList kept = {QStringLiteral("koruvan.png.backup"),
                              QStringLiteral("koruvan.png") + kTemporarySuffix + "x",
                              QStringLiteral("other.png") + kTemporarySuffix + "AbC123"};
    const QStringList all = QStringList(kept) << leftover;
    for (const QString &name : all) {
        QFile file(home + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half");
    }
    // The folder is missing, so the write fails before it could replace anything; cleaning up is
    // left to a write that succeeds.
    EXPECT_FALSE(shown(writeFileAtomically(home + "no-such-folder/koruvan.png", "x")).ok);
    EXPECT_TRUE(QFileInfo::exists(home + leftover)) << "a failed write removes nothing";
    ASSERT_TRUE(shown(writeFileAtomically(home + "koruvan.png", "new")).ok);
    EXPECT_FALSE(QFileInfo::exists(home + leftover));
    for (const QString &name : kept)
        EXPECT_TRUE(QFileInfo::exists(home + name)) << name.toStdString();

    // Names holding wildcard characters clean up only their own leftovers.
    const QString others = QStringLiteral("a.png") + kTemporarySuffix + "AbC123";
    QFile file(home + others);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Read as wildcards, all three names match a.png, so its leftover would go too if they were
    // used as patterns unescaped.
    for (const char *name : {"[ab].png", "*.png", "?.png"})
        ASSERT_TRUE(shown(writeFileAtomically(home + name, "new")).ok) << name;
    EXPECT_TRUE(QFileInfo::exists(home + others));
}

TEST(AtomicWrites, NamesUpToTheSystemLimitAreWrittenAndTheirLeftoversStillGo)
{
    const QString home = testHome();
    const auto repeated = [](const char *text, int times) { return utf8(text).repeated(times); };
    // Pairs of names that begin alike: each cleans up its own leftovers and not the other's.
    const struct
    {
        const char *label;
        QString name;
        QString sibling;
    } cases[] = {
        {"ascii 255", repeated("a", 251) + ".png", repeated("a", 251) + ".bmp"},
        {"ascii 237", repeated("b", 233) + ".png", repeated("b", 233) + ".bmp"},
        {"short", QStringLiteral("koruvan.png"), QStringLiteral("koruvan.png.bak")},
        {"japanese 255", repeated("印", 85), repeated("印", 84) + "abc"},
        {"japanese 79", repeated("印", 79), repeated("印", 78) + "abc"},
        {"astral 255", repeated("𠮟", 63) + "abc", repeated("𠮟", 63) + "xyz"},
    };
    // The limit counts encoded bytes, not characters: 85 characters of 3 bytes make 255, and so do
    // 63 of 4 bytes plus 3 letters. The 237 byte names, such as 79 characters of 3 bytes, are long
    // but leave 18 bytes up to the limit.
    for (const auto &c : cases) {
        for (const QString &name : {c.name, c.sibling}) {
            ASSERT_LE(QFile::encodeName(name).size(), 255) << c.label;
            // The 6 stands for the characters that follow the prefix, so the prefix itself may
            // take at most 249 bytes.
            EXPECT_LE(QFile::encodeName(temporaryNamePrefix(name)).size() + 6, 255) << c.label;
            // Shortening a long name must not cut through a character of several bytes; the half
            // left over would decode to the replacement character.
            EXPECT_FALSE(temporaryNamePrefix(name).contains(QChar::ReplacementCharacter)) << c.label;
        }
        // The names differ only near their end, the part a plain cut would drop. With equal
        // prefixes, writing one file would remove the other's leftovers.
        ASSERT_NE(temporaryNamePrefix(c.name), temporaryNamePrefix(c.sibling)) << c.label;
        const QString ownLeftover = temporaryNamePrefix(c.name) + "AbC123";
        const QString siblingLeftover = temporaryNamePrefix(c.sibling) + "AbC123";
        for (const QString &leftover : {ownLeftover, siblingLeftover})
            ASSERT_TRUE(shown(writeFileAtomically(home + leftover, "half")).ok) << c.label;

        ASSERT_TRUE(shown(writeFileAtomically(home + c.name, "whole")).ok) << c.label;
        EXPECT_EQ(readAll(home + c.name), QByteArray("whole")) << c.label;
        EXPECT_FALSE(QFileInfo::exists(home + ownLeftover)) << c.label;
        EXPECT_TRUE(QFileInfo::exists(home + siblingLeftover)) << c.label;
        QFile::remove(home + siblingLeftover);
        QFile::remove(home + c.name);
        // Also covers the writes that created the leftovers: none of them may leave a temporary of
        // its own.
        EXPECT_EQ(temporariesIn(home), QStringList()) << c.label;
    }
}

TEST(AtomicWrites, KeepPermissionsAndLinksAndRefuseFolders)
{
    const QString home = testHome();
    // A new file gets the usual mode of a new file, an existing one keeps its own.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(shown(writeFileAtomically(home + "new.nc", "G0\n")).ok);
    // With the mask 022 a new file's 0666 becomes 0644. Qt reports the rights of the current user
    // separately from the owner's, hence the two extra flags.
    EXPECT_EQ(QFileInfo(home + "new.nc").permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                            QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    // 0640 differs from the 0644 a new file would get, so a replacement that took the default mode
    // would show.
    ASSERT_EQ(::chmod(QFile::encodeName(home + "new.nc").constData(), 0640), 0);
    ASSERT_TRUE(shown(writeFileAtomically(home + "new.nc", "G1\n")).ok);
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(home + "new.nc").constData(), &status), 0);
    // Masks out the file type, which stat returns in the same field.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    ::umask(mask);

    // A link is written through, and stays a link.
    ASSERT_TRUE(QFile::link(home + "new.nc", home + "link.nc"));
    ASSERT_TRUE(shown(writeFileAtomically(home + "link.nc", "G2\n")).ok);
    // Replacing the path itself would have turned the link into a plain file and left new.nc with
    // its old content.
    EXPECT_TRUE(QFileInfo(home + "link.nc").isSymLink());
    EXPECT_EQ(readAll(home + "new.nc"), QByteArray("G2\n"));

    ASSERT_TRUE(QDir(home).mkdir("folder.png"));
    EXPECT_FALSE(shown(writeFileAtomically(home + "folder.png", "x")).ok);
    // The earlier writes succeeded without a message, so the single one belongs to the folder.
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages[0].contains(home + "folder.png"));
    EXPECT_TRUE(recorder().messages[0].contains(utf8(canvas_texts::kIsAFolder)));
    EXPECT_TRUE(QFileInfo(home + "folder.png").isDir());
}

TEST(OddFiles, OpenSaysWhatTheFileIsAndNeverBlocks)
{
    const QString home = testHome();
    ASSERT_TRUE(QDir(home).mkdir("folder.png"));
    // Opening a pipe for reading waits until somebody writes to it. Nobody does here, so a reader
    // that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home + "pipe.png").constData(), 0600), 0);
    // A name that is not valid UTF-8 reaches the program decoded with a replacement character
    // (from a command line, say), and names no file any more.
    const QString undecodable = home + "bad" + QChar(QChar::ReplacementCharacter) + ".png";

    struct Case
    {
        QString path;
        const char *reason;
    };
    const Case cases[] = {
        {home + "folder.png", canvas_texts::kIsAFolder},
        {home + "pipe.png", canvas_texts::kIsASpecialFile},
        {undecodable, canvas_texts::kNameNotUtf8},
    };
    for (const Case &c : cases) {
        recorder().messages.clear();
        SealCanvas canvas;
        recorder().openFileNames << c.path;
        EXPECT_FALSE(openDesign(canvas).accepted);
        ASSERT_EQ(recorder().messages.size(), 1) << c.reason;
        EXPECT_TRUE(recorder().messages[0].contains(utf8(c.reason))) << recorder().messages[0].toStdString();
        // The path is shown as it was received, with the replacement character still in it.
        EXPECT_TRUE(recorder().messages[0].contains(c.path));
        EXPECT_EQ(canvas.width(), 250);
    }
}

TEST(OddFiles, PictureOfAWrongSizeIsRefusedFromItsHeader)
{
    // A bitmap header announcing 16000 x 16000 pixels and no pixels: decoding it would need
    // 1 GB, more than the reader allows, and end as "cannot read"; its header alone shows
    // that it is no design.
    QByteArray bmp("BM");
    // Appends the lowest byte first whatever the machine's own order: 54 becomes 36 00 00 00 in
    // hex.
    auto put32 = [&bmp](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp.append(char((v >> (8 * i)) & 0xff));
    };
    auto put16 = [&bmp](quint16 v) { bmp.append(char(v & 0xff)).append(char(v >> 8)); };
    // 54 is the 14 byte file header plus the 40 byte info header, so the stated file size matches
    // the bytes written.
    put32(54), put32(0), put32(54);                             // file size, reserved, pixel offset
    put32(40), put32(16000), put32(16000), put16(1), put16(24); // info header
    put32(0), put32(0), put32(2835), put32(2835), put32(0), put32(0);
    const QString path = testHome() + "huge.bmp";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bmp);
    file.close();

    SealCanvas canvas;
    recorder().openFileNames << path;
    EXPECT_FALSE(openDesign(canvas).accepted);
    // The message for a picture that is no design has to win over the one for a file cut short,
    // although the pixels are absent too.
    EXPECT_EQ(recorder().messages, QStringList(utf8(canvas_texts::kForeignFile)))
        << recorder().messages.join("").toStdString();
    EXPECT_EQ(canvas.width(), 250);
}

TEST(OddFiles, DamagedDesignsAndOtherFormatsAreRefusedWithTheReason)
{
    const auto original = design(4, 300);
    QByteArray png, bmp;
    {
        QBuffer a(&png), b(&bmp);
        a.open(QIODevice::WriteOnly);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(original->BMP1.save(&a, "PNG"));
        ASSERT_TRUE(original->BMP1.save(&b, "BMP"));
    }
    // A bitmap stored top row first (negative height) is a design like any other.
    QByteArray topDown = bmp;
    {
        // A row is 3 bytes a pixel, rounded up to a multiple of 4. For 340 pixels that is 1020
        // with no padding, and the file has 54 + 1020 * 340 = 346854 bytes.
        const int side = original->width(), row = (side * 3 + 3) & ~3, offset = 54;
        ASSERT_EQ(topDown.size(), offset + row * side);
        // Row y is taken from row side - 1 - y of the original, which reverses the order of the
        // rows but not the bytes within them.
        for (int y = 0; y < side; ++y)
            topDown.replace(offset + y * row, row, bmp.mid(offset + (side - 1 - y) * row, row));
        const qint32 negative = -side;
        // The height is at byte 22, after the 14 byte file header and the size and width fields.
        topDown.replace(22, 4, QByteArray(reinterpret_cast<const char *>(&negative), 4));
    }
    auto encoded = [&](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        original->BMP1.save(&buffer, format);
        return bytes;
    };

    struct Case
    {
        std::string name;
        QByteArray bytes;
        const char *reason;
    };
    std::vector<Case> cases;
    // Cuts at 0% to 90%; the first leaves an empty file, which is also expected to be reported as
    // cut short.
    for (int tenth = 0; tenth < 10; ++tenth) {
        cases.push_back({"png cut at " + std::to_string(tenth * 10) + "%", png.left(png.size() * tenth / 10),
                         canvas_texts::kCutShort});
        cases.push_back({"bmp cut at " + std::to_string(tenth * 10) + "%", bmp.left(bmp.size() * tenth / 10),
                         canvas_texts::kCutShort});
        cases.push_back({"top-down bmp cut at " + std::to_string(tenth * 10) + "%",
                         topDown.left(topDown.size() * tenth / 10), canvas_texts::kCutShort});
    }
    // The last byte of a PNG belongs to the checksum of its end chunk, so every pixel is still
    // there and the file counts as cut all the same.
    cases.push_back({"png one byte short", png.chopped(1), canvas_texts::kCutShort});
    cases.push_back({"bmp one byte short", bmp.chopped(1), canvas_texts::kCutShort});
    QByteArray flipped = png;
    // Changes one bit and keeps the length. PNG chunks carry checksums, so the change can be
    // noticed and is reported as damage, not as a cut.
    flipped[png.size() / 2] = char(flipped[png.size() / 2] ^ 0x40);
    cases.push_back({"png with a changed byte", flipped, canvas_texts::kDamagedFile});
    for (const char *format : {"JPG", "PPM", "XPM", "XBM"})
        cases.push_back({format, encoded(format), canvas_texts::kNotADesignFormat});
    cases.push_back({"GIF",
                     QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c000000000100010000"
                                         "02024401003b"),
                     canvas_texts::kNotADesignFormat});
    cases.push_back({"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"340\" height=\"340\"/>",
                     canvas_texts::kNotADesignFormat});

    for (const Case &c : cases) {
        // All cases use this one name, bitmaps and foreign formats included, so the reason has to
        // come from the content and not from the extension.
        const QString path = testHome() + "damaged.png";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        recorder().messages.clear();
        SealCanvas canvas;
        recorder().openFileNames << path;
        EXPECT_FALSE(openDesign(canvas).accepted) << c.name;
        ASSERT_EQ(recorder().messages.size(), 1) << c.name;
        EXPECT_TRUE(recorder().messages[0].contains(utf8(c.reason)))
            << c.name << ": " << recorder().messages[0].toStdString();
        EXPECT_EQ(canvas.width(), 250) << c.name;
        EXPECT_FALSE(canvas.planes.BMPARY1[100][100]) << c.name;
    }

    // The whole files open, the bitmap stored top row first included.
    for (const QByteArray &whole : {png, bmp, topDown}) {
        // The PNG is opened under a .bmp name too, so the extension does not decide how the
        // content is read.
        const QString path = testHome() + "whole.bmp";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole);
        file.close();
        SealCanvas canvas;
        recorder().openFileNames << path;
        ASSERT_TRUE(openDesign(canvas).accepted);
        // The top-down file has to give the same picture, which shows that its rows are not read
        // upside down.
        EXPECT_EQ(canvas.BMP1, original->BMP1);
    }

    // A top-down header of a size no design has is refused before anything is decoded.
    QByteArray huge = topDown.left(54);
    const qint32 side = 16000, negative = -16000;
    huge.replace(18, 4, QByteArray(reinterpret_cast<const char *>(&side), 4));
    huge.replace(22, 4, QByteArray(reinterpret_cast<const char *>(&negative), 4));
    // The size is reported with a positive height although the header holds -16000.
    EXPECT_EQ(checkDesignFileBytes(huge).size, QSize(16000, 16000));
}

TEST(OddFiles, RunLengthBitmapsAreWalkedToTheirEnd)
{
    const auto original = design(4, 300);
    const int side = original->width();
    // Garbage of 0xfe bytes reads as runs of 254 pixels, and two of them, 508, have to be wider
    // than the 340 pixel row.
    ASSERT_LT(side, 254 * 2) << "the garbage case needs runs of 254 to overrun a row";
    // The end-of-picture code replaced by other codes.
    const auto endingWith = [](QByteArray codes) { return [=](QByteArray data) { return data.chopped(2) + codes; }; };
    // The edited cases keep header and data length in agreement, so only following the codes can
    // find the fault. The half cut is rounded to an even length and falls between two codes. The
    // literal announces five pixels and ends after two bytes. Two runs of 255 overrun a row of
    // 340. The last two endings put a pixel, or a jump of 255 by 255, after the final row.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *reason; // nullptr: opens as the design it holds
    } cases[] = {
        {"whole RLE8", runLengthBitmap(original->BMP1, 8), nullptr},
        {"whole RLE4", runLengthBitmap(original->BMP1, 4), nullptr},
        {"RLE8 cut at half, sizes made to match",
         runLengthBitmap(original->BMP1, 8, [](QByteArray d) { return d.left(d.size() / 2 & ~1); }),
         canvas_texts::kCutShort},
        {"RLE8 without its end code", runLengthBitmap(original->BMP1, 8, [](QByteArray d) { return d.chopped(2); }),
         canvas_texts::kCutShort},
        {"RLE8 literal cut inside",
         runLengthBitmap(original->BMP1, 8, [](QByteArray) { return QByteArray("\0\x05\1\1", 4); }),
         canvas_texts::kCutShort},
        {"RLE8 a run past the row's end",
         runLengthBitmap(original->BMP1, 8, [](QByteArray d) { return QByteArray("\xff\0\xff\0", 4) + d; }),
         canvas_texts::kDamagedFile},
        {"RLE8 a row after the last", runLengthBitmap(original->BMP1, 8, endingWith(QByteArray("\x01\0\0\1", 4))),
         canvas_texts::kDamagedFile},
        {"RLE8 a jump out of the picture",
         runLengthBitmap(original->BMP1, 8, endingWith(QByteArray("\0\x02\xff\xff\0\1", 6))),
         canvas_texts::kDamagedFile},
        {"RLE8 garbage", runLengthBitmap(original->BMP1, 8, [](QByteArray d) { return QByteArray(d.size(), '\xfe'); }),
         canvas_texts::kDamagedFile},
        {"RLE8 data marked as 4 bits",
         [&] {
             QByteArray b = runLengthBitmap(original->BMP1, 8);
             // Byte 28 holds the bits per pixel. The compression field still says RLE8, so the two
             // contradict each other.
             b[28] = 4;
             return b;
         }(),
         canvas_texts::kDamagedFile},
    };
    for (const auto &c : cases) {
        const QString path = testHome() + "rle.bmp";
        writeFile(path, c.bytes);
        recorder().messages.clear();
        SealCanvas canvas;
        recorder().openFileNames << path;
        const bool opened = openDesign(canvas).accepted;
        if (!c.reason) {
            EXPECT_TRUE(opened) << c.name;
            // Compares the strokes that were read, so a bitmap that opens but is decoded wrongly
            // fails as well.
            EXPECT_EQ(canvas.planes.BMPARY1, original->planes.BMPARY1) << c.name;
            continue;
        }
        EXPECT_FALSE(opened) << c.name;
        ASSERT_EQ(recorder().messages.size(), 1) << c.name;
        EXPECT_TRUE(recorder().messages[0].contains(utf8(c.reason)))
            << c.name << ": " << recorder().messages[0].toStdString();
    }
}
