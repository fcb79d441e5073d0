#include "windows/app_test_support.h"

#include "windows/editor/canvas_view.h"
#include "support/document_fixture.h"
#include "support/recording_platform.h"

#include <QFrame>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWheelEvent>

using namespace koruvan;
using namespace koruvan::testing;

namespace {

// The editor shown on an empty seal (240 x 240), with real mouse events on PaintBox1.
struct EditorTools : ::testing::Test
{
    void SetUp() override
    {
        windows = startProgram();
        click(windows->launcher(), "Button11");
        QApplication::processEvents();
        SealDocument &doc = e().document();
        composeEmptySeal(DocumentFixture::canvas(doc), 0);
        doc.establishDesign(SealCanvas::ReadBack::Strokes);
        e().FormActivate();
    }
    TForm1 &e() { return windows->editor(); }
    SealPlanes &planes() { return DocumentFixture::canvas(e().document()).planes; }
    QWidget *surface() { return e().PaintBox1; }
    int bai() { return e().view().BAI; }
    void zoomTo(int factor)
    {
        while (bai() < factor)
            click(e(), "Button12");
    }
    // The surface position of a canvas pixel: pixel times zoom.
    QPoint at(int x, int y) { return QPoint(x, y) * bai(); }

    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers k = {})
    {
        QTest::mousePress(surface(), b, k, p);
    }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers k = {})
    {
        QTest::mouseRelease(surface(), b, k, p);
    }
    void clickAt(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers k = {})
    {
        press(p, b, k);
        release(p, b, k);
    }
    void moveTo(QPoint p, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers k = {})
    {
        QMouseEvent event(QEvent::MouseMove, p, surface()->mapToGlobal(p), Qt::NoButton, held, k);
        QApplication::sendEvent(surface(), &event);
    }
    void menu(const char *sub, const char *command)
    {
        click(e(), "SpeedButton1");
        click(e(), sub);
        click(e(), command);
    }

    std::unique_ptr<AppWindows> windows;
};

} // namespace

TEST_F(EditorTools, PointerMapsToCanvasPixelsHalvesToEven)
{
    auto *view = static_cast<CanvasView *>(surface());
    view->setZoom(3);
    EXPECT_EQ(view->canvasPixel(QPointF(4, 4)), QPoint(1, 1));
    EXPECT_EQ(view->canvasPixel(QPointF(5, 5)), QPoint(2, 2));
    view->setZoom(2);
    EXPECT_EQ(view->canvasPixel(QPointF(1, 3)), QPoint(0, 2));
    view->setZoom(1);
    moveTo(QPoint(12, 7));
    EXPECT_EQ(e().Label11->text(), QStringLiteral("x:12 y:7"));
}

TEST_F(EditorTools, PenStrokeCommitsAtZoomOneAndThree)
{
    for (int factor : {1, 3}) {
        zoomTo(factor);
        const int steps = e().document().history().steps();
        click(e(), "RadioButton2");
        const int y = 50 + factor;
        moveTo(at(50, y));
        press(at(50, y));
        moveTo(at(70, y), Qt::LeftButton);
        moveTo(at(90, y), Qt::LeftButton);
        EXPECT_FALSE(planes().BMPARY1.at(60, y)); // the planes wait for the release
        release(at(90, y));
        EXPECT_TRUE(planes().BMPARY1.at(60, y)) << factor;
        EXPECT_TRUE(planes().BMPARY1.at(85, y)) << factor;
        EXPECT_EQ(e().document().history().steps(), steps + 1);
        EXPECT_TRUE(*e().document().history().last() == DesignState::of(e().canvas()));
        EXPECT_TRUE(e().RadioButton2->isChecked());
    }
}

TEST_F(EditorTools, LineInTwoClicksAndUndoByCtrlZ)
{
    zoomTo(3);
    click(e(), "RadioButton7");
    clickAt(at(40, 100));
    EXPECT_FALSE(planes().BMPARY1.at(40, 100));
    clickAt(at(150, 104)); // within 9 rows: snaps horizontal
    EXPECT_TRUE(planes().BMPARY1.at(100, 100));
    EXPECT_TRUE(planes().BMPARY1.at(150, 100));

    e().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&e()));
    QTest::keyClick(&e(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(planes().BMPARY1.at(100, 100));
    EXPECT_TRUE(e().RadioButton1->isChecked());
}

TEST_F(EditorTools, LineFollowsThePointerAfterItsFirstClick)
{
    zoomTo(3);
    click(e(), "RadioButton7");
    clickAt(at(40, 100));
    moveTo(at(150, 140));
    moveTo(at(160, 160)); // the line follows: only the last one is drawn
    QImage shown = surface()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(at(100, 130)), kGuideColour);
    EXPECT_NE(shown.pixelColor(at(95, 120)), kGuideColour); // on the first line, not this one
    EXPECT_FALSE(planes().BMPARY1.at(100, 130));            // nothing is drawn into the design
    clickAt(at(160, 160));
    EXPECT_TRUE(planes().BMPARY1.at(100, 130));
    shown = surface()->grab().toImage();
    moveTo(at(20, 20)); // no line pending: nothing follows
    EXPECT_EQ(surface()->grab().toImage(), shown);
}

