#include "windows/app_test_support.h"
#include "support/document_fixture.h"
#include "app/app_session.h"

#include "windows/editor/canvas_view.h"
#include "windows/engraving/nc_panel.h"
#include "canvas/preview.h"
#include "canvas/seal_layout.h"
#include "windows/launcher/seal_material_window.h"
#include "canvas/seal_sizes.h"
#include "support/recording_platform.h"
#include "windows/launcher/name_entry_window.h"
#include "shop/shop_host.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QPushButton>
#include <QScrollArea>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>

using namespace koruvan;
using namespace koruvan::testing;

namespace {

// The program started with the editor shown (launcher's "データを加工する").
struct EditorFixture : ::testing::Test
{
    void SetUp() override
    {
        windows = startProgram();
        click(windows->launcher(), "Button11");
        QApplication::processEvents();
    }
    TForm1 &editor() { return windows->editor(); }
    int bai() { return editor().view().BAI; }

    void wheel(QWidget *target, int angle, QPointF at = QPointF(5, 5), Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, keys,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    // The part of the work area the design covers.
    QRect designInView() { return editor().PaintBox1->geometry() & QRect(QPoint(0, 0), editor().Panel2->size()); }

    std::unique_ptr<AppWindows> windows;
};

} // namespace

TEST_F(EditorFixture, ZoomAndPlaceSurviveAListPopup)
{
    editor().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor()));
    click(editor(), "Button12");
    click(editor(), "Button12");
    const QPoint place = editor().PaintBox1->pos();
    // "線の太さ" opened and closed with Escape, as a user looks and changes nothing.
    QComboBox *widths = editor().ComboBox4;
    QTest::mouseClick(widths, Qt::LeftButton);
    QWidget *popup = widths->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }));
    QTest::keyClick(widths->view(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }));
    editor().activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(bai(), 3);
    EXPECT_EQ(editor().PaintBox1->pos(), place);
}

TEST_F(EditorFixture, ZoomingOutAfterAPointerZoomKeepsTheDesignInView)
{
    // Ctrl+wheel zooms about a point near the work area's corner, then "-" twice.
    const QPointF corner(editor().Panel2->width() - 3, editor().Panel2->height() - 3);
    for (int i = 0; i < 4; ++i)
        wheel(editor().Panel2, -120, corner, Qt::ControlModifier);
    EXPECT_EQ(bai(), 5);
    click(editor(), "Button11");
    click(editor(), "Button11");
    EXPECT_EQ(bai(), 3);
    EXPECT_FALSE(designInView().isEmpty());
    // Dragged far away, it still keeps a strip in view.
    editor().PaintBox1->place(QPoint(-100000, 100000));
    EXPECT_GE(designInView().width(), 40);
    EXPECT_GE(designInView().height(), 40);
}

TEST_F(EditorFixture, HomeShowsTheWholeOfTheLargestDesign)
{
    SealDocument &doc = editor().document();
    composeEmptySeal(DocumentFixture::canvas(doc), kSizeCount - 1); // 24 mm square: 520 x 520
    doc.establishDesign(SealCanvas::ReadBack::Strokes);
    ASSERT_GT(doc.width(), editor().Panel2->height());
    click(editor(), "Button12");
    QTest::keyClick(&editor(), Qt::Key_Home);
    EXPECT_EQ(bai(), 1);
    EXPECT_EQ(designInView(), editor().PaintBox1->geometry()); // all of it
    EXPECT_GE(editor().PaintBox1->canvasPixel(QPointF(editor().PaintBox1->width() - 1, 0)).x(), doc.width() - 2);
    // The first zoom step shows it at its size again.
    click(editor(), "Button12");
    EXPECT_EQ(editor().PaintBox1->width(), doc.width());
}

TEST_F(EditorFixture, ActivationCentresTheSurface)
{
    const QWidget *area = editor().Panel2;
    const QWidget *surface = editor().PaintBox1;
    EXPECT_EQ(surface->size(), QSize(240, 240));
    EXPECT_EQ(surface->x(), static_cast<int>(std::lrint(area->width() * 0.5 - 120)));
    EXPECT_EQ(surface->y(), static_cast<int>(std::lrint(area->height() * 0.5 - 120)));
}

