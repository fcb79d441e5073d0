/*
 * Checks how seal designs travel through picture files: which sizes count as designs, what a saved
 * picture gives back, how names choose the format, and what start-up does with an autosave that is
 * there, missing or unreadable. Most cases build a canvas with design(), pass its picture through
 * a writer or reader, and compare the bit planes with expectSameDesign(). Dialogs are answered
 * from name lists on recorder(), so a path has to be put there before openDesign() or saveDesign()
 * runs. The messages shown are collected on the same object, and many cases count them.
 */
#include "canvas/canvas_texts.h"
#include "canvas/design_files.h"
#include "canvas/shown_outcomes.h"
#include "support/recording_platform.h"
#include "canvas/seal_layout.h"
#include "canvas/size_change.h"
#include "support/temp_home.h"
#include "canvas/utf8.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace koruvan;
using koruvan::testing::openDesign;
using koruvan::testing::recorder;
using koruvan::testing::saveDesign;
using koruvan::testing::shown;
using koruvan::testing::startup;
using koruvan::testing::testHome;

namespace {

// A framed design with a few strokes, laid out for a size list item.
std::unique_ptr<SealCanvas> design(int sizeIndex)
{
    auto canvas = std::make_unique<SealCanvas>();
    layOutSeal(*canvas, sizeIndex);
    // Sets a diagonal pixel and its right neighbour at each step, a stroke two pixels wide from
    // (40, 40) to (90, 89). That lies within even the smallest design, 220 pixels wide.
    for (int i = 40; i < 90; ++i)
        canvas->planes.BMPARY1[i][i] = canvas->planes.BMPARY1[i + 1][i] = true;
    canvas->planes.BMPARY1[2][2] = true; // a stroke off the face survives too
    // Drawing comes last: the tests hand BMP1 to the readers and writers, and a stroke set after
    // this call would be missing from it.
    canvas->ARYTOIMG(canvas->BMP1);
    return canvas;
}

// Compares the stroke, frame and face planes pixel by pixel. An ASSERT ends only this helper, at
// the first difference; the calling test goes on.
void expectSameDesign(const SealCanvas &a, const SealCanvas &b)
{
    // Has to come first, as the loops take their limits from a and index b's planes with them.
    ASSERT_EQ(a.width(), b.width());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            ASSERT_EQ(a.planes.BMPARY1[x][y], b.planes.BMPARY1[x][y]) << x << "," << y;
            ASSERT_EQ(a.planes.BMPARYWAKU[x][y], b.planes.BMPARYWAKU[x][y]) << x << "," << y;
            ASSERT_EQ(a.planes.BMPARYINZAI[x][y], b.planes.BMPARYINZAI[x][y]) << x << "," << y;
        }
}

} // namespace

TEST(DesignFiles, RecognisesDesignsBySize)
{
    struct Case
    {
        int width, height;
        int index;
    };
    // The index is the size list's item and does not follow the pixel size: 220 is item 7, 460 is
    // item 13. The last three are refused: one is not square, one is a pixel larger than 250, and
    // one is a square of a size without an item.
    const Case cases[] = {{220, 220, 7},  {240, 240, 0},  {250, 250, 1}, {280, 280, 2},  {310, 310, 3},
                          {340, 340, 4},  {370, 370, 5},  {400, 400, 6}, {460, 460, 13}, {520, 520, 14},
                          {300, 250, -1}, {251, 251, -1}, {600, 600, -1}};
    for (const Case &c : cases) {
        SealCanvas canvas;
        // No case expects 9, so the value shows whether the reader set the index or left it alone.
        canvas.sizeIndex = 9;
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        // Not quite a pure green, yet an accepted picture has to read it as strokes right up to
        // the bottom right corner.
        picture.fill(qRgb(3, 240, 7));
        const FileReadResult result = shown(readDesignPicture(canvas, picture));
        EXPECT_EQ(result.accepted, c.index >= 0) << c.width << "x" << c.height;
        if (c.index >= 0) {
            EXPECT_EQ(canvas.sizeIndex, c.index);
            EXPECT_EQ(canvas.width(), c.width);
            EXPECT_TRUE(canvas.planes.BMPARY1[c.width - 1][c.width - 1]);
        } else {
            EXPECT_EQ(canvas.sizeIndex, 9);
            // 250 is the width a canvas has before anything is read into it, so a refused picture
            // must not have resized it.
            EXPECT_EQ(canvas.width(), 250) << "the canvas is unchanged";
            EXPECT_FALSE(canvas.planes.BMPARY1[0][0]);
            EXPECT_EQ(canvas.BMP3.size(), canvas.BMP1.size());
        }
    }
    // One message for each of the three refused sizes and none for the accepted ones.
    EXPECT_EQ(recorder().messages, QStringList(3, utf8(canvas_texts::kForeignFile)));
}

