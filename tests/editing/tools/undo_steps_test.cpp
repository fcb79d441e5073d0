// Each action records exactly one step of the undo history, named for it; one that changes
// nothing records none.
#include "editing/tools/tool_test_support.h"

#include "editing/edit_operations.h"
#include "support/temp_home.h"
#include "canvas/utf8.h"

#include <functional>
#include <random>

using namespace koruvan;
using koruvan::testing::ToolDesk;

namespace {

// The empty seal of size list item 0 (240 x 240) with a ring of strokes around (60, 60) and an
// arm into it from the left (so that no mirror image equals it), recorded as the step before
// the action.
struct RingDesk : ToolDesk
{
    RingDesk()
    {
        strokes(40, 40, 80, 40);
        strokes(40, 80, 80, 80);
        strokes(40, 40, 40, 80);
        strokes(80, 40, 80, 80);
        strokes(40, 55, 55, 56);
        doc.commitDrawing();
    }
};

} // namespace

// The command line's operations, as the editor's actions: what is set up first, the operations
// of the one action (a lifted selection is one action from lifting to "OK"), how many steps it
// records and the name undo gives it.
TEST(UndoSteps, EachActionOfTheEditOperationsIsOneStep)
{
    struct Action
    {
        QStringList setUp, operations;
        int steps;
        const char *name;
        const char *first = nullptr; // of two steps, the first one's name
        bool undoesSetUp = false;    // the first step ends what was set up
    };
    const Action actions[] = {
        {{}, {"fill 60 60"}, 1, "塗り"},
        {{}, {"fill 60 60", "fill 60 60"}, 2, "塗り", "塗り"}, // the second takes it away again
        {{}, {"line 100 150 200 150 4"}, 1, "直線"},
        {{}, {"line 30 60 100 60 2 erase"}, 1, "消しゴム"},
        {{}, {"pen 2 100 100 150 120 180 100"}, 1, "ペン"},
        {{}, {"select-rect 30 30 90 90", "move right 5", "move down 3", "confirm"}, 1, "移動"},
        {{}, {"select-rect 30 30 90 90", "enlarge up 2", "confirm"}, 1, "拡大"},
        {{}, {"select-rect 30 30 90 90", "thicken up", "confirm"}, 1, "線太"},
        {{}, {"select-rect 30 30 90 90", "bend center right 5", "confirm"}, 1, "湾曲"},
        {{}, {"select-rect 30 30 90 90", "move right 5", "enlarge up", "move up 1", "confirm"}, 1, "移動・拡大"},
        {{}, {"select-rect 30 30 90 90", "duplicate", "confirm"}, 1, "複製"},
        {{}, {"select-rect 30 30 90 90", "mirror", "confirm"}, 1, "複製ー鏡像"},
        {{}, {"select-outline 30 30 90 30 90 90 30 90", "move left 4", "confirm"}, 1, "移動"},
        {{}, {"select-click 40 60", "delete"}, 1, "削除"},
        {{}, {"select-all", "delete"}, 1, "削除"},
        {{}, {"round-corner 30 30 50 50"}, 1, "角丸"},
        {{"round-corner 30 30 50 50"}, {"right-angle 30 30 50 50"}, 1, "直角"},
        {{}, {"size 3"}, 1, "サイズ変更"},
        {{}, {"size 7"}, 1, "サイズ変更"}, // the same side, a square face
        {{}, {"white-red"}, 1, "白文/朱文"},
        {{"white-red"}, {"white-red"}, 1, "白文/朱文"},
        {{"select-rect 30 30 90 90", "move right 5"}, {"white-red"}, 2, "白文/朱文", "移動", true}, // put down first
        // Nothing changed: nothing recorded.
        {{}, {"size 0"}, 0, nullptr},
        {{}, {"select-rect 30 30 90 90", "confirm"}, 0, nullptr},
        {{}, {"select-rect 30 30 90 90", "move right 5", "move left 5", "confirm"}, 0, nullptr},
        {{}, {"select-rect 150 150 200 200", "delete"}, 0, nullptr},
        {{}, {"select-all", "invert", "confirm"}, 0, nullptr},
        {{}, {"connect on"}, 0, nullptr},
        {{}, {"line 150 150"}, 0, nullptr}, // refused
    };
    for (const Action &a : actions) {
        SCOPED_TRACE(a.operations.join(", ").toStdString());
        RingDesk f;
        EditOperations edit(f.doc);
        QImage design = f.doc.canvas().BMP1.copy();
        for (const QString &op : a.setUp)
            ASSERT_TRUE(edit.run(op).isEmpty()) << op.toStdString();
        const int before = f.steps();
        if (!a.undoesSetUp)
            design = f.doc.canvas().BMP1.copy();
        for (const QString &op : a.operations) {
            edit.run(op);
            if (a.steps <= 1 && &op != &a.operations.last()) {
                EXPECT_EQ(f.steps(), before) << "recorded before the action ended, at " << op.toStdString();
            }
        }
        EXPECT_EQ(f.steps(), before + a.steps);
        EXPECT_TRUE(f.recordedAsShown());
        if (a.steps == 0)
            continue;
        EXPECT_EQ(f.doc.undoStep(), utf8(a.name));
        const QImage done = f.doc.canvas().BMP1.copy();
        for (int i = 0; i < a.steps; ++i)
            EXPECT_TRUE(f.doc.undo());
        EXPECT_EQ(f.doc.canvas().BMP1, design);
        EXPECT_EQ(f.doc.redoStep(), utf8(a.first ? a.first : a.name));
        for (int i = 0; i < a.steps; ++i)
            EXPECT_TRUE(f.doc.redo());
        EXPECT_EQ(f.doc.canvas().BMP1, done);
        EXPECT_EQ(f.steps(), before + a.steps);
    }
}