TEST_F(EditorTools, EscapeCancelsAnOutlineInProgress)
{
    for (int i = 60; i <= 90; ++i)
        planes().BMPARY1.at(i, 75) = true;
    e().document().render();
    const SealPlanes before = planes();
    zoomTo(3);
    click(e(), "RadioButton9");
    clickAt(at(50, 50));
    clickAt(at(100, 50));
    clickAt(at(100, 100));
    QTest::keyClick(&e(), Qt::Key_Escape);
    EXPECT_TRUE(planes().BMPARY1 == before.BMPARY1);
    EXPECT_TRUE(planes().BMPARY3 == before.BMPARY3);
    // The next clicks start a new outline: closing the old one's corner does nothing.
    clickAt(at(55, 55));
    EXPECT_FALSE(e().Panel4->isVisible());
    EXPECT_TRUE(e().RadioButton9->isChecked());
}

TEST_F(EditorTools, OutlineClosedNearItsFirstVertexEntersTransformMode)
{
    for (int i = 60; i <= 90; ++i)
        planes().BMPARY1.at(i, 75) = true;
    e().document().render();
    zoomTo(3);
    click(e(), "RadioButton9");
    clickAt(at(50, 50));
    clickAt(at(100, 50));
    clickAt(at(100, 100));
    clickAt(at(50, 100));
    EXPECT_FALSE(e().Panel4->isVisible());
    clickAt(at(55, 55)); // within 9 pixels of the first vertex
    EXPECT_TRUE(e().Panel4->isVisible());
    EXPECT_TRUE(e().Panel3->isHidden());
    EXPECT_TRUE(e().Panel7->isHidden());
    EXPECT_TRUE(planes().BMPARY4.at(75, 75));
    EXPECT_FALSE(planes().BMPARY1.at(75, 75));
    EXPECT_EQ(qGreen(e().canvas().BMP1.pixel(75, 75)), 128);

    // Closing the window puts the selection down before the autosave.
    e().close();
    const QImage saved(testHome() + QStringLiteral("koruvan.png"));
    EXPECT_EQ(qGreen(saved.pixel(75, 75)), 240);
    EXPECT_FALSE(e().document().selectionLifted());
}

TEST_F(EditorTools, RectangleSelectionFromTheSelectMenu)
{
    for (int i = 60; i <= 90; ++i)
        planes().BMPARY1.at(i, 75) = true;
    e().document().render();
    menu("Button21", "Button34");
    EXPECT_FALSE(e().RadioButton1->isChecked()); // the hidden tool is checked
    clickAt(at(70, 60));
    clickAt(at(120, 90));
    EXPECT_TRUE(e().Panel4->isVisible());
    EXPECT_TRUE(planes().BMPARY4.at(80, 75));
    EXPECT_TRUE(planes().BMPARY1.at(65, 75));
    for (QRadioButton *r : e().findChildren<QRadioButton *>())
        if (r->parentWidget() == e().Panel3) {
            EXPECT_FALSE(r->isChecked()) << r->objectName().toStdString();
        }

    click(e(), "SpeedButton1"); // the selection edit menu shows at once
    click(e(), "Button19");     // "削除"
    EXPECT_TRUE(e().Panel3->isVisible());
    EXPECT_TRUE(e().RadioButton2->isChecked());
    EXPECT_FALSE(planes().BMPARY1.at(80, 75));
}

TEST_F(EditorTools, AltFillLeavesTheScrollToolChecked)
{
    zoomTo(3);
    click(e(), "RadioButton7");
    clickAt(at(30, 30), Qt::LeftButton, Qt::AltModifier);
    EXPECT_TRUE(planes().BMPARY1.at(30, 30));
    EXPECT_TRUE(planes().BMPARY1.at(0, 239));
    EXPECT_TRUE(e().RadioButton1->isChecked());
}