TEST_F(EditorFixture, ZoomStopsAtOneAndTen)
{
    // The design pixel in the middle of the work area stays there.
    const QPoint middle(editor().Panel2->width() / 2, editor().Panel2->height() / 2);
    auto pixelInTheMiddle = [&] { return editor().PaintBox1->canvasPixel(middle - editor().PaintBox1->pos()); };
    const QPoint before = pixelInTheMiddle();
    for (int i = 0; i < 11; ++i)
        click(editor(), "Button12");
    EXPECT_EQ(bai(), 10);
    EXPECT_EQ(editor().PaintBox1->size(), QSize(2400, 2400));
    EXPECT_LE((pixelInTheMiddle() - before).manhattanLength(), 2);

    editor().RadioButton2->setChecked(true);
    for (int i = 0; i < 12; ++i)
        click(editor(), "Button11");
    EXPECT_EQ(bai(), 1);
    EXPECT_TRUE(editor().RadioButton1->isChecked()); // zooming selects the scroll tool
    click(editor(), "Button11");
    EXPECT_EQ(bai(), 1);
    EXPECT_LE((pixelInTheMiddle() - before).manhattanLength(), 2);
}

TEST_F(EditorFixture, WheelDownZoomsIn)
{
    wheel(editor().Panel2, -120);
    EXPECT_EQ(bai(), 2);
    wheel(editor().PaintBox1, -240); // over the surface too, one step per notch
    EXPECT_EQ(bai(), 4);
    wheel(editor().Panel2, 120);
    EXPECT_EQ(bai(), 3);
    wheel(editor().Panel2, 60); // half a notch waits for the other half
    EXPECT_EQ(bai(), 3);
    wheel(editor().Panel2, 60);
    EXPECT_EQ(bai(), 2);
}

TEST_F(EditorFixture, DraggingTheBackgroundScrollsByWholeZoomSteps)
{
    struct Case
    {
        int zoom;
        QPoint press, release;
        QPoint moved;
    };
    const Case cases[] = {
        {1, {11, 100}, {31, 130}, {20, 30}},
        {2, {21, 100}, {9, 60}, {2 * (4 - 10), 2 * (30 - 50)}}, // Round(10.5) = 10, Round(4.5) = 4
        {3, {40, 40}, {47, 47}, {3 * (16 - 13), 3 * (16 - 13)}},
        {2, {1, 100}, {40, 140}, {0, 0}}, // starts in column 0 (Round(0.5) = 0): no scroll
    };
    for (const Case &c : cases) {
        editor().FormActivate();
        for (int i = 1; i < c.zoom; ++i)
            editor().Button12Click();
        const QPoint before = editor().PaintBox1->pos();
        QTest::mousePress(editor().Panel2, Qt::LeftButton, {}, c.press);
        QTest::mouseRelease(editor().Panel2, Qt::LeftButton, {}, c.release);
        EXPECT_EQ(editor().PaintBox1->pos() - before, c.moved) << c.zoom << " " << c.press.x();
        EXPECT_EQ(editor().view().PREX2, -1);
    }

    // Only with the scroll tool.
    editor().FormActivate();
    editor().RadioButton2->setChecked(true);
    const QPoint before = editor().PaintBox1->pos();
    QTest::mousePress(editor().Panel2, Qt::LeftButton, {}, QPoint(11, 100));
    QTest::mouseRelease(editor().Panel2, Qt::LeftButton, {}, QPoint(51, 140));
    EXPECT_EQ(editor().PaintBox1->pos(), before);
}

TEST_F(EditorFixture, DraggingTheSurfaceScrollsIt)
{
    editor().Button12Click();
    editor().Button12Click(); // BAI 3
    QWidget *surface = editor().PaintBox1;
    const QPoint before = surface->pos();
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(30, 30));   // pixel 10
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(61, 14)); // pixels 20, 5
    EXPECT_EQ(surface->pos() - before, QPoint(30, -15));
    EXPECT_EQ(editor().document().pointer().PREX, -1);

    // Re-activation centres it again and resets the zoom.
    editor().hide();
    editor().show();
    EXPECT_EQ(bai(), 1);
    EXPECT_EQ(surface->x(), static_cast<int>(std::lrint(editor().Panel2->width() * 0.5 - 120)));
}

