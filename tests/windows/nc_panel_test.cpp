/*
 * Checks the engraving panel from the values in its boxes to the NC program on disk and the
 * MachineJob it passes on. Button31Click opens the panel. Button30Click reads the boxes, writes
 * tyokokudata.nc and, if there is none yet, inzaiset.nc, reports in one message, hides the panel
 * and emits machineWindowRequested. If the program cannot be generated or written, the chain stops
 * before the set-up file and the signal. The small stroke in PanelFixture keeps the output short
 * enough to compare as text, while later tests use larger designs for the diameter and the carve
 * preview. The chosen bit is kept in the settings, so it reaches panels created afterwards.
 */
#include "windows/engraving/nc_panel.h"
#include "nc/nc_test_support.h"
#include "support/file_size_limit.h"
#include "support/recording_platform.h"
#include "support/temp_home.h"
#include "canvas/utf8.h"

#include "shop/name_composer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace koruvan;
using namespace koruvan::nctest;
using koruvan::testing::recorder;
using koruvan::testing::testHome;

namespace {

// A file that cannot be opened gives "<missing>", so a comparison fails with a readable text and
// cannot be confused with an empty file.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

// A shown parent with a panel on a design that has one small stroke. The parent owns the panel,
// and members are destroyed in reverse order, so the panel is gone before the canvas it was given.
struct PanelFixture
{
    explicit PanelFixture(bool framed = true) : canvas(designCutting({{60, 63, 100, 102}}, framed))
    {
        parent.resize(800, 600);
        panel = new NcPanel(*canvas, &parent);
        // Replaces the initial "10", so the coordinates in the expected program belong to 10.5 mm.
        panel->Edit4->setText(QStringLiteral("10.5"));
        // The panel can only count as visible while its parent is shown.
        parent.show();
    }
    std::unique_ptr<SealCanvas> canvas;
    QWidget parent;
    NcPanel *panel;
};

// The program for the fixture's stroke with the boxes at their initial values: spindle 850, head
// feed 400, main depth 0.65 at feed 250, outline depth 0.25 at feed 150. The outline runs from
// X3.225 to X3.075 and from Y1.225 to Y1.125, which is 0.15 by 0.1 mm, or 3 by 2 steps of 0.05 mm
// between columns 60 and 63 and rows 100 and 102.
const char kWholeFile[] = "S850\nF400\nG0 Z1\nM3\n"
                          "(1honbori-1)\nG00 X3.175 Y1.175\nG01 Z-0.65 F250\n"
                          "G01 X3.175 Y1.175\nG01 X3.125 Y1.175\nG01 X3.175 Y1.175\nG00 Z1.0 F1000\n"
                          "(3rinkaku-1)\nG00 X3.225 Y1.225\nG01 Z-0.25 F150\n"
                          "G01 X3.225 Y1.225\nG01 X3.075 Y1.225\nG01 X3.075 Y1.125\nG01 X3.225 Y1.125\n"
                          "G01 X3.225 Y1.225\nG00 Z1.0 F1000\n"
                          "G0 Z1\nG0 X0Y0\nM5\n";

} // namespace