// The editor only shows the history: a repaint records no step, even of a change that no action
// recorded; the undo and redo buttons name the step they would move over in their tool tips.
TEST_F(EditorTools, RepaintsRecordNothingAndUndoNamesTheFillInItsToolTip)
{
    const DesignHistory &history = e().document().history();
    planes().BMPARY1.at(120, 60) = 1; // set by hand, as no action would
    e().document().render();
    const int steps = history.steps();
    surface()->repaint();
    zoomTo(2); // the editor shows the document again
    click(e(), "Button11");
    e().FormActivate();
    QApplication::processEvents();
    EXPECT_EQ(history.steps(), steps);

    click(e(), "RadioButton3");
    clickAt(at(120, 120));
    ASSERT_TRUE(planes().BMPARY1.at(120, 100));
    EXPECT_EQ(history.steps(), steps + 1);
    EXPECT_EQ(e().Button9->toolTip(), utf8("取消: 塗り"));
    EXPECT_EQ(e().RedoButton->toolTip(), utf8("やり直し"));

    click(e(), "Button9");
    EXPECT_FALSE(planes().BMPARY1.at(120, 100));
    EXPECT_EQ(e().Button9->toolTip(), utf8("取消: 開く")); // the empty seal set up for the test
    EXPECT_EQ(e().RedoButton->toolTip(), utf8("やり直し: 塗り"));
    click(e(), "Button9"); // back to the design the editor started with: nothing further back
    EXPECT_EQ(e().Button9->toolTip(), utf8("取消"));
    EXPECT_EQ(e().RedoButton->toolTip(), utf8("やり直し: 開く"));
    click(e(), "RedoButton");
    click(e(), "RedoButton");
    EXPECT_TRUE(planes().BMPARY1.at(120, 100));
    EXPECT_EQ(e().Button9->toolTip(), utf8("取消: 塗り"));
    EXPECT_EQ(e().RedoButton->toolTip(), utf8("やり直し"));
}

TEST_F(EditorTools, CornerToolFromTheEditMenu)
{
    for (int y = 0; y < 240; ++y)
        for (int x = 100; x <= 109; ++x)
            planes().BMPARY1.at(x, y) = true;
    planes().BMPARY1.at(130, 120) = true; // touches no edge of the box
    e().document().render();
    zoomTo(3);
    menu("Button22", "Button23");
    clickAt(at(90, 100));
    clickAt(at(140, 140));
    EXPECT_FALSE(planes().BMPARY1.at(130, 120));
    EXPECT_TRUE(planes().BMPARY1.at(105, 120));
    EXPECT_FALSE(e().RadioButton1->isChecked()); // the corner tool stays
}

TEST_F(EditorTools, KeysAndCtrlWheelZoom)
{
    e().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&e()));
    QTest::keyClick(&e(), Qt::Key_Plus);
    QTest::keyClick(&e(), Qt::Key_Plus);
    EXPECT_EQ(bai(), 3);
    QTest::keyClick(&e(), Qt::Key_Minus);
    EXPECT_EQ(bai(), 2);

    // Ctrl with the wheel keeps the design pixel under the pointer.
    const QPoint pointer = surface()->pos() + QPoint(100, 60); // pixel (50, 30) at zoom 2
    QWheelEvent wheel(pointer, e().Panel2->mapToGlobal(pointer), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(e().Panel2, &wheel);
    EXPECT_EQ(bai(), 3);
    EXPECT_EQ(pointer - surface()->pos(), QPoint(150, 90));

    QTest::keyClick(&e(), Qt::Key_Home);
    EXPECT_EQ(bai(), 1);
    EXPECT_EQ(surface()->x(), static_cast<int>(std::lrint(e().Panel2->width() * 0.5 - 120)));
}

TEST_F(EditorTools, ScrollDragFollowsThePointer)
{
    zoomTo(2);
    const QPoint start = surface()->pos();
    press(QPoint(40, 40));
    moveTo(QPoint(60, 50), Qt::LeftButton);
    EXPECT_EQ(surface()->pos() - start, QPoint(20, 10)); // moves while dragging
    release(QPoint(40, 40));                             // the pointer stayed on the same spot of the moved surface
    EXPECT_EQ(surface()->pos() - start, QPoint(20, 10));
}