TEST(DesignFiles, SaveAndOpenRoundTripWithUndoToTheOpenedDesign)
{
    // These items are 240, 220, 340 and 520 pixels wide.
    for (int sizeIndex : {0, 7, 4, 14}) {
        const auto original = design(sizeIndex);
        const QString path = testHome() + QStringLiteral("seal-%1.png").arg(sizeIndex);
        recorder().saveFileNames << path;
        ASSERT_TRUE(saveDesign(*original).ok);

        SealCanvas opened;
        recorder().openFileNames << path;
        const FileReadResult result = openDesign(opened);
        ASSERT_TRUE(result.accepted) << sizeIndex;
        EXPECT_EQ(faceStyleOf(opened), FaceStyle::Framed);
        EXPECT_EQ(opened.sizeIndex, sizeIndex == 7 ? 7 : sizeIndex);
        expectSameDesign(*original, opened);
    }
    EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().messages.join("|").toStdString();
    // The first dialog was the save dialog of the first size.
    EXPECT_EQ(recorder().dialogFilters.first(), utf8(canvas_texts::kPictureFilter));
}

TEST(DesignFiles, OpenedSelectionColoursComeBackAsStrokesAndFace)
{
    auto original = design(1);
    // (60, 70) is set in BMPARY4 alone, so it can come back as a stroke only through the colour it
    // is drawn in. (61, 70) is set in both BMPARY3 and BMPARY1.
    original->planes.BMPARY4[60][70] = true;
    original->planes.BMPARY3[61][70] = true;
    original->planes.BMPARY1[61][70] = true;
    original->ARYTOIMG(original->BMP1, SelectionDisplay::Lifted);
    SealCanvas opened;
    ASSERT_TRUE(readDesignPicture(opened, original->BMP1).accepted);
    EXPECT_TRUE(opened.planes.BMPARY1[60][70]);

    // The same planes drawn in the other display mode: (61, 70) now reads back as bare face
    // although BMPARY1 holds it. What a picture restores depends on the mode it was drawn with.
    original->ARYTOIMG(original->BMP1, SelectionDisplay::Outlining);
    ASSERT_TRUE(readDesignPicture(opened, original->BMP1).accepted);
    EXPECT_FALSE(opened.planes.BMPARY1[61][70]);
    EXPECT_TRUE(opened.planes.BMPARYINZAI[61][70]);
    EXPECT_FALSE(opened.planes.BMPARYWAKU[61][70]);
}

TEST(DesignFiles, UnframedDesignOpensWithRedTextCaption)
{
    auto original = design(2);
    // The frame plane is emptied before drawing. The reader gets nothing but the picture, so the
    // style has to be worked out from its pixels.
    original->planes.BMPARYWAKU.fill(0);
    original->ARYTOIMG(original->BMP1);
    SealCanvas opened;
    ASSERT_TRUE(readDesignPicture(opened, original->BMP1).accepted);
    EXPECT_EQ(faceStyleOf(opened), FaceStyle::Unframed);
}