TEST(NcPanel, ControlsItemsAndInitialValues)
{
    SealCanvas canvas;
    QWidget parent;
    NcPanel panel(canvas, &parent);
    EXPECT_EQ(panel.objectName(), QStringLiteral("Panel5"));
    // A new panel stays hidden until Button31Click shows it.
    EXPECT_TRUE(panel.isHidden());

    const QStringList feeds = {"50", "100", "150", "200", "250", "300", "400", "500"};
    struct Box
    {
        const char *name;
        QStringList items;
        const char *initial;
    };
    const Box boxes[] = {
        {"ComboBox6", {"0", "0.15", "0.2", "0.25", "0.3", "0.45", "0.6", "0.65", "0.7"}, "0.25"},
        {"ComboBox7", {"0", "0.25", "0.45", "0.6", "0.65", "0.7"}, "0.65"},
        {"ComboBox8", feeds, "150"},
        {"ComboBox9", feeds, "250"},
        {"ComboBox10", feeds, "400"},
        {"ComboBox11", {"100", "200", "300", "500", "700", "850", "1000"}, "850"},
        {"ComboBox12", {"-90", "-45", "0", "45", "90"}, "0"},
    };
    for (const Box &b : boxes) {
        // Looks the boxes up by object name instead of by member, so the names are checked along
        // with the contents.
        auto *box = panel.findChild<QComboBox *>(QString::fromLatin1(b.name));
        ASSERT_NE(box, nullptr) << b.name;
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        // Compares the whole list, so a changed order fails as well as a missing item.
        EXPECT_EQ(items, b.items) << b.name;
        EXPECT_EQ(box->currentText(), QString::fromLatin1(b.initial)) << b.name;
    }
    EXPECT_EQ(panel.findChild<QLineEdit *>("Edit4")->text(), QStringLiteral("10"));
    EXPECT_EQ(panel.findChild<QComboBox *>("ComboBox1")->currentText(), QStringLiteral("tyokokudata.nc"));
    EXPECT_EQ(panel.findChild<QCheckBox *>("CheckBox2")->text(), utf8("往復彫刻"));
    EXPECT_FALSE(panel.findChild<QCheckBox *>("CheckBox2")->isChecked());
    EXPECT_EQ(panel.findChild<QCheckBox *>("CheckBox3")->text(), utf8("左右反転"));
    EXPECT_FALSE(panel.findChild<QCheckBox *>("CheckBox3")->isChecked());
    EXPECT_EQ(panel.findChild<QPushButton *>("Button30")->text(), utf8("コード保存"));
    // Checks only that each caption exists somewhere in the panel. Which box it belongs to is the
    // subject of EachBoxHasItsOwnCaption.
    QStringList captions;
    for (const QLabel *label : panel.findChildren<QLabel *>())
        captions << label->text();
    for (const char *caption : {"直径", "彫り深さ", "～", "彫刻速度", "（", "）", "スピンドル", "彫刻角度"})
        EXPECT_TRUE(captions.contains(utf8(caption))) << caption;
}

TEST(NcPanel, EachBoxHasItsOwnCaption)
{
    SealCanvas canvas;
    QWidget parent;
    NcPanel panel(canvas, &parent);
    // Built from the labels' buddies, the link by which Qt ties a caption to its box. A label
    // without a buddy is left out.
    QMap<const QWidget *, QString> captionOf;
    QStringList captions;
    for (const QLabel *label : panel.findChildren<QLabel *>())
        if (label->buddy()) {
            captionOf[label->buddy()] = label->text();
            // The "～" stands before the second box of a range and occurs for both ComboBox7 and
            // ComboBox9, so it is exempt from the check for duplicates.
            if (label->text() != utf8("～"))
                captions << label->text();
        }
    EXPECT_EQ(captionOf.value(panel.Edit4), utf8("直径"));
    EXPECT_EQ(captionOf.value(panel.bitDiameterEdit), utf8("刃の直径"));
    EXPECT_EQ(captionOf.value(panel.passDepthEdit), utf8("1回の切込み"));
    EXPECT_EQ(captionOf.value(panel.ComboBox7), utf8("～"));
    EXPECT_EQ(captionOf.value(panel.ComboBox9), utf8("～"));
    // A set drops duplicates, so equal sizes mean that no two boxes share a caption. On failure
    // the captions are printed.
    EXPECT_EQ(captions.size(), QSet<QString>(captions.begin(), captions.end()).size())
        << captions.join(QLatin1Char(' ')).toStdString();
    // Empty means no depth per pass: the bit goes to the full depth at once.
    EXPECT_TRUE(panel.passDepthEdit->text().isEmpty());
    EXPECT_EQ(panel.passDepthEdit->placeholderText(), utf8("なし（一度に彫る）"));
}

TEST(NcPanel, Button31ShowsThePanelAtTheTopLeft)
{
    PanelFixture f;
    // Position and button text are spoiled first, so the checks show that opening the panel resets
    // both.
    f.panel->move(30, 40);
    f.panel->Button30->setText(QStringLiteral("x"));
    f.panel->Button31Click();
    EXPECT_TRUE(f.panel->isVisible());
    EXPECT_EQ(f.panel->pos(), QPoint(0, 0));
    EXPECT_EQ(f.panel->Button30->text(), utf8("コード保存"));
}