TEST_F(EditorFixture, MenuShowsOneSubPanelAtATime)
{
    TForm1 &e = editor();
    EXPECT_TRUE(e.PanelAllMenu->isHidden());
    click(e, "SpeedButton1");
    EXPECT_TRUE(e.PanelAllMenu->isVisible());
    EXPECT_TRUE(e.PanelAllMenu->PanelMainMenu->isVisible());
    EXPECT_EQ(e.PanelAllMenu->height(), 160);
    EXPECT_EQ(e.PanelAllMenu->Button33->height(), 40);

    struct Case
    {
        const char *button;
        QFrame *panel;
        int height;
    };
    const Case cases[] = {{"Button20", e.PanelAllMenu->PanelFileMenu, 160},
                          {"Button21", e.PanelAllMenu->PanelSentakuMenu, 120},
                          {"Button22", e.PanelAllMenu->PanelHensyuMenu, 120},
                          {"Button33", e.PanelAllMenu->PanelTyokokuMenu, 120}};
    for (const Case &c : cases) {
        if (e.PanelAllMenu->isVisible())
            click(e, "SpeedButton1"); // closes
        EXPECT_TRUE(e.PanelAllMenu->isHidden());
        click(e, "SpeedButton1");
        click(e, c.button);
        EXPECT_TRUE(e.PanelAllMenu->PanelMainMenu->isHidden()) << c.button;
        EXPECT_TRUE(c.panel->isVisible()) << c.button;
        EXPECT_EQ(e.PanelAllMenu->height(), c.height) << c.button;
        int shown = 0;
        const EditorMenu &m = *e.PanelAllMenu;
        for (QFrame *sub : {m.PanelMainMenu, m.PanelFileMenu, m.PanelSentakuMenu, m.PanelHensyuMenu, m.PanelKakoMenu,
                            m.PanelTyokokuMenu})
            shown += sub->isVisible();
        EXPECT_EQ(shown, 1) << c.button;
    }

    // While a transform is in progress the selection edit menu opens instead.
    click(e, "SpeedButton1");
    e.Panel3->hide();
    e.Panel4->show();
    click(e, "SpeedButton1");
    EXPECT_TRUE(e.PanelAllMenu->PanelKakoMenu->isVisible());
    EXPECT_TRUE(e.PanelAllMenu->PanelMainMenu->isHidden());
    EXPECT_EQ(e.PanelAllMenu->height(), 160);
}

TEST_F(EditorFixture, BackReturnsToTheLauncherWithoutAutosave)
{
    click(editor(), "Button29");
    EXPECT_FALSE(editor().isVisible());
    EXPECT_TRUE(windows->launcher().isVisible());
    EXPECT_FALSE(QFileInfo::exists(testHome() + "koruvan.png"));

    // The close box writes the autosave and shows the launcher.
    click(windows->launcher(), "Button11");
    editor().close();
    EXPECT_FALSE(editor().isVisible());
    EXPECT_TRUE(windows->launcher().isVisible());
    EXPECT_TRUE(QFileInfo::exists(testHome() + "koruvan.png"));
}

TEST_F(EditorFixture, PreviewCommands)
{
    TForm1 &e = editor();
    // Button2 toggles the preview; back leaves it first.
    click(e, "SpeedButton1");
    click(e, "Button33");
    click(e, "Button2");
    EXPECT_TRUE(e.PanelAllMenu->isHidden());
    EXPECT_TRUE(e.view().PREVIEWMODE);
    EXPECT_EQ(e.Panel2->palette().color(QPalette::Window), QColor(Qt::white));
    e.Button2Click();
    EXPECT_FALSE(e.view().PREVIEWMODE);
    EXPECT_EQ(e.Panel2->palette().color(QPalette::Window), QColor(0, 0, 255));

    // Button35: preview with the warning and the order button; back hides both.
    e.Button35Click();
    EXPECT_TRUE(e.view().PREVIEWMODE);
    EXPECT_EQ(recorder().messages.size(), 1);
    EXPECT_FALSE(e.Button15->isHidden());
    e.Button35Click(); // leaves the preview, the order button stays
    EXPECT_FALSE(e.view().PREVIEWMODE);
    EXPECT_FALSE(e.Button15->isHidden());
    e.Button35Click();
    click(e, "Button29");
    EXPECT_FALSE(e.view().PREVIEWMODE);
    EXPECT_TRUE(e.Button15->isHidden());
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(recorder().messages.size(), 2);
}