TEST_F(EditorTools, ToolButtonsNameTheModifierGestures)
{
    EXPECT_TRUE(e().RadioButton1->toolTip().contains(QStringLiteral("Shift")));
    EXPECT_TRUE(e().RadioButton2->toolTip().contains(QStringLiteral("Ctrl")));
    EXPECT_TRUE(e().RadioButton3->toolTip().contains(QStringLiteral("Alt")));
}

// A horizontal stroke in row 75 from column 60 to 90 with a tick above its left end, lifted
// with "全てを選択".
struct EditorTransforms : EditorTools
{
    void SetUp() override
    {
        EditorTools::SetUp();
        for (int i = 60; i <= 90; ++i)
            planes().BMPARY1.at(i, 75) = true;
        planes().BMPARY1.at(60, 74) = true;
        e().document().render();
        menu("Button21", "Button8");
    }
    // The columns of the floating selection in row `y`.
    std::vector<int> floatingColumns(int y)
    {
        std::vector<int> columns;
        for (int x = 0; x < e().canvas().width(); ++x)
            if (planes().BMPARY4.at(x, y))
                columns.push_back(x);
        return columns;
    }
    TransformPanel &panel() { return *e().Panel4; }
};

TEST_F(EditorTransforms, PanelButtonsMoveEnlargeBendAndConfirm)
{
    ASSERT_TRUE(panel().isVisible());
    EXPECT_TRUE(panel().RadioButton5->isChecked());
    EXPECT_EQ(panel().RadioButton17->text(), QStringLiteral("湾曲"));
    EXPECT_EQ(panel().LabelStep->text(), QStringLiteral("移動量"));
    EXPECT_EQ(panel().ComboBox5->count(), 10);
    // The bend buttons form a cross about the centre one.
    const QPoint centre = panel().RadioButton11->geometry().center();
    EXPECT_LT(panel().RadioButton15->geometry().center().x(), centre.x());
    EXPECT_GT(panel().RadioButton16->geometry().center().x(), centre.x());
    EXPECT_LT(panel().RadioButton17->geometry().bottom(), panel().RadioButton11->geometry().top());
    EXPECT_GT(panel().RadioButton18->geometry().top(), panel().RadioButton11->geometry().bottom());

    for (int i = 0; i < 5; ++i)
        click(panel(), "Button6");
    EXPECT_EQ(floatingColumns(75).front(), 65);
    for (int i = 0; i < 5; ++i)
        click(panel(), "Button5");
    EXPECT_EQ(floatingColumns(75).front(), 60);

    panel().ComboBox5->setCurrentIndex(2); // 3 pixels a press
    click(panel(), "Button4");
    EXPECT_EQ(floatingColumns(78).size(), 31u);
    click(panel(), "RadioButton6");
    click(panel(), "Button6");
    EXPECT_EQ(e().document().transform().ZMX, 3);
    click(panel(), "RadioButton11");
    EXPECT_EQ(e().document().transform().WANPOS, BendAnchor::Center);
    click(panel(), "Button3");
    EXPECT_EQ(e().document().transform().WANY, -3);
    const SealPlane floating = planes().BMPARY4;

    click(panel(), "Button7"); // "OK"
    EXPECT_TRUE(panel().isHidden());
    EXPECT_TRUE(e().Panel3->isVisible());
    EXPECT_TRUE(e().RadioButton1->isChecked());
    EXPECT_EQ(e().document().transform().ZMX, 0);
    int stamped = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) {
            EXPECT_EQ(planes().BMPARY1.at(x, y), floating.at(x, y));
            stamped += floating.at(x, y);
        }
    EXPECT_GT(stamped, 30);
}

TEST_F(EditorTransforms, MenuDuplicatesAndMirrors)
{
    click(e(), "SpeedButton1"); // the selection edit menu
    click(e(), "Button16");     // "複製"
    EXPECT_TRUE(e().PanelAllMenu->isHidden());
    EXPECT_EQ(floatingColumns(75).front(), 70);
    EXPECT_TRUE(planes().BMPARY1.at(60, 75)); // the copy that stays
    EXPECT_TRUE(panel().isVisible());

    EXPECT_EQ(floatingColumns(74), std::vector<int>{70});

    click(e(), "SpeedButton1");
    click(e(), "Button25");                                // "複製ー鏡像" of that copy
    EXPECT_EQ(floatingColumns(74), std::vector<int>{100}); // flipped within its box
    EXPECT_EQ(floatingColumns(75).front(), 70);
    EXPECT_EQ(floatingColumns(75).back(), 100);
    EXPECT_TRUE(planes().BMPARY1.at(70, 74)); // the unflipped copy stays
}