TEST(NcPanel, SaveWritesBothFilesAndAsksForTheMachineWindow)
{
    PanelFixture f;
    QSignalSpy requested(f.panel, &NcPanel::machineWindowRequested);
    f.panel->Button31Click();
    QTest::mouseClick(f.panel->Button30, Qt::LeftButton);

    const QString program = testHome() + "tyokokudata.nc", setup = testHome() + "inzaiset.nc";
    EXPECT_EQ(readFile(program), QString::fromLatin1(kWholeFile));
    EXPECT_EQ(readFile(setup), QStringLiteral("$H\nG92 X-20.0 Y-20.0 Z2.0\nG0X0Y0\nG0Z0\n"));
    // One message names both files.
    EXPECT_EQ(recorder().messages, QStringList({"NCCode:" + program + "\ninzaiset:" + setup}));
    EXPECT_FALSE(f.panel->isVisible());
    ASSERT_EQ(requested.size(), 1);
    // The program itself goes on to the machine window, the same as the saved copy.
    const auto job = requested[0][0].value<MachineJob>();
    EXPECT_EQ(job.sealSizeMm, 10.5);
    // The job holds lines without line ends. Joined, and with one final line end added, they must
    // equal the saved file.
    EXPECT_EQ(job.lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), QString::fromLatin1(kWholeFile));
    // With no kind of bit chosen the job carries none, not one with default values.
    EXPECT_FALSE(job.bit.has_value());
}

TEST(NcPanel, TheJobCarriesTheSealFaceItsOutlineIsTracedBy)
{
    // The face plane covers the corners of a square blank only.
    for (const bool square : {false, true}) {
        SCOPED_TRACE(square);
        // The square case uses the unframed design. Angle and flip are changed along with it, so
        // all three values in the job differ from those of the round case.
        PanelFixture f(!square);
        if (square) {
            f.panel->ComboBox12->setCurrentText(QStringLiteral("-45"));
            f.panel->CheckBox3->setChecked(true);
        }
        QSignalSpy requested(f.panel, &NcPanel::machineWindowRequested);
        f.panel->Button30Click();
        ASSERT_EQ(requested.size(), 1);
        const auto job = requested[0][0].value<MachineJob>();
        EXPECT_EQ(job.square, square);
        EXPECT_EQ(job.angleDegrees, square ? -45.0 : 0.0);
        EXPECT_EQ(job.flip, square);
    }
}

TEST(NcPanel, ExistingSetUpProgramIsKept)
{
    PanelFixture f;
    // An existing set-up file may hold the user's own changes, so saving must leave it alone. The
    // message then names only the program, because nothing else was written.
    const QString setup = testHome() + "inzaiset.nc";
    {
        QFile file(setup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("my own\n");
    }
    f.panel->Button30Click();
    EXPECT_EQ(readFile(setup), QStringLiteral("my own\n"));
    EXPECT_EQ(recorder().messages, QStringList({"NCCode:" + testHome() + "tyokokudata.nc"}));
}

// Without a frame the job still reports the typed 10.5 mm, while the coordinates are scaled up:
// the 3.225 of the framed program times 11.605 / 10.5 gives 3.564.
TEST(NcPanel, UnframedDesignKeepsTheTypedDiameter)
{
    PanelFixture f(false);
    QSignalSpy requested(f.panel, &NcPanel::machineWindowRequested);
    f.panel->Button30Click();
    EXPECT_EQ(f.panel->Edit4->text(), QStringLiteral("10.5"));
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested[0][0].value<MachineJob>().sealSizeMm, 10.5);
    // Carved at 11.6052631578947 mm: column 60 lies 3.564 mm from the centre.
    EXPECT_TRUE(readFile(testHome() + "tyokokudata.nc").contains(QStringLiteral("G00 X3.564 ")));
}