TEST_F(EditorFixture, SurfaceShowsEachPixelAsAZoomBlock)
{
    TForm1 &e = editor();
    e.Button12Click();
    e.Button12Click(); // BAI 3
    ASSERT_EQ(e.PaintBox1->size(), QSize(720, 720));
    for (const bool preview : {false, true}) {
        if (preview)
            e.Button2Click();
        const QImage &picture = preview ? e.canvas().BMP5 : e.canvas().BMP1;
        // A region across the top of the ring, painted on its own.
        const QRect region(330, 45, 50, 60);
        const QImage shown = e.PaintBox1->grab(region).toImage();
        for (int y = 0; y < region.height(); ++y)
            for (int x = 0; x < region.width(); ++x) {
                const int sx = (region.x() + x) / 3, sy = (region.y() + y) / 3;
                ASSERT_EQ(shown.pixel(x, y) | 0xff000000, picture.pixel(sx, sy)) << preview << " " << x << "," << y;
            }
    }
}

TEST_F(EditorFixture, SizeChangeAndWhiteRedSwitchFromTheEditor)
{
    TForm1 &e = editor();
    windows->session().chooseSize(2);
    EXPECT_EQ(recorder().messages, QStringList{utf8("10mmから12mmに変更しました")});
    EXPECT_EQ(e.canvas().width(), 280);
    EXPECT_EQ(e.PaintBox1->size(), QSize(280, 280));
    EXPECT_TRUE(e.RadioButton2->isChecked());

    click(e, "SpeedButton1");
    click(e, "Button22");
    click(e, "Button38");
    EXPECT_TRUE(e.PanelAllMenu->isHidden());
    EXPECT_EQ(e.PanelAllMenu->Button38->text(), utf8("朱文"));
    EXPECT_FALSE(e.canvas().WAKU_HANBETSU());
    e.Button38Click();
    EXPECT_EQ(e.PanelAllMenu->Button38->text(), utf8("白文"));
    EXPECT_TRUE(e.canvas().WAKU_HANBETSU());
}

TEST_F(EditorFixture, OpenAndWhiteRedAreEachUndoneByOneCtrlZAndRedoneByCtrlY)
{
    TForm1 &e = editor();
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    const QImage start = e.canvas().BMP1.copy();
    auto key = [&e](Qt::Key k, Qt::KeyboardModifiers m) {
        QTest::keyClick(&e, k, m);
        QApplication::processEvents();
    };

    // White/red from the edit menu.
    click(e, "SpeedButton1");
    click(e, "Button22");
    click(e, "Button38");
    ASSERT_FALSE(e.canvas().WAKU_HANBETSU());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(e.canvas().WAKU_HANBETSU());
    EXPECT_EQ(e.PanelAllMenu->Button38->text(), utf8("白文"));
    EXPECT_EQ(e.canvas().BMP1, start);

    // An unframed 24 mm square design opened over it.
    writeAutosaveDesign(14, false);
    QFile::rename(testHome() + "koruvan.png", testHome() + "square.png");
    recorder().openFileNames << testHome() + "square.png";
    click(e, "SpeedButton1");
    click(e, "Button20");
    click(e, "Button13");
    ASSERT_EQ(e.canvas().width(), 520);
    const QImage opened = e.canvas().BMP1.copy();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.canvas().BMP1, start);
    EXPECT_EQ(e.canvas().sizeIndex, 0);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.canvas().BMP1, opened);
    EXPECT_EQ(e.canvas().sizeIndex, 14);
    EXPECT_EQ(e.PanelAllMenu->Button38->text(), utf8("朱文"));
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); // nothing further ahead
    EXPECT_EQ(e.canvas().BMP1, opened);
}

// White/red from the edit menu, then another size from the seal material window: the design
// stays unframed, the switch's caption says so, the impression prints white lettering on red,
// and one Ctrl+Z goes back to the unframed design of the old size.
TEST(FaceStyle, AnUnframedDesignStaysUnframedThroughTheSealMaterialWindow)
{
    writeAutosaveDesign(1); // 10.5 mm round, framed
    auto windows = startProgram();
    TForm1 &e = windows->editor();
    click(windows->launcher(), "Button11");
    click(e, "SpeedButton1");
    click(e, "Button22");
    click(e, "Button38");
    ASSERT_EQ(e.PanelAllMenu->Button38->text(), utf8("朱文"));
    click(e, "Button29"); // back to the launcher

    click(windows->launcher(), "Button1");
    TForm3 &form = windows->sealMaterial();
    ASSERT_EQ(form.ComboBox1->currentText(), utf8("10.5mm"));
    form.ComboBox1->setFocus();
    QTest::keyClick(form.ComboBox1, Qt::Key_Down);
    ASSERT_EQ(form.ComboBox1->currentText(), utf8("12mm"));
    click(form, "Button1");

    const SealCanvas &canvas = e.canvas();
    ASSERT_EQ(canvas.width(), 280);
    EXPECT_FALSE(canvas.WAKU_HANBETSU());
    EXPECT_EQ(e.PanelAllMenu->Button38->text(), utf8("朱文"));
    // Off the strokes, inside the face, the impression is ink.
    EXPECT_EQ(e.document().impression().pixel(140, 200), kPreviewInk);

    click(windows->launcher(), "Button11");
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(canvas.width(), 250);
    EXPECT_FALSE(canvas.WAKU_HANBETSU());
    EXPECT_EQ(e.PanelAllMenu->Button38->text(), utf8("朱文"));
    click(e, "SpeedButton1");
    click(e, "Button22");
    click(e, "Button38");
    EXPECT_TRUE(canvas.WAKU_HANBETSU());
    EXPECT_EQ(e.PanelAllMenu->Button38->text(), utf8("白文"));
}

