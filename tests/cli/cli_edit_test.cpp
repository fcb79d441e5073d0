/*
 * Runs "koruvan-cli edit" on a small design and checks single pixels of the picture it writes.
 * edit() writes the design afresh, passes each operation as one argument and hands back the
 * status, stderr and the output picture, which is null if none was written. The green channel
 * tells the states apart: 240 is stroke, 7 is empty ground and 128 is a selection still lifted.
 * Operations in one run share the selection and the undo history, while separate runs start again
 * from the same design.
 */
#include "canvas/design_files.h"
#include "canvas/seal_layout.h"
#include "support/temp_home.h"

#include <QFile>
#include <QImage>
#include <QProcess>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace koruvan;
using koruvan::testing::testHome;

namespace {

struct EditRun
{
    int status;
    QString err;
    // Null when the run wrote no file, which is how the refusal tests see that nothing was saved.
    QImage out;
};

// An empty seal of size list item 0 (240 x 240) with a ring of strokes around (60, 60).
QString writeDesign()
{
    SealCanvas canvas;
    composeEmptySeal(canvas, 0);
    // Sets all four sides in one pass, from 40 to 80 with both ends included. The corners are
    // therefore closed, and a fill started at (60, 60) cannot leak out.
    for (int i = 40; i <= 80; ++i)
        canvas.planes.BMPARY1[i][40] = canvas.planes.BMPARY1[i][80] = canvas.planes.BMPARY1[40][i] =
            canvas.planes.BMPARY1[80][i] = true;
    canvas.ARYTOIMG(canvas.BMP1);
    const QString path = testHome() + QStringLiteral("design.png");
    EXPECT_TRUE(writeImageFile(canvas.BMP1, path, "PNG"));
    return path;
}

// Applies the operations in order to a new copy of the design and reads the result back.
EditRun edit(const QStringList &operations)
{
    const QString out = testHome() + QStringLiteral("out.png");
    // A picture left by an earlier run would otherwise be read as the result of a run that wrote
    // nothing.
    QFile::remove(out);
    QProcess process;
    process.start(QStringLiteral(KORUVAN_CLI), QStringList{"edit", writeDesign(), "-o", out} + operations);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()), QImage(out)};
}

// The picture must exist and contain the point, so most tests assert the status before they read
// pixels.
int green(const QImage &image, int x, int y) { return qGreen(image.pixel(x, y)); }

} // namespace