// Each case spoils a single input of a panel that could otherwise be saved. Every one must end
// with one message and no file, no request for the machine window, and the typed diameter
// unchanged.
TEST(NcPanel, FailureWritesNothingAndStaysInTheEditor)
{
    struct Case
    {
        const char *name;
        std::function<void(NcPanel &)> change;
    };
    const Case cases[] = {
        {"diameter", [](NcPanel &p) { p.Edit4->setText(QStringLiteral("1O")); }},
        {"no diameter", [](NcPanel &p) { p.Edit4->setText(QStringLiteral("0")); }},
        {"huge diameter", [](NcPanel &p) { p.Edit4->setText(QStringLiteral("1e308")); }},
        {"outline depth", [](NcPanel &p) { p.ComboBox6->setCurrentIndex(-1); }},
        {"main depth", [](NcPanel &p) { p.ComboBox7->setCurrentIndex(-1); }},
        {"head feed", [](NcPanel &p) { p.ComboBox10->setCurrentIndex(-1); }},
        {"spindle", [](NcPanel &p) { p.ComboBox11->setCurrentIndex(-1); }},
        {"angle", [](NcPanel &p) { p.ComboBox12->setCurrentIndex(-1); }},
        {"bit diameter",
         [](NcPanel &p) {
             p.bitKindBox->setCurrentIndex(1);
             p.bitDiameterEdit->setText(QStringLiteral("0"));
         }},
        {"bit angle",
         [](NcPanel &p) {
             p.bitKindBox->setCurrentIndex(2);
             // At 180 degrees the sides of the tip would lie flat, so the angle no longer
             // describes a pointed bit.
             p.bitAngleEdit->setText(QStringLiteral("180"));
         }},
        {"pass depth",
         [](NcPanel &p) {
             p.bitKindBox->setCurrentIndex(1);
             // Begins with a valid number. The text must be refused as a whole, not read as 0.2
             // with the rest ignored.
             p.passDepthEdit->setText(QStringLiteral("0.2;M5"));
         }},
    };
    for (const Case &c : cases) {
        PanelFixture f;
        // The recorder is shared by all rounds of the loop, so the count of one message holds only
        // after clearing.
        recorder().messages.clear();
        // Opening the panel may set the diameter, so the change has to come after it or it would
        // be overwritten.
        f.panel->Button31Click();
        c.change(*f.panel);
        const QString typed = f.panel->Edit4->text();
        QSignalSpy requested(f.panel, &NcPanel::machineWindowRequested);
        f.panel->Button30Click();
        EXPECT_EQ(recorder().messages.size(), 1) << c.name;
        EXPECT_TRUE(requested.isEmpty()) << c.name;
        EXPECT_FALSE(QFile::exists(testHome() + "tyokokudata.nc")) << c.name;
        EXPECT_FALSE(QFile::exists(testHome() + "inzaiset.nc")) << c.name;
        // The panel closes on a failure too, which leaves the user in the editor.
        EXPECT_FALSE(f.panel->isVisible()) << c.name;
        EXPECT_EQ(f.panel->Edit4->text(), typed) << c.name;
    }
}

// Unlike the inputs in the test above, a missing ComboBox8 value does not stop the save. The
// outline block then ends after its first positioning move, and the closing lines follow directly.
TEST(NcPanel, MissingPassFeedStillSaves)
{
    PanelFixture f;
    f.panel->ComboBox8->setCurrentIndex(-1);
    QSignalSpy requested(f.panel, &NcPanel::machineWindowRequested);
    f.panel->Button30Click();
    EXPECT_EQ(requested.size(), 1);
    EXPECT_TRUE(
        readFile(testHome() + "tyokokudata.nc").endsWith("(3rinkaku-1)\nG00 X3.225 Y1.225\nG0 Z1\nG0 X0Y0\nM5\n"));
}

TEST(NcPanel, UnwritableProgramStopsBeforeTheSetUpFile)
{
    PanelFixture f;
    // A directory of the same name makes opening the program file for writing fail, whatever
    // permissions the test runs with.
    ASSERT_TRUE(QDir(testHome()).mkdir(QStringLiteral("tyokokudata.nc")));
    QSignalSpy requested(f.panel, &NcPanel::machineWindowRequested);
    f.panel->Button30Click();
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages[0].contains(testHome() + "tyokokudata.nc"));
    EXPECT_FALSE(recorder().messages[0].startsWith(QStringLiteral("NCCode:")));
    // The program is written first, so its failure must leave no set-up file behind.
    EXPECT_FALSE(QFile::exists(testHome() + "inzaiset.nc"));
    EXPECT_TRUE(requested.isEmpty());
}