TEST(DesignFiles, SaveNamesAndExtensions)
{
    const auto canvas = design(1);
    struct Case
    {
        const char *name;
        const char *written;
        const char *format;
        bool ok;
    };
    // The extension picks the format whatever its case, and the name stays as typed. A name
    // without an extension gets .png, and one with another format's extension is refused.
    const Case cases[] = {
        {"a.png", "a.png", "png", true}, {"b.PNG", "b.PNG", "png", true},    {"c.Bmp", "c.Bmp", "bmp", true},
        {"d", "d.png", "png", true},     {"e.jpg", nullptr, nullptr, false},
    };
    for (const Case &c : cases) {
        // Cleared for each case so that the counts below cover one save only.
        recorder().messages.clear();
        recorder().saveFileNames << testHome() + c.name;
        EXPECT_EQ(saveDesign(*canvas).ok, c.ok) << c.name;
        if (c.written) {
            QImageReader reader(testHome() + c.written);
            EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.name;
            EXPECT_EQ(reader.read().pixel(0, 0), canvas->BMP1.pixel(0, 0));
            EXPECT_TRUE(recorder().messages.isEmpty());
        } else {
            EXPECT_FALSE(QFileInfo::exists(testHome() + c.name));
            ASSERT_EQ(recorder().messages.size(), 1);
            EXPECT_TRUE(recorder().messages.first().contains(testHome() + c.name));
        }
    }
    // No name is left on the list, which stands for a cancelled dialog.
    EXPECT_FALSE(saveDesign(*canvas).ok) << "a cancelled dialog writes nothing";
}

TEST(DesignFiles, OpenComparesExtensionsIgnoringCase)
{
    const auto original = design(3);
    // Written directly, without the save dialog, to have upper-case extensions on disk.
    ASSERT_TRUE(shown(writeImageFile(original->BMP1, testHome() + "upper.PNG", "PNG")).ok);
    ASSERT_TRUE(shown(writeImageFile(original->BMP1, testHome() + "picture.BMP", "BMP")).ok);
    for (const char *name : {"upper.PNG", "picture.BMP"}) {
        SealCanvas opened;
        recorder().openFileNames << testHome() + name;
        EXPECT_TRUE(openDesign(opened).accepted) << name;
        expectSameDesign(*original, opened);
    }
    SealCanvas untouched;
    // No such file is written; the refusal and the untouched canvas are checked, not the reason
    // given.
    recorder().openFileNames << testHome() + "notes.txt";
    EXPECT_FALSE(openDesign(untouched).accepted);
    EXPECT_EQ(untouched.width(), 250);
}

TEST(DesignFiles, FailedWritesSayWhereAndKeepTheOldFile)
{
    const auto canvas = design(1);
    EXPECT_FALSE(shown(writeImageFile(canvas->BMP1, testHome() + "missing-folder/x.png", "PNG")).ok);
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains("missing-folder/x.png"));

    // A write that fails part-way leaves the earlier autosave whole.
    ASSERT_TRUE(shown(writeAutosave(*canvas, testHome())).ok);
    const QByteArray before = [] {
        QFile f(autosavePath(testHome()));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A null image has nothing to encode, so this write fails although the folder and the target
    // are in order.
    EXPECT_FALSE(shown(writeImageFile(QImage(), autosavePath(testHome()), "PNG")).ok);
    QFile after(autosavePath(testHome()));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST(DesignFiles, StartupRestoresTheAutosaveOfEverySize)
{
    for (int sizeIndex : {0, 7, 1, 13}) {
        const auto original = design(sizeIndex);
        ASSERT_TRUE(shown(writeAutosave(*original, testHome())).ok);
        SealCanvas started;
        // Set by the compose callback, which must not run when an autosave was restored.
        bool composed = false;
        FileReadResult result;
        EXPECT_EQ(startup(
                      started, [&] { composed = true; }, &result),
                  StartupLoad::Restored);
        EXPECT_FALSE(composed);
        EXPECT_EQ(started.sizeIndex, sizeIndex);
        expectSameDesign(*original, started);
    }
    EXPECT_TRUE(recorder().messages.isEmpty());
}

TEST(DesignFiles, StartupWithoutAutosaveComposes)
{
    SealCanvas started;
    // Item 0 is 240 pixels wide and a fresh canvas 250, so the width below shows that the callback
    // ran.
    EXPECT_EQ(startup(started, [&] { composeEmptySeal(started, 0); }), StartupLoad::Composed);
    EXPECT_EQ(started.width(), 240);
    EXPECT_TRUE(started.WAKU_HANBETSU());
    EXPECT_FALSE(started.KAKUMARU_HANBETSU());
}

TEST(DesignFiles, UnreadableAutosaveIsMovedAsideAndTheDesignComposedAsAtAFirstStart)
{
    {
        QFile broken(autosavePath(testHome()));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // The PNG signature followed by plain text: it looks like a PNG at its start but holds no
        // picture.
        broken.write("\x89PNG\r\n\x1a\n truncated");
    }
    SealCanvas started;
    EXPECT_EQ(startup(started, [&] { composeEmptySeal(started, 0); }), StartupLoad::Unreadable);
    EXPECT_FALSE(QFileInfo::exists(autosavePath(testHome())));
    // The ending is compared to show that the file was moved with its content and not written
    // anew.
    QFile aside(testHome() + canvas_texts::kUnreadableAutosaveName);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_TRUE(aside.readAll().endsWith("truncated"));
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains(canvas_texts::kUnreadableAutosaveName));
    // Not the featureless canvas of before: a framed seal face.
    EXPECT_EQ(started.width(), 240);
    EXPECT_TRUE(started.WAKU_HANBETSU());
    EXPECT_TRUE(started.planes.BMPARYINZAI[120][120]);
}