TEST(CliEdit, FillLineAndUndo)
{
    // The erasing line crosses the first one at (150, 150). The single "undo" must bring back that
    // crossing and leave the fill and the first line alone.
    const EditRun run = edit({"fill 60 60", "line 100 150 200 150 4", "line 150 100 150 200 2 erase", "undo"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(green(run.out, 60, 60), 240);   // the inside of the ring filled
    EXPECT_EQ(green(run.out, 30, 30), 7);     // the outside not
    EXPECT_EQ(green(run.out, 150, 150), 240); // the erasing line undone
    EXPECT_EQ(green(run.out, 100, 150), 240);
}

TEST(CliEdit, PenAndSelectionsCarryToolStateAcrossOperations)
{
    const EditRun pen = edit({"pen 1 100 100 130 100 130 130"});
    ASSERT_EQ(pen.status, 0) << pen.err.toStdString();
    // Both points lie halfway between the given ones, so this shows that the pen joins its points
    // and does not just dot them.
    EXPECT_EQ(green(pen.out, 115, 100), 240);
    EXPECT_EQ(green(pen.out, 130, 115), 240);

    // A selection still lifted shows dark green; delete takes it away.
    const EditRun lifted = edit({"select-rect 30 30 90 90"});
    // (40, 60) is on the ring's left side, well within the selected rectangle.
    EXPECT_EQ(green(lifted.out, 40, 60), 128);
    // The same area given as four corner points instead of two opposite ones.
    const EditRun deleted = edit({"select-outline 30 30 90 30 90 90 30 90", "delete"});
    EXPECT_EQ(green(deleted.out, 40, 60), 7);
    // Clicking on the ring lifts it; "invert" then leaves it unlifted, so it reads as stroke
    // again.
    const EditRun clicked = edit({"select-click 40 60", "invert"});
    EXPECT_EQ(green(clicked.out, 40, 60), 240);
    const EditRun again = edit({"select-all", "select-all", "reselect"});
    EXPECT_EQ(green(again.out, 40, 60), 128);
}

TEST(CliEdit, CornersSizeAndWhiteRed)
{
    const EditRun corner = edit({"right-angle 30 30 50 50"});
    ASSERT_EQ(corner.status, 0) << corner.err.toStdString();
    EXPECT_EQ(green(corner.out, 40, 40), 240);
    const EditRun sized = edit({"size 3", "white-red"});
    ASSERT_EQ(sized.status, 0) << sized.err.toStdString();
    EXPECT_GT(sized.out.width(), 240);
    // The size change is announced on stderr even though the run succeeds, so stderr is not empty
    // here.
    EXPECT_TRUE(sized.err.contains(QStringLiteral("画像サイズを240から")));
}

TEST(CliEdit, BadOperationsWriteNothing)
{
    // Wrong names, counts, kinds and ranges. The canvas is 240 wide, so its coordinates run from 0
    // to 239 and "fill 240 10" is the first column outside.
    const char *bad[] = {"paint 1 2",
                         "fill 1",
                         "fill a b",
                         "fill 240 10",
                         "select-click -1 5",
                         "line 1 2 3 4 11",
                         "pen 2 1 1",
                         "select-outline 1 2 3",
                         "undo 1",
                         ""};
    for (const char *op : bad) {
        // The valid fill in front shows that one bad operation stops the whole run from saving,
        // even when earlier ones were good.
        const EditRun run = edit({"fill 60 60", op});
        EXPECT_EQ(run.status, 2) << op;
        // The message must quote the operation, so that the bad one can be found in a long list.
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(op))) << op << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isNull()) << op;
    }
}

TEST(CliEdit, TransformsDuplicateAndConfirm)
{
    const EditRun moved = edit({"select-rect 30 30 90 90", "move right 5", "confirm"});
    ASSERT_EQ(moved.status, 0) << moved.err.toStdString();
    // The left side moves from 40 to 45. It reads 240 and not 128 because "confirm" has put the
    // selection down.
    EXPECT_EQ(green(moved.out, 45, 60), 240);
    EXPECT_EQ(green(moved.out, 40, 60), 7);

    // Opposite presses cancel; the thickening is stamped by "confirm".
    const EditRun thick = edit({"select-all", "enlarge right 4", "enlarge left 4", "thicken right", "confirm"});
    ASSERT_EQ(thick.status, 0) << thick.err.toStdString();
    // The ring's right side is at 80. Thickening adds column 81 only; had the two enlargements not
    // cancelled, the side would not be found just there.
    EXPECT_EQ(green(thick.out, 81, 60), 240);
    EXPECT_EQ(green(thick.out, 82, 60), 7);

    // The centre of the ring's top edge arches up by 5, its ends stay; still floating.
    const EditRun bent = edit({"select-all", "bend center up 5"});
    ASSERT_EQ(bent.status, 0) << bent.err.toStdString();
    EXPECT_EQ(green(bent.out, 60, 35), 128);
    EXPECT_EQ(green(bent.out, 40, 40), 128);

    const EditRun copies = edit({"select-all", "connect on", "duplicate", "mirror"});
    ASSERT_EQ(copies.status, 0) << copies.err.toStdString();
    EXPECT_EQ(green(copies.out, 40, 60), 240); // the original stays as stroke
    // The copy's sides are at 40 + 10 = 50 and 80 + 10 = 90. Being symmetric, it looks the same
    // after "mirror", so its right side is still at 90, while the original's left side at 40 lies
    // clear of it.
    EXPECT_EQ(green(copies.out, 90, 60), 128); // the copy, shifted 10 right, floats
}