TEST(NcPanel, CheckBoxesAndItemsReachTheProgram)
{
    PanelFixture f;
    f.panel->CheckBox2->setChecked(true);
    f.panel->CheckBox3->setChecked(true);
    f.panel->ComboBox11->setCurrentText(QStringLiteral("1000"));
    // Checks the collected values before the file, so a failure shows whether the boxes were
    // misread or the program was generated wrongly.
    const EngravingTexts texts = f.panel->engravingTexts();
    EXPECT_TRUE(texts.backAndForth);
    EXPECT_TRUE(texts.flip);
    EXPECT_EQ(texts.spindle, QStringLiteral("1000"));
    f.panel->Button30Click();
    const QString program = readFile(testHome() + "tyokokudata.nc");
    EXPECT_TRUE(program.startsWith(QStringLiteral("S1000\n")));
    // Back-and-forth engraving brings in a block that the default program does not have.
    EXPECT_TRUE(program.contains(QStringLiteral("(4rinkaku-2)\n")));
    // Flipping turns X3.225 into X-3.225 and leaves Y as it was.
    EXPECT_TRUE(program.contains(QStringLiteral("G00 X-3.225 Y1.225\n"))); // flipped
}

TEST(NcPanel, FullDiskKeepsTheOldProgramAndStaysInTheEditor)
{
    PanelFixture f;
    const QString path = testHome() + "tyokokudata.nc";
    // These 36 bytes fit under the limit of 64 set below, while the new program is far longer, so
    // only the new write can hit the limit.
    const QByteArray old = "S850\nF400\nG0 Z1\nM3\nG0 Z1\nG0 X0Y0\nM5\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    // The limit applies to what runs inside the lambda. Its result and messages come back in run,
    // which is why the checks read run.messages and not recorder().
    const auto run = koruvan::testing::runWithFileSizeLimit(64, [&] {
        QSignalSpy requested(f.panel, &NcPanel::machineWindowRequested);
        f.panel->Button30Click();
        return requested.isEmpty();
    });
    ASSERT_TRUE(run.exited);
    EXPECT_TRUE(run.result) << "no machine window after a failed write";
    ASSERT_EQ(run.messages.size(), 1);
    EXPECT_TRUE(run.messages[0].contains(path));
    EXPECT_TRUE(run.messages[0].contains(utf8("大きすぎます"))) << run.messages[0].toStdString();
    EXPECT_EQ(readFile(path).toUtf8(), old);
    EXPECT_FALSE(QFile::exists(testHome() + "inzaiset.nc"));
    // Exactly one file remains, so the failed write left no partial or temporary file beside the
    // old program.
    EXPECT_EQ(QDir(testHome()).entryList(QDir::Files).size(), 1);
}

// The largest |X| or |Y| the program moves to.
static double farthestCoordinate(const QString &program)
{
    double farthest = 0;
    // Matches only X and Y words, so depths and feeds do not count. "G0 X0Y0" gives two matches,
    // "G00 X-3.225 Y1.225" gives 3.225 as the larger amount, and a text without coordinates gives
    // 0.
    static const QRegularExpression word(QStringLiteral("[XY](-?[0-9.]+)"));
    for (auto it = word.globalMatch(program); it.hasNext();)
        farthest = std::max(farthest, std::abs(it.next().captured(1).toDouble()));
    return farthest;
}