TEST_F(EditorTransforms, ArrowKeysAndEnterActUnlessATextBoxHasTheFocus)
{
    e().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e()));
    QTest::keyClick(&e(), Qt::Key_Right);
    QTest::keyClick(&e(), Qt::Key_Down);
    EXPECT_EQ(e().document().transform().OFFX, 1);
    EXPECT_EQ(e().document().transform().OFFY, 1);

    auto *box = new QLineEdit(e().Panel2); // a text box being typed in keeps its keys
    box->show();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(e().document().transform().OFFX, 1);
    EXPECT_TRUE(panel().isVisible());
    delete box;

    QTest::keyClick(&e(), Qt::Key_Left);
    EXPECT_EQ(e().document().transform().OFFX, 0);
    QTest::keyClick(&e(), Qt::Key_Return);
    EXPECT_TRUE(panel().isHidden());
    EXPECT_TRUE(planes().BMPARY1.at(60, 76));
    QTest::keyClick(&e(), Qt::Key_Right); // no panel: the key does nothing
    EXPECT_TRUE(planes().BMPARY1.at(60, 76));
}

// Writes the README's editor pictures into $KORUVAN_SCREENSHOTS (run on purpose only).
TEST_F(EditorTools, DISABLED_Screenshots)
{
    const QString dir = qEnvironmentVariable("KORUVAN_SCREENSHOTS");
    ASSERT_FALSE(dir.isEmpty());
    e().resize(760, 720);
    e().FormActivate();
    SealPlanes &p = planes();
    for (int i = 40; i <= 100; ++i)
        p.BMPARY1.at(i, 40) = p.BMPARY1.at(i, 100) = p.BMPARY1.at(40, i) = p.BMPARY1.at(100, i) = true;
    e().document().render();
    zoomTo(2);
    click(e(), "RadioButton3");
    clickAt(at(70, 70));
    click(e(), "RadioButton2");
    moveTo(at(130, 60));
    press(at(130, 60));
    for (int k = 0; k <= 20; ++k)
        moveTo(at(130 + k * 3, 60 + (k * k) / 4), Qt::LeftButton);
    release(at(190, 160));
    click(e(), "RadioButton7");
    clickAt(at(40, 180));
    clickAt(at(200, 182));
    click(e(), "RadioButton9");
    clickAt(at(120, 120));
    QApplication::processEvents();
    ASSERT_TRUE(e().grab().save(dir + QStringLiteral("/editor-drawing.png")));
    clickAt(at(210, 120));
    clickAt(at(210, 200));
    clickAt(at(120, 200), Qt::RightButton);
    QApplication::processEvents();
    ASSERT_TRUE(e().grab().save(dir + QStringLiteral("/editor-selection.png")));
    TransformPanel &panel = *e().Panel4;
    click(panel, "RadioButton11");
    panel.ComboBox5->setCurrentIndex(3);
    for (int i = 0; i < 3; ++i)
        click(panel, "Button3");
    click(panel, "RadioButton12");
    click(panel, "Button6");
    QApplication::processEvents();
    ASSERT_TRUE(e().grab().save(dir + QStringLiteral("/editor-transform.png")));
}

TEST_F(EditorTransforms, KeysKeepWorkingAfterTheStepListWasUsed)
{
    e().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e()));
    QComboBox *steps = panel().ComboBox5;
    // Picked as a user does: the list opens, an item is chosen, the list closes.
    QTest::mouseClick(steps, Qt::LeftButton);
    QAbstractItemView *list = steps->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->window()->isVisible(); }));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->window()->isVisible(); }));
    QApplication::processEvents();
    EXPECT_EQ(e().document().transform().step, 3);

    QTest::keyClick(e().windowHandle(), Qt::Key_Right);
    EXPECT_EQ(e().document().transform().OFFX, 3);
    QTest::keyClick(e().windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(panel().isHidden());
}

TEST_F(EditorTools, RectangleAndCornerToolsShowARubberBandFromTheFirstCorner)
{
    const struct
    {
        const char *sub, *command;
    } tools[] = {{"Button21", "Button34"}, {"Button22", "Button23"}, {"Button22", "Button24"}};
    zoomTo(2);
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.command);
        menu(tool.sub, tool.command);
        clickAt(at(40, 50));
        moveTo(at(120, 90));
        QApplication::processEvents();
        const QImage shown = surface()->grab().toImage();
        // The four sides of the box, away from the plus marker at the first corner.
        for (const QPoint p : {at(80, 50), at(80, 90), at(40, 70), at(120, 70)})
            EXPECT_EQ(shown.pixelColor(p), kGuideColour) << p.x() << "," << p.y();
        // It follows the pointer: the old box is gone.
        moveTo(at(100, 110));
        QApplication::processEvents();
        const QImage moved = surface()->grab().toImage();
        EXPECT_NE(moved.pixelColor(at(120, 70)), kGuideColour);
        EXPECT_EQ(moved.pixelColor(at(100, 80)), kGuideColour);
        click(e(), "RadioButton1");
    }
}