TEST(DesignFiles, ImpressionPictureIsWrittenAndAnnounced)
{
    SealCanvas canvas;
    canvas.BMP5.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(shown(writeImpressionPicture(canvas, testHome())).ok);
    EXPECT_EQ(QImage(impressionPath(testHome())).pixel(3, 3), qRgb(255, 0, 0));
    // The message is the full path followed by the fixed text; unlike an autosave, this write is
    // announced when it succeeds.
    EXPECT_EQ(recorder().messages, QStringList(impressionPath(testHome()) + utf8(canvas_texts::kSavedAs)));
    EXPECT_EQ(impressionPath(testHome()), testHome() + "koruvan-out.png");
}

// The home folder is the caller's to give: nothing is written to (or read from) the HOME of the
// process when another folder is given.
TEST(DesignFiles, EveryFileStaysInTheHomeFolderItIsGiven)
{
    QTemporaryDir elsewhere;
    // File names are appended directly to the folder, so it has to end in a slash.
    const QString home = elsewhere.path() + QLatin1Char('/');
    const auto canvas = design(1);
    ASSERT_TRUE(shown(writeAutosave(*canvas, home)).ok);
    ASSERT_TRUE(shown(writeRecovery(*canvas, home)).ok);
    ASSERT_TRUE(shown(writeImpressionPicture(*canvas, home)).ok);
    for (const char *name : {"koruvan.png", canvas_texts::kRecoveryName, "koruvan-out.png"}) {
        EXPECT_TRUE(QFileInfo::exists(home + name)) << name;
        EXPECT_FALSE(QFileInfo::exists(testHome() + name)) << name;
    }
    // Of the three writes only the impression picture is announced.
    EXPECT_EQ(recorder().messages, QStringList(home + "koruvan-out.png" + utf8(canvas_texts::kSavedAs)));
    EXPECT_FALSE(recoveryIsNewer(testHome()));

    // The start-up load reads that folder's autosave, and puts an unreadable one aside there.
    SealCanvas started;
    // Called directly because it takes the folder as an argument.
    EXPECT_EQ(startupLoad(started, home, [] {}), StartupLoad::Restored);
    expectSameDesign(*canvas, started);
    // The default test folder holds no autosave, so start-up composes there even though the other
    // folder has one.
    EXPECT_EQ(startupLoad(started, testHome(), [] {}), StartupLoad::Composed);
    {
        QFile broken(autosavePath(home));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG\r\n\x1a\n truncated");
    }
    EXPECT_EQ(startupLoad(started, home, [] {}), StartupLoad::Unreadable);
    EXPECT_TRUE(QFileInfo::exists(home + canvas_texts::kUnreadableAutosaveName));
    EXPECT_FALSE(QFileInfo::exists(testHome() + canvas_texts::kUnreadableAutosaveName));
}