TEST(NcPanel, DiameterFollowsTheDesignAndADifferentOneIsAskedAbout)
{
    // A 15 mm design with a stroke near its left edge (canvas 340, face from 20 to 320).
    auto canvas = designCutting({{30, 32, 168, 170}}, true, 340);
    QWidget parent;
    parent.resize(800, 600);
    auto *panel = new NcPanel(*canvas, &parent);
    parent.show();
    const QString program = testHome() + "tyokokudata.nc";

    panel->Button31Click();
    // Opening the panel replaces the initial "10" with the design's size, so saving has nothing to
    // ask.
    EXPECT_EQ(panel->Edit4->text(), QStringLiteral("15"));
    QTest::mouseClick(panel->Button30, Qt::LeftButton);
    EXPECT_TRUE(recorder().questions.isEmpty());
    const double at15 = farthestCoordinate(readFile(program));
    EXPECT_GT(at15, 6.5);
    EXPECT_LE(at15, 7.5);

    // Typed 10: asked; "no" (the default) makes it at the design's size.
    panel->Button31Click();
    panel->Edit4->clear();
    QTest::keyClicks(panel->Edit4, QStringLiteral("10"));
    // The answer has to be in place before the click, because the question comes up while the
    // click is being handled.
    recorder().answers = {false};
    QTest::mouseClick(panel->Button30, Qt::LeftButton);
    EXPECT_EQ(recorder().questions, QStringList({utf8("デザインは15mmです。直径10mmで作りますか？")}));
    // After "no" the box shows the size that was really used, so the text and the program agree.
    EXPECT_EQ(panel->Edit4->text(), QStringLiteral("15"));
    EXPECT_DOUBLE_EQ(farthestCoordinate(readFile(program)), at15);

    // "yes" makes it at 10 mm, and the typed text stays for the next opening.
    panel->Button31Click();
    panel->Edit4->setText(QStringLiteral("10"));
    recorder().answers = {true};
    QTest::mouseClick(panel->Button30, Qt::LeftButton);
    // All coordinates shrink by the same factor: about 7 mm from the centre becomes about 4.7 mm.
    // The tolerance covers the rounding to three decimals in the program.
    EXPECT_NEAR(farthestCoordinate(readFile(program)), at15 * 10 / 15, 0.01);
    panel->Button31Click();
    EXPECT_EQ(panel->Edit4->text(), QStringLiteral("10"));

    // A size change of the design brings its new size into the box.
    canvas->resizeCanvas(250);
    panel->Button31Click();
    EXPECT_EQ(panel->Edit4->text(), QStringLiteral("10.5"));
}

namespace {

// Picks an item of a combo box as a user does: a click opens the list, a click on the item.
void clickItem(QComboBox *box, const QString &item)
{
    // A failed ASSERT in here returns from this helper only and the calling test goes on, so
    // callers check the resulting state themselves.
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView *view = box->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); })) << item.toStdString();
    // The list takes a release only once a double-click time has passed since it opened.
    QTest::qWait(QApplication::doubleClickInterval() + 10);
    const QModelIndex index = view->model()->index(box->findText(item), 0);
    const QPoint at = view->visualRect(index).center();
    // visualRect() is given in the coordinates of the viewport, so the click has to go there and
    // not to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    // Offscreen, the list sometimes keeps itself open after the click on its item; the
    // item is the current one then, and Enter takes it as a user's key press would.
    if (view->isVisible() && view->currentIndex() == index)
        QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); })) << item.toStdString();
}

// The -1 values cannot come from a matching label, so they mark a text that figuresOf() could not
// read.
struct Figures
{
    double lost = -1, left = -1;
    int seconds = -1;
};

Figures figuresOf(const QLabel *label)
{
    static const QRegularExpression form(
        QString::fromUtf8("^線の欠け (\\d+\\.\\d) %・残り (\\d+\\.\\d) %・時間 (\\d+):(\\d\\d)$"));
    const QRegularExpressionMatch m = form.match(label->text());
    if (!m.hasMatch())
        return {};
    // The time is turned into seconds, so "3:07" gives 3 * 60 + 7 = 187 and two times can be
    // compared as numbers.
    return {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toInt() * 60 + m.captured(4).toInt()};
}

} // namespace