TEST(UndoSteps, UndoAndRedoNameTheStepTheyMoveOver)
{
    RingDesk f;
    EditOperations edit(f.doc);
    edit.run("fill 60 60");
    edit.run("white-red");
    EXPECT_EQ(f.doc.undoStep(), utf8("白文/朱文"));
    EXPECT_TRUE(f.doc.redoStep().isEmpty());
    edit.run("undo");
    EXPECT_EQ(f.doc.undoStep(), utf8("塗り"));
    EXPECT_EQ(f.doc.redoStep(), utf8("白文/朱文"));
    edit.run("undo");
    edit.run("undo");                        // the ring
    EXPECT_TRUE(f.doc.undoStep().isEmpty()); // the design the history starts with
    EXPECT_EQ(f.doc.redoStep(), utf8("ペン"));
    EXPECT_EQ(f.steps(), 1);
    edit.run("redo");
    EXPECT_EQ(f.doc.undoStep(), utf8("ペン"));
    EXPECT_EQ(f.doc.redoStep(), utf8("塗り"));
}

// While a selection is lifted, undo takes back its last drag or turn, then the whole lifting.
TEST(UndoSteps, ALiftedSelectionNamesWhatUndoTakesBack)
{
    RingDesk f;
    EditOperations edit(f.doc);
    edit.run("select-rect 30 30 90 90");
    EXPECT_EQ(f.doc.undoStep(), utf8("選択"));
    EXPECT_TRUE(f.doc.redoStep().isEmpty());
    edit.run("move right 5");
    EXPECT_EQ(f.doc.undoStep(), utf8("移動"));
    f.doc.rotateSelection(90.0);
    EXPECT_EQ(f.doc.undoStep(), utf8("回転"));
    f.doc.beginSelectionDrag();
    f.doc.dragSelectionBy(QPoint(3, 0));
    f.doc.endSelectionDrag();
    EXPECT_EQ(f.doc.undoStep(), utf8("移動"));
    EXPECT_TRUE(f.doc.undo()); // the drag
    EXPECT_EQ(f.doc.undoStep(), utf8("回転"));
    EXPECT_TRUE(f.doc.undo()); // the turn
    EXPECT_EQ(f.doc.undoStep(), utf8("移動"));
    f.doc.rotateSelection(-90.0);
    const int before = f.steps();
    edit.run("confirm");
    EXPECT_EQ(f.steps(), before + 1);
    EXPECT_EQ(f.doc.undoStep(), utf8("移動・回転"));
}