namespace {

// The cells set in a plane.
std::vector<QPoint> cellsOf(const SealPlane &plane, int side)
{
    std::vector<QPoint> cells;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (plane.at(x, y))
                cells.push_back(QPoint(x, y));
    return cells;
}

std::vector<QPoint> shifted(std::vector<QPoint> cells, QPoint by)
{
    for (QPoint &p : cells)
        p += by;
    return cells;
}

} // namespace

TEST_F(EditorTools, ALiftedSelectionIsDraggedAndTurnedOneUndoStepEach)
{
    // An L of strokes, lifted with the rectangle selection.
    for (int i = 80; i <= 120; ++i)
        for (int w = 0; w < 3; ++w)
            planes().BMPARY1.at(i, 100 + w) = planes().BMPARY1.at(80 + w, i) = 1;
    e().document().render();
    e().document().establishDesign(SealCanvas::ReadBack::Strokes);
    zoomTo(2);
    menu("Button21", "Button34");
    clickAt(at(70, 70));
    clickAt(at(130, 130));
    ASSERT_TRUE(e().document().selectionLifted());
    const int side = e().canvas().width();
    const std::vector<QPoint> lifted = cellsOf(planes().BMPARY4, side);
    ASSERT_FALSE(lifted.empty());

    // Dragged by the mouse from one of its pixels (the pointer shows it can be): it follows,
    // and one Ctrl+Z puts it back.
    moveTo(at(81, 110));
    EXPECT_EQ(surface()->cursor().shape(), Qt::SizeAllCursor);
    moveTo(at(150, 150));
    EXPECT_NE(surface()->cursor().shape(), Qt::SizeAllCursor);
    press(at(81, 110));
    moveTo(at(91, 106), Qt::LeftButton);
    EXPECT_EQ(cellsOf(planes().BMPARY4, side), shifted(lifted, QPoint(10, -4)));
    moveTo(at(96, 115), Qt::LeftButton);
    release(at(96, 115));
    const std::vector<QPoint> dragged = shifted(lifted, QPoint(15, 5));
    EXPECT_EQ(cellsOf(planes().BMPARY4, side), dragged);
    EXPECT_TRUE(e().Panel4->isVisible());

    e().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e()));
    auto undo = [this] {
        QTest::keyClick(&e(), Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    };

    // Turned a quarter, then by a typed angle: each undone by one Ctrl+Z, still lifted.
    click(e(), "RotateRightButton");
    const std::vector<QPoint> turned = cellsOf(planes().BMPARY4, side);
    EXPECT_NE(turned, dragged);
    EXPECT_EQ(turned.size(), dragged.size());
    e().Panel4->RotateAngle->setText(QStringLiteral("90"));
    click(e(), "RotateButton");
    click(e(), "RotateLeftButton");
    EXPECT_EQ(cellsOf(planes().BMPARY4, side), turned); // 90 typed, then a quarter back
    undo();
    undo();
    EXPECT_EQ(cellsOf(planes().BMPARY4, side), turned);
    undo();
    EXPECT_EQ(cellsOf(planes().BMPARY4, side), dragged);
    EXPECT_TRUE(e().document().selectionLifted());
    undo();
    EXPECT_EQ(cellsOf(planes().BMPARY4, side), lifted);
    EXPECT_TRUE(e().document().selectionLifted());

    // An angle that is no number says so and turns nothing.
    e().Panel4->RotateAngle->setText(QStringLiteral("abc"));
    click(e(), "RotateButton");
    EXPECT_EQ(recorder().messages.last(), utf8("回転の角度は数で入力してください。"));
    EXPECT_EQ(cellsOf(planes().BMPARY4, side), lifted);

    // Turned and put down with "OK": the design holds the turned strokes.
    click(e(), "RotateRightButton");
    const std::vector<QPoint> put = cellsOf(planes().BMPARY4, side);
    click(e(), "Button7");
    for (const QPoint &p : put)
        ASSERT_TRUE(planes().BMPARY1.at(p.x(), p.y()));
}