TEST(CliEdit, BadTransformOperationsWriteNothing)
{
    // Missing, unknown, surplus and out-of-range words, each after a "select-all", so the refusal
    // cannot be for want of a selection.
    const char *bad[] = {"move",           "move north", "move up 11",    "move up x", "thicken up 2",
                         "bend middle up", "bend top",   "connect maybe", "confirm 1", "mirror now"};
    for (const char *op : bad) {
        const EditRun run = edit({"select-all", op});
        EXPECT_EQ(run.status, 2) << op;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(op))) << op << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isNull()) << op;
    }
    const EditRun unlifted = edit({"move up"}); // the transform panel is not shown
    EXPECT_EQ(unlifted.status, 2);
    EXPECT_TRUE(unlifted.err.contains(QStringLiteral("no selection is lifted")));
    // The "Ctrl" box is in the top bar: it can be set with or without a selection.
    const EditRun ctrl = edit({"connect on", "select-all", "connect off", "confirm", "connect on"});
    EXPECT_EQ(ctrl.status, 0) << ctrl.err.toStdString();
}

TEST(CliEdit, PointsFarOutsideTheCanvasAreRefusedBeforeAnyArithmetic)
{
    // Every operation that takes points, with the extremes of an int and the last values
    // still taken; under the sanitizers any overflow on the way ends the run with a report.
    const char *const shapes[] = {"fill %1 %2",
                                  "select-click %1 %2",
                                  "line %1 %2 %3 %4",
                                  "line 10 10 %3 %4 3",
                                  "pen 2 %1 %2 %3 %4",
                                  "pen 2 10 10 20 20 %3 %4",
                                  "select-rect %1 %2 %3 %4",
                                  "select-outline 10 10 %1 %2 %3 %4",
                                  "round-corner %1 %2 %3 %4",
                                  "right-angle %1 %2 %3 %4"};
    struct Values
    {
        const char *a, *b;
        bool refused;
    };
    // The limit is tested from both sides: 2405 is the first value refused and 2404 the last one
    // taken, in either sign.
    const Values values[] = {{"-2147483648", "2147483647", true},
                             {"2147483647", "-2147483648", true},
                             {"-2405", "2405", true},
                             {"-2404", "2404", false}};
    for (const char *shape : shapes)
        for (const Values &v : values) {
            // A shape with all four marks gets the points (a, b) and (b, a), so x and y each meet
            // both the negative and the positive value.
            const QString op = QString::fromLatin1(shape).arg(v.a, v.b, v.b, v.a);
            // These two need a point on the canvas itself, so even 2404, which the drawing and
            // selecting shapes accept, is refused for them.
            const bool pointOnCanvasOnly = op.startsWith("fill") || op.startsWith("select-click");
            const EditRun run = edit({op});
            if (v.refused || pointOnCanvasOnly) {
                EXPECT_EQ(run.status, 2) << op.toStdString();
                EXPECT_TRUE(run.err.contains("outside the canvas"))
                    << op.toStdString() << ": " << run.err.toStdString();
                EXPECT_TRUE(run.out.isNull()) << op.toStdString();
            } else {
                EXPECT_EQ(run.status, 0) << op.toStdString() << ": " << run.err.toStdString();
            }
        }
}

