// Nothing lost on a crash: a killed program's last edits are offered at the next start; the
// editor's title names the design's file and marks unsaved changes.
#include "app/app_session.h"
#include "windows/app_test_support.h"
#include "windows/editor/canvas_view.h"
#include "support/document_fixture.h"
#include "support/recording_platform.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QRadioButton>

using namespace koruvan;
using namespace koruvan::testing;

namespace {

constexpr char kChildHome[] = "KORUVAN_RECOVERY_CHILD_HOME";
const QPoint kStrokeFrom(60, 150), kStrokeTo(170, 150); // canvas pixels

// A pen stroke from `from` to `to` (canvas pixels) with real mouse events on the surface.
void drawStroke(TForm1 &e, QPoint from, QPoint to)
{
    click(e, "RadioButton2");
    QWidget *surface = e.PaintBox1;
    const double scale = e.PaintBox1->scale();
    auto at = [scale](QPoint p) { return (QPointF(p) * scale).toPoint(); };
    auto moveTo = [surface](QPoint p, Qt::MouseButtons held) {
        QMouseEvent event(QEvent::MouseMove, p, surface->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(surface, &event);
    };
    moveTo(at(from), Qt::NoButton);
    QTest::mousePress(surface, Qt::LeftButton, {}, at(from));
    for (int i = 1; i <= 10; ++i)
        moveTo(at(from + (to - from) * i / 10), Qt::LeftButton);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at(to));
}

bool strokeIsThere(const SealCanvas &canvas)
{
    for (int x = kStrokeFrom.x() + 2; x < kStrokeTo.x() - 2; ++x)
        if (!canvas.planes.BMPARY1.at(x, kStrokeFrom.y()))
            return false;
    return true;
}

} // namespace

// Run as a child process by the test below: edits the autosaved design and waits to be killed.
TEST(Recovery, DISABLED_ChildEditsUntilKilled)
{
    const QByteArray home = qgetenv(kChildHome);
    if (home.isEmpty())
        GTEST_SKIP();
    qputenv("HOME", home);
    auto windows = startProgram();
    windows->session().setRecoveryDelay(200);
    click(windows->launcher(), "Button11");
    QApplication::processEvents();
    drawStroke(windows->editor(), kStrokeFrom, kStrokeTo);
    ASSERT_TRUE(strokeIsThere(windows->editor().canvas()));
    for (;;)
        QTest::qWait(1000);
}

TEST(Recovery, AKilledProgramsEditsAreOfferedAtTheNextStart)
{
    writeAutosaveDesign(0);
    const QString autosave = testHome() + "koruvan.png";
    const QString recovery = testHome() + "koruvan-recovery.png";
    {
        // The autosave was written a while ago.
        QFile file(autosave);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
    }
    QFile original(autosave);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray autosaveBytes = original.readAll();
    original.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildHome), testHome());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=Recovery.DISABLED_ChildEditsUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(recovery); }, 20000))
        << child.readAllStandardOutput().constData();
    child.kill(); // SIGKILL: no close handler, no autosave
    ASSERT_TRUE(child.waitForFinished());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), autosaveBytes);
    original.close();
    QFile::copy(recovery, testHome() + "kept.png");

    struct Case
    {
        const char *name;
        bool recoveryNewer;
        bool answer;
        bool asked, restored, recoveryKept;
    };
    const Case cases[] = {
        {"restored", true, true, true, true, true},
        {"declined", true, false, true, false, false},
        {"older than the autosave", false, true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(recovery);
        ASSERT_TRUE(QFile::copy(testHome() + "kept.png", recovery));
        {
            QFile file(recovery);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.setFileTime(QDateTime::currentDateTime().addSecs(c.recoveryNewer ? 0 : -1200),
                             QFileDevice::FileModificationTime);
        }
        recorder().questions.clear();
        recorder().answers = {c.answer};
        auto windows = startProgram();
        TForm1 &e = windows->editor();
        ASSERT_EQ(recorder().questions.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_TRUE(recorder().questions.first().contains(utf8("復元しますか")));
        }
        EXPECT_EQ(strokeIsThere(e.canvas()), c.restored);
        EXPECT_EQ(QFileInfo::exists(recovery), c.recoveryKept);
        EXPECT_EQ(e.windowTitle(), c.restored ? utf8("*koruvan.png - Koruvan") : utf8("koruvan.png - Koruvan"));
        if (c.restored) {
            // One undo step back to the autosave.
            click(windows->launcher(), "Button11");
            e.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
            QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_FALSE(strokeIsThere(e.canvas()));
            EXPECT_EQ(e.windowTitle(), utf8("koruvan.png - Koruvan"));
        }
    }
}

TEST(EditorTitle, NamesTheDesignsFileAndMarksUnsavedChanges)
{
    writeAutosaveDesign(0);
    auto windows = startProgram();
    TForm1 &e = windows->editor();
    windows->session().setRecoveryDelay(50);
    EXPECT_EQ(e.windowTitle(), utf8("koruvan.png - Koruvan"));
    click(windows->launcher(), "Button11");
    QApplication::processEvents();

    drawStroke(e, kStrokeFrom, kStrokeTo);
    EXPECT_EQ(e.windowTitle(), utf8("*koruvan.png - Koruvan"));
    // The recovery file follows the edit a moment later and holds it.
    ASSERT_TRUE(QTest::qWaitFor([] { return QFileInfo::exists(testHome() + "koruvan-recovery.png"); }, 5000));
    SealCanvas recovered;
    ASSERT_TRUE(openDesignFile(recovered, testHome() + "koruvan-recovery.png").accepted);
    EXPECT_TRUE(strokeIsThere(recovered));

    // Saved under a new name (".png" added): that name, no mark, nothing left to recover; an
    // undo marks it again.
    recorder().saveFileNames << testHome() + "mine";
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(e.windowTitle(), utf8("mine.png - Koruvan"));
    EXPECT_FALSE(QFileInfo::exists(testHome() + "koruvan-recovery.png"));
    click(e, "Button9");
    EXPECT_EQ(e.windowTitle(), utf8("*mine.png - Koruvan"));

    // Another design opened: its name; a step back over the open names the file before it
    // again, a step forward the opened one.
    writeAutosaveDesign(3);
    ASSERT_TRUE(QFile::rename(testHome() + "koruvan.png", testHome() + "other.png"));
    recorder().openFileNames << testHome() + "other.png";
    QTest::keyClick(&e, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(e.windowTitle(), utf8("other.png - Koruvan"));
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.windowTitle(), utf8("*mine.png - Koruvan"));
    QTest::keyClick(&e, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.windowTitle(), utf8("other.png - Koruvan"));

    // The autosave of the close box keeps the design: nothing is left to recover.
    e.close();
    EXPECT_FALSE(QFileInfo::exists(testHome() + "koruvan-recovery.png"));
}

// The first start letters the sample seal: nothing the user did, so nothing to recover. A
// program killed before the first edit offers nothing at the next start.
TEST(Recovery, TheSampleSealOfAFirstStartLeavesNothingToRecover)
{
    auto windows = startProgram();
    windows->session().setRecoveryDelay(50);
    QTest::qWait(400);
    EXPECT_FALSE(windows->editor().document().modified());
    EXPECT_FALSE(QFileInfo::exists(testHome() + "koruvan-recovery.png"));
    EXPECT_EQ(windows->editor().windowTitle(), utf8("Koruvan"));
}