namespace {

// The whole design is in view, centred, and one zoom step more would not fit.
::testing::AssertionResult fitsWhole(TForm1 &e)
{
    const QRect surface = e.PaintBox1->geometry();
    const QSize area = e.Panel2->size();
    const QSize design(e.canvas().width(), e.canvas().height());
    if ((surface & QRect(QPoint(0, 0), area)) != surface)
        return ::testing::AssertionFailure() << "cut off: " << surface.x() << "," << surface.y();
    if (std::abs(surface.center().x() - area.width() / 2) > 1 || std::abs(surface.center().y() - area.height() / 2) > 1)
        return ::testing::AssertionFailure() << "off centre";
    const int next = e.view().BAI + 1;
    if (e.PaintBox1->reduction() == 1 && design.width() * next <= area.width() &&
        design.height() * next <= area.height())
        return ::testing::AssertionFailure() << "zoom " << next << " would still fit";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(EditorFixture, NewDesignsAndResizesFitTheWholeDesignUnlessZoomedSince)
{
    TForm1 &e = editor();
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    EXPECT_EQ(e.LabelZoom->text(), QStringLiteral("100%"));

    // A larger window shows the design larger.
    e.resize(1500, 1100);
    settle();
    EXPECT_GT(bai(), 1);
    EXPECT_TRUE(fitsWhole(e));
    EXPECT_EQ(e.LabelZoom->text(), QString::number(bai() * 100) + QLatin1Char('%'));
    // The transform panel taking the tool bar's place moves nothing.
    const QRect fitted = e.PaintBox1->geometry();
    click(e, "SpeedButton1");
    click(e, "Button21");
    click(e, "Button8");
    settle();
    ASSERT_TRUE(e.Panel4->isVisible());
    EXPECT_EQ(e.PaintBox1->geometry(), fitted);
    click(*e.Panel4, "Button7");
    settle();
    EXPECT_EQ(e.PaintBox1->geometry(), fitted);

    // A composed 24 mm name (the shop unreachable: built-in lettering) is shown whole.
    setShopHostOverride(QStringLiteral("127.0.0.1:1"));
    click(e, "SpeedButton1");
    click(e, "Button20");
    click(e, "Button10");
    TForm4 &entry = windows->nameEntry();
    entry.Edit1->setText(utf8("渡辺"));
    entry.SealSizeList->setCurrentIndex(kSizeCount - 1);
    recorder().messages.clear();
    click(entry, "Button1");
    EXPECT_TRUE(QTest::qWaitFor([] { return !recorder().messages.isEmpty(); }, 10000));
    setShopHostOverride(QString());
    settle();
    ASSERT_EQ(e.canvas().width(), 520);
    EXPECT_TRUE(fitsWhole(e));

    // Zoomed by the user: a resize leaves the zoom alone; Home fits again.
    click(e, "Button12");
    const int zoomed = bai();
    e.resize(900, 700);
    settle();
    EXPECT_EQ(bai(), zoomed);
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    QTest::keyClick(&e, Qt::Key_Home);
    EXPECT_TRUE(fitsWhole(e));

    // A size change and an opened design fit too, also after zooming.
    click(e, "Button12");
    windows->session().chooseSize(0);
    settle();
    EXPECT_TRUE(fitsWhole(e));
    click(e, "Button11");
    writeAutosaveDesign(10);
    recorder().openFileNames << testHome() + "koruvan.png";
    click(e, "SpeedButton1");
    click(e, "Button20");
    click(e, "Button13");
    settle();
    ASSERT_NE(e.canvas().width(), 240);
    EXPECT_TRUE(fitsWhole(e));
    // The same size again after zooming in and scrolling: still a new design, fitted.
    click(e, "Button12");
    e.PaintBox1->place(QPoint(5, 5));
    recorder().openFileNames << testHome() + "koruvan.png";
    click(e, "SpeedButton1");
    click(e, "Button20");
    click(e, "Button13");
    settle();
    EXPECT_TRUE(fitsWhole(e));
}

namespace {

// A user can see all of the control and click it: no widget it lies in cuts it off, and what
// its window has at the control's centre is the control.
::testing::AssertionResult reachable(QWidget *control)
{
    const QString name = control->objectName();
    if (!control->isVisible())
        return ::testing::AssertionFailure() << name.toStdString() << " hidden";
    for (QWidget *around = control->parentWidget(); around; around = around->parentWidget())
        if (!around->rect().contains(QRect(control->mapTo(around, QPoint(0, 0)), control->size())))
            return ::testing::AssertionFailure()
                   << name.toStdString() << " cut off by " << around->objectName().toStdString();
    QWidget *window = control->window();
    QWidget *hit = window->childAt(control->mapTo(window, control->rect().center()));
    if (hit != control && !control->isAncestorOf(hit))
        return ::testing::AssertionFailure()
               << name.toStdString() << " covered by " << (hit ? hit->objectName().toStdString() : "nothing");
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(EditorFixture, TheEngravingPanelShowsEveryControlAndTheDesignIsFittedAfterIt)
{
    TForm1 &e = editor();
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    ASSERT_EQ(e.size(), QSize(758, 557));
    // Zoomed and scrolled away before the panel opens.
    click(e, "Button12");
    e.PaintBox1->place(QPoint(5, 5));
    click(e, "SpeedButton1");
    click(e, "Button20");
    click(e, "Button31");
    settle();
    NcPanel &panel = *e.Panel5;
    ASSERT_TRUE(panel.isVisible());

    // At the opening size every control is in view without scrolling.
    QStringList checked;
    for (QWidget *control : panel.findChildren<QWidget *>()) {
        const bool isControl = qobject_cast<QLabel *>(control) || qobject_cast<QLineEdit *>(control) ||
                               qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractButton *>(control);
        if (isControl && control->window() == &e && !control->isHidden()) {
            EXPECT_TRUE(reachable(control));
            checked << control->objectName();
        }
    }
    for (const char *name : {"Button30", "carveFigures", "carvePreview", "ComboBox1", "passDepthEdit", "usedBitsBox"})
        EXPECT_TRUE(checked.contains(QLatin1String(name))) << name;
    EXPECT_EQ(recorder().messages, QStringList());

    // The preview takes the room beside the parameters, scaled without distortion (the design
    // is square), and grows with the window.
    auto previewSide = [&panel] {
        const QSize shown = panel.carvePreview->pixmap().size();
        const QSize room = panel.carvePreview->contentsRect().size();
        EXPECT_EQ(shown.width(), shown.height());
        EXPECT_EQ(shown.width(), std::min(room.width(), room.height()));
        return shown.width();
    };
    EXPECT_GE(previewSide(), 260);
    e.resize(1280, 800);
    settle();
    EXPECT_EQ(panel.size(), e.Panel2->size());
    EXPECT_GE(previewSide(), 450);
    EXPECT_TRUE(reachable(panel.Button30));
    EXPECT_TRUE(reachable(panel.carveFigures));

    // Smaller than it opens, "コード保存" stays in view and the rest scrolls into view.
    e.resize(640, 480);
    settle();
    EXPECT_TRUE(reachable(panel.Button30));
    auto *scroll = panel.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    for (QWidget *control : std::initializer_list<QWidget *>{panel.carveFigures, panel.passDepthEdit, panel.Edit4}) {
        // As a user scrolls: until all of the control is in view.
        const QRect at(control->mapTo(scroll->widget(), QPoint(0, 0)), control->size());
        scroll->ensureVisible(at.center().x(), at.center().y(), at.width() / 2 + 1, at.height() / 2 + 1);
        settle();
        EXPECT_TRUE(reachable(control));
    }

    // Closed (here by a failed run, which keeps the editor), the whole design is shown again,
    // centred in the window as it now is.
    e.resize(1280, 800);
    settle();
    panel.Edit4->setText(QStringLiteral("1O"));
    QTest::mouseClick(panel.Button30, Qt::LeftButton);
    EXPECT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(panel.isHidden());
    EXPECT_TRUE(e.isVisible());
    EXPECT_TRUE(fitsWhole(e));
}