// The whole-design operations: each one step, after which the design it made is what the next
// action goes back to, and one step more goes back to the design before it.
TEST(UndoSteps, EachWholeDesignOperationIsOneStep)
{
    SealCanvas saved;
    layOutSeal(saved, 4);
    for (int i = 60; i < 120; ++i)
        saved.planes.BMPARY1[i][i] = true;
    saved.ARYTOIMG(saved.BMP1);
    const QString path = koruvan::testing::testHome() + QStringLiteral("design.png");
    ASSERT_TRUE(writeImageFile(saved.BMP1, path, "PNG"));
    QImage imported = makeCanvasImage(240, 240);
    imported.setPixel(100, 100, qRgb(0, 240, 0));

    struct Operation
    {
        const char *name;
        std::function<void(SealDocument &)> run;
    };
    const Operation operations[] = {
        {"開く", [&](SealDocument &d) { ASSERT_TRUE(d.replaceDesign(path).accepted); }},
        {"文字入れ", [](SealDocument &d) { d.placeLettering(QImage(), 9); }},
        {"画像の取り込み", [&](SealDocument &d) { d.takeImportedStrokes(imported); }},
        {"サイズ変更", [](SealDocument &d) { d.changeSize(14); }},
        {"白文/朱文", [](SealDocument &d) { d.toggleFrame(); }},
    };
    for (const Operation &o : operations) {
        SCOPED_TRACE(o.name);
        RingDesk f;
        const QImage before = f.doc.canvas().BMP1.copy();
        const int steps = f.steps();
        o.run(f.doc);
        EXPECT_EQ(f.steps(), steps + 1);
        EXPECT_EQ(f.doc.undoStep(), utf8(o.name));
        const QImage made = f.doc.canvas().BMP1.copy();
        EXPECT_NE(made, before);
        f.doc.setTool(Tool::Line);
        f.click({20, 120});
        f.click({200, 120});
        ASSERT_TRUE(f.doc.undo());
        EXPECT_EQ(f.doc.canvas().BMP1, made);
        ASSERT_TRUE(f.doc.undo());
        EXPECT_EQ(f.doc.canvas().BMP1, before);
    }
}

// A step keeps every cell of the stroke, frame and face planes, to the last column and row of
// the largest canvas; the selection planes come back empty.
TEST(UndoSteps, AStepKeepsEveryCellOfTheDesign)
{
    for (int side : {250, 340, kPlaneSide}) {
        SCOPED_TRACE(side);
        SealCanvas design;
        design.resizeCanvas(side);
        design.sizeIndex = 3;
        std::mt19937 random(side);
        auto coin = [&random] { return random() & 1; };
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                design.planes.BMPARY1.at(x, y) = coin();
                design.planes.BMPARYWAKU.at(x, y) = coin();
                design.planes.BMPARYINZAI.at(x, y) = x == side - 1 || y == side - 1;
            }
        const DesignState state = DesignState::of(design);

        SealCanvas back;
        back.planes.BMPARY3.fill(1);
        back.planes.BMPARY4.fill(1);
        state.applyTo(back);
        EXPECT_EQ(back.width(), side);
        EXPECT_EQ(back.sizeIndex, 3);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                ASSERT_EQ(back.planes.BMPARY1.at(x, y), design.planes.BMPARY1.at(x, y)) << x << "," << y;
                ASSERT_EQ(back.planes.BMPARYWAKU.at(x, y), design.planes.BMPARYWAKU.at(x, y)) << x << "," << y;
                ASSERT_EQ(back.planes.BMPARYINZAI.at(x, y), design.planes.BMPARYINZAI.at(x, y)) << x << "," << y;
                ASSERT_FALSE(back.planes.BMPARY3.at(x, y) || back.planes.BMPARY4.at(x, y)) << x << "," << y;
            }
        EXPECT_TRUE(DesignState::of(back) == state);
    }
}