// The bit chosen by clicks: the carve preview's figures follow it, the program written is
// the bit's, and the next panel offers the bit again.
TEST(NcPanel, ChosenBitChangesTheCarvePreviewAndTheProgram)
{
    SealCanvas canvas;
    NameSealInputs inputs;
    inputs.surname = utf8("山田");
    inputs.givenName = utf8("花子");
    inputs.sizeIndex = 4; // 15 mm
    // The built-in lettering makes a real two-line name without a shop, which gives the preview
    // enough strokes for its percentages to mean something.
    composeBuiltInNameSeal(canvas, inputs);
    QWidget parent;
    parent.resize(1000, 900);
    auto *panel = new NcPanel(canvas, &parent);
    parent.show();
    panel->Button31Click();

    const Figures classic = figuresOf(panel->carveFigures);
    // Also shows that the label had the expected form, since an unreadable one gives -1.
    ASSERT_GT(classic.seconds, 0) << panel->carveFigures->text().toStdString();
    EXPECT_GT(classic.lost, 10.0); // the classic passes cut into the strokes
    EXPECT_FALSE(panel->carvePreview->pixmap().isNull());

    clickItem(panel->bitKindBox, utf8("平刃"));
    ASSERT_EQ(panel->bitKindBox->currentText(), utf8("平刃"));
    const Figures flat = figuresOf(panel->carveFigures);
    EXPECT_EQ(flat.lost, 0.0);
    EXPECT_LT(flat.left, 0.5);
    // The flat bit must take less than 60 % of the time of the passes without a bit, and still
    // lose nothing of the strokes.
    EXPECT_LT(flat.seconds, classic.seconds * 0.6);

    clickItem(panel->bitKindBox, utf8("V刃"));
    const Figures vee = figuresOf(panel->carveFigures);
    EXPECT_EQ(vee.lost, 0.0);
    EXPECT_NE(vee.seconds, flat.seconds);
    QTest::mouseClick(panel->passDepthEdit, Qt::LeftButton);
    // Typing alone has to update the figures; nothing is pressed between the keys and the next
    // reading.
    QTest::keyClicks(panel->passDepthEdit, QStringLiteral("0.2"));
    EXPECT_GT(figuresOf(panel->carveFigures).seconds, vee.seconds); // more layers, more time

    QSignalSpy requested(panel, &NcPanel::machineWindowRequested);
    QTest::mouseClick(panel->Button30, Qt::LeftButton);
    ASSERT_EQ(requested.size(), 1);
    const auto handedBit = requested[0][0].value<MachineJob>().bit;
    ASSERT_TRUE(handedBit.has_value());
    // The text form holds the kind, the angle and the tip width, and appears further down as "V刃
    // 30° 0.1 mm".
    EXPECT_EQ(handedBit->text(), QStringLiteral("v:30:0.1"));
    EngravingTexts texts = panel->engravingTexts();
    EXPECT_EQ(texts.bit, QStringLiteral("v:30:0.1"));
    // The generator gets a copy, so the canvas that both panels show stays as composed.
    SealCanvas work = canvas;
    const NcProgram expected = generateNcProgram(work, texts);
    ASSERT_TRUE(expected.ok());
    // The saved file must equal a program generated apart from the panel with the same values, so
    // the chosen bit and pass depth really took part.
    EXPECT_EQ(readFile(testHome() + "tyokokudata.nc"), expected.lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));

    // Kept in the settings and offered again.
    NcPanel next(canvas, &parent);
    EXPECT_EQ(next.bitKindBox->currentText(), utf8("V刃"));
    EXPECT_EQ(next.passDepthEdit->text(), QStringLiteral("0.2"));
    ASSERT_EQ(next.usedBitsBox->count(), 2);
    EXPECT_EQ(next.usedBitsBox->itemText(1), utf8("V刃 30° 0.1 mm"));
    // Clears the kind first. Otherwise the bit would already be set, and picking the used one
    // would prove nothing.
    clickItem(next.bitKindBox, utf8("指定なし"));
    clickItem(next.usedBitsBox, utf8("V刃 30° 0.1 mm"));
    EXPECT_EQ(next.engravingTexts().bit, QStringLiteral("v:30:0.1"));
}

// Writes the README's picture of the panel into $KORUVAN_SCREENSHOTS (run on purpose only).
TEST(NcPanel, DISABLED_Screenshot)
{
    const QString dir = qEnvironmentVariable("KORUVAN_SCREENSHOTS");
    // Without the variable the picture would be written to the root directory.
    ASSERT_FALSE(dir.isEmpty());
    QFont font(QStringLiteral("Noto Sans CJK JP")); // the program's own, at the platform's size
    font.setPointSizeF(QApplication::font().pointSizeF());
    // Set before the panel is created, so its boxes are laid out with this font from the start.
    QApplication::setFont(font);
    SealCanvas canvas;
    NameSealInputs inputs;
    inputs.surname = utf8("山田");
    inputs.givenName = utf8("花子");
    inputs.sizeIndex = 4; // 15 mm
    composeBuiltInNameSeal(canvas, inputs);
    QWidget parent;
    parent.resize(758, 383); // the editor's work area at its opening size
    auto *panel = new NcPanel(canvas, &parent);
    parent.show();
    panel->Button31Click();
    panel->bitKindBox->setCurrentIndex(2);
    // Lets pending layout and paint events finish, so the picture shows the panel with the chosen
    // kind of bit.
    QApplication::processEvents();
    ASSERT_TRUE(panel->grab().save(dir + QStringLiteral("/engraving-panel.png")));
}