// Compares whole pictures from four runs: no operation, the actions, the actions undone, and the
// actions undone and redone. Undo has to work within one run, since each run opens the design
// anew.
TEST(CliEdit, UndoWalksBackEveryActionAndRedoWalksForward)
{
    // A reproducible mix of actions, three different ones: fills, lines, pen strokes, a rectangle
    // selection moved and confirmed, white/red and size changes.
    for (unsigned mix : {1u, 7u, 42u}) {
        // A fixed seed makes the four runs use one list of actions, and it is printed on failure
        // so that the mix can be repeated.
        std::srand(mix);
        // Both ends are included: at(45, 75) takes the remainder by 31 and gives 45 to 75.
        auto at = [](int low, int high) { return QString::number(low + std::rand() % (high - low + 1)); };
        QStringList actions;
        const int n = 8;
        for (int i = 0; i < n; ++i) {
            switch (std::rand() % 6) {
            case 0:
                // The range stays within the ring's sides at 40 and 80.
                actions << "fill " + at(45, 75) + " " + at(45, 75);
                break;
            case 1:
                actions << "line " + at(30, 200) + " " + at(30, 200) + " " + at(30, 200) + " " + at(30, 200) + " 3";
                break;
            case 2:
                actions << "pen 2 " + at(30, 200) + " " + at(30, 200) + " " + at(30, 200) + " " + at(30, 200);
                break;
            case 3:
                // One action here, but three operations for the program.
                actions << "select-rect 30 30 90 90"
                        << "move right 5"
                        << "confirm";
                break;
            case 4:
                actions << "white-red";
                break;
            case 5:
                // Items 1 to 4 all differ from item 0, which the design starts with.
                actions << "size " + at(1, 4);
                break;
            }
        }
        QStringList back, forward;
        // Eight actions make at most 24 operations, so 24 steps reach the beginning even if each
        // operation is a step of its own. With fewer steps to take back, the surplus "undo" and
        // "redo" must still be accepted.
        for (int i = 0; i < 3 * n; ++i) {
            back << "undo";
            forward << "redo";
        }
        // The picture as the program itself saves it without any change, so both sides of the
        // comparison have passed through the same writer.
        const EditRun opened = edit({});
        const EditRun done = edit(actions);
        const EditRun undone = edit(actions + back);
        const EditRun redone = edit(actions + back + forward);
        ASSERT_EQ(done.status, 0) << done.err.toStdString();
        ASSERT_EQ(undone.status, 0) << undone.err.toStdString();
        ASSERT_EQ(redone.status, 0) << redone.err.toStdString();
        // Makes sure the mix changed something; otherwise the two comparisons below would prove
        // nothing.
        EXPECT_NE(done.out, opened.out) << mix;
        EXPECT_EQ(undone.out, opened.out) << mix << ": " << actions.join(", ").toStdString();
        EXPECT_EQ(redone.out, done.out) << mix << ": " << actions.join(", ").toStdString();
    }
}

// The face style belongs to the design: a seal switched to unframed stays unframed through a
// size change, the same side or another, and the switch then puts the new size's frame back.
TEST(CliEdit, AnUnframedSealStaysUnframedThroughASizeChange)
{
    const struct
    {
        QStringList operations;
        // The word expected in the report of "info". One "white-red" takes the frame away and a
        // second one puts it back.
        const char *framed;
        // Expected side of the picture. "size 0" keeps the 240 of the design, so it covers the
        // change to the same size.
        int width;
    } cases[] = {
        {{"white-red", "size 2"}, "no", 280},
        {{"white-red", "size 0"}, "no", 240},
        {{"white-red", "size 14"}, "no", 520},
        {{"white-red", "size 9", "white-red"}, "yes", 280},
        {{"size 2"}, "yes", 280},
    };
    for (const auto &c : cases) {
        const EditRun run = edit(c.operations);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        ASSERT_EQ(run.out.width(), c.width);
        QProcess info;
        // A second process reads the saved picture, so the face style has to survive the writing
        // and not just the editing run.
        info.start(QStringLiteral(KORUVAN_CLI), {"info", testHome() + QStringLiteral("out.png")});
        info.waitForFinished(60000);
        const QByteArray report = info.readAllStandardOutput();
        // The line break is part of the text searched for, so the word must end the line.
        EXPECT_TRUE(report.contains(QByteArray("framed: ") + c.framed + '\n'))
            << c.operations.join(", ").toStdString() << ":\n"
            << report.constData();
    }
}
