/*
 * Runs the whole program and checks how the name entry window turns typed names, typeface,
 * direction and size into a seal on the editor's canvas. Input goes from the launcher to the entry
 * window, and its "OK" hands the values on for composing, through the shop or with the built-in
 * lettering. Results are read from the canvas and from recorder().messages. Composing can finish
 * later in the event loop, so tests clear the messages, click, and wait for a new message before
 * they look at the canvas. A test that brings its own shop sets the host override before
 * startProgram(), and the fixture resets it afterwards.
 */
#include "windows/app_test_support.h"
#include "support/document_fixture.h"
#include "shop/lettering_request.h"
#include "windows/launcher/name_entry_window.h"
#include "support/recording_platform.h"
#include "canvas/seal_sizes.h"
#include "shop/shop_host.h"
#include "support/shop_server_process.h"
#include "shop/shop_texts.h"

#include <QComboBox>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>
#include <QRadioButton>

using namespace koruvan;
using namespace koruvan::testing;

namespace {

// Sums the BMPARY1 plane, which is indexed column first. Tests only compare the sum with 1000,
// which tells a lettered seal from an empty one without fixing the exact shapes.
int strokes(const SealCanvas &canvas)
{
    int count = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            count += canvas.planes.BMPARY1[x][y];
    return count;
}

class NameEntry : public ::testing::Test
{
protected:
    // The override outlives a test. gtest runs this even after a failed ASSERT, so the next test
    // does not inherit a port whose server is gone.
    void TearDown() override { setShopHostOverride(QString()); }
};

// Chooses an item as a user does: the list changes and says so.
void choose(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
    // Qt sends activated() only for a user's choice, not for setCurrentIndex(), so the helper has
    // to emit it for slots that listen to it.
    emit list->activated(index);
}

} // namespace

// Starts with no saved design. The shop is reachable here, so an empty request list shows that the
// program chose not to ask, not that it failed to connect.
TEST_F(NameEntry, FirstStartLettersTheSampleNameWithoutAskingTheShop)
{
    // A shop that records what it is asked.
    QStringList asked;
    QHttpServer shop;
    // Keeps path and query without scheme and host, and answers 404. A request would therefore
    // show up in the list even though it brings no lettering.
    shop.route(QStringLiteral("/syotaiimage2.php"), [&asked](const QHttpServerRequest &request) {
        asked << request.url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded);
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    });
    // Port 0 lets the system pick a free one, so parallel runs do not collide.
    const quint16 port = shop.listen(QHostAddress::LocalHost, 0);
    setShopHostOverride(QStringLiteral("127.0.0.1:%1").arg(port));

    auto windows = startProgram();
    // Gives a request that was queued during the start a chance to go out before the list is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(asked.isEmpty());
    // The built-in lettering drew the sample, silently.
    const SealCanvas &canvas = windows->editor().canvas();
    // The sample is made at size index 0, the first in the size list.
    EXPECT_EQ(canvas.width(), 240);
    EXPECT_GT(strokes(canvas), 1000);
    EXPECT_TRUE(recorder().messages.isEmpty());
}

TEST_F(NameEntry, AnUnreadableAutosaveAlsoStartsWithTheSampleSeal)
{
    {
        // The inner block closes the file, so its bytes are on disk before the program starts and
        // reads it.
        QFile broken(testHome() + QStringLiteral("koruvan.png"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
    }
    auto windows = startProgram();
    // One message about the unreadable file, where a first start without any file gives none.
    EXPECT_EQ(recorder().messages.size(), 1);
    EXPECT_GT(strokes(windows->editor().canvas()), 1000);
    EXPECT_TRUE(windows->editor().canvas().WAKU_HANBETSU());
}

TEST_F(NameEntry, LinesFollowTheDesignsSizeAndTheChosenSize)
{
    auto windows = startProgram();
    TForm4 &entry = windows->nameEntry();
    TForm1 &editor = windows->editor();
    // One row per size index: the caption of the first box, and whether the size has a second
    // line. Where it has none, the second box and its caption must be hidden.
    const struct
    {
        const char *first;
        bool second;
    } expected[kSizeCount] = {
        {"姓または名", false}, {"姓または名", false}, {"姓または名", false}, {"姓", true},      {"姓", true},
        {"姓", true},          {"姓", true},          {"姓", false},         {"姓", false},     {"姓", false},
        {"姓", true},          {"姓", true},          {"姓", true},          {"会社名", false}, {"会社名", false},
    };
    for (int i = 0; i < kSizeCount; ++i) {
        // Set directly in the document, because the window takes over the design's size each time
        // it is shown.
        DocumentFixture::canvas(editor.document()).sizeIndex = i; // the design's size
        // Marks the box before the window opens: a two-line size must keep the "x", a one-line
        // size must empty the box.
        entry.Edit2->setText(QStringLiteral("x"));
        // Qt reports a child as visible only while its window is shown, so the checks have to
        // stand between show() and hide().
        entry.show();
        EXPECT_EQ(entry.SealSizeList->currentIndex(), i);
        EXPECT_EQ(entry.Label1->text(), utf8(expected[i].first)) << i;
        EXPECT_EQ(entry.Label2->text(), utf8("名")) << i;
        EXPECT_EQ(entry.Edit2->isVisible(), expected[i].second) << i;
        EXPECT_EQ(entry.Label2->isVisible(), expected[i].second) << i;
        EXPECT_EQ(entry.Edit2->text().isEmpty(), !expected[i].second) << i;
        entry.hide();
    }
    // Choosing a size in the window relabels at once.
    DocumentFixture::canvas(editor.document()).sizeIndex = 0;
    entry.show();
    choose(entry.SealSizeList, 13);
    EXPECT_EQ(entry.Label1->text(), utf8("会社名"));
    choose(entry.SealSizeList, 4);
    EXPECT_EQ(entry.Label1->text(), utf8("姓"));
    EXPECT_TRUE(entry.Edit2->isVisible());
    EXPECT_EQ(editor.canvas().sizeIndex, 0); // only "OK" passes it on
}

// Other tests choose items by index, for example typeface 2 or size 4, so a changed order in these
// lists also changes what those tests select.
TEST_F(NameEntry, ControlsAndTheirStartValues)
{
    auto windows = startProgram();
    TForm4 &entry = windows->nameEntry();
    EXPECT_EQ(entry.Label3->text(), utf8("書体"));
    EXPECT_EQ(entry.Label4->text(), utf8("字の向き"));
    EXPECT_EQ(entry.Button1->text(), utf8("OK"));
    EXPECT_EQ(entry.Button2->text(), utf8("キャンセル"));
    EXPECT_EQ(entry.ComboBox1->count(), 6);
    EXPECT_EQ(entry.ComboBox1->itemText(5), utf8("行書"));
    EXPECT_EQ(entry.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(entry.ComboBox2->itemText(0), utf8("上から下"));
    EXPECT_EQ(entry.ComboBox2->currentIndex(), 0);
    EXPECT_EQ(entry.SealSizeList->count(), kSizeCount);
    // Both shapes have 10.5, 12, 13.5, 15 and 18: the list says which is which.
    EXPECT_EQ(entry.SealSizeList->itemText(1), utf8("丸 10.5mm"));
    EXPECT_EQ(entry.SealSizeList->itemText(8), utf8("角 10.5mm"));
}

// Composes twice, first with the shop running and then with it stopped, and afterwards walks back
// and forth between the two designs by undo and redo.
TEST_F(NameEntry, OkComposesTheNameThroughTheShopAndSaysWhatToDoNext)
{
    ShopServerProcess server;
    ASSERT_TRUE(server.running());
    setShopHostOverride(server.host());
    auto windows = startProgram();
    TForm4 &entry = windows->nameEntry();
    TForm1 &editor = windows->editor();
    click(windows->launcher(), "Button2");
    ASSERT_TRUE(entry.isVisible());
    choose(entry.SealSizeList, 4); // 15 mm round: two lines
    entry.Edit1->setText(utf8("佐藤"));
    entry.Edit2->setText(utf8("一郎"));
    choose(entry.ComboBox1, 2);
    choose(entry.ComboBox2, 1);
    // Drops messages from the start, so that the next one to arrive marks the end of composing.
    recorder().messages.clear();
    click(entry, "Button1");
    // The answer comes through the event loop, so nothing on the canvas may be checked before the
    // message is there.
    ASSERT_TRUE(QTest::qWaitFor([] { return !recorder().messages.isEmpty(); }, 10000));

    EXPECT_TRUE(editor.isVisible());
    EXPECT_FALSE(entry.isVisible());
    EXPECT_EQ(editor.canvas().sizeIndex, 4);
    // The 15 mm face is 300 wide and has a margin of 20 on each side, which gives 340.
    EXPECT_EQ(editor.canvas().width(), 340);
    EXPECT_GT(strokes(editor.canvas()), 1000);
    EXPECT_TRUE(editor.RadioButton1->isChecked());
    EXPECT_TRUE(editor.Panel3->isVisible());
    EXPECT_TRUE(editor.Panel7->isVisible());
    // It replaced the sample seal, and says that "取消" brings that back.
    EXPECT_EQ(recorder().messages,
              QStringList{utf8(shop_texts::kCompositionDone) + '\n' + utf8(shop_texts::kCompositionUndoable)});
    // The server's output has the query followed by the HTTP status. Direction 1 appears as
    // muki=migi, typeface 2 as syotai=ko and size index 4 as size=300, and a single match means
    // that one request carried both lines.
    EXPECT_EQ(server.output().filter(QStringLiteral("muki=migi&syotai=ko&size=300 200")).size(), 1);
    // ... for exactly the name entered: both lines, typeface, direction and size.
    const QString asked = letteringUrl({utf8("佐藤"), utf8("一郎"), 2, 1, 4});
    EXPECT_EQ(server.output().filter(asked.mid(asked.indexOf(QLatin1Char('/'), 7)) + QStringLiteral(" 200 ")).size(),
              1);
    // A deep copy, so later drawing on the canvas cannot change the picture kept for comparison.
    const QImage composed = editor.canvas().BMP1.copy();

    // The same with the shop gone: built-in lettering, and the message says so.
    ASSERT_TRUE(server.stop());
    // "OK" left the editor open and the entry window hidden. Swapping them by hand allows a second
    // composition without going through the launcher.
    editor.hide();
    entry.show();
    entry.Edit1->setText(utf8("田中"));
    recorder().messages.clear();
    click(entry, "Button1");
    ASSERT_TRUE(QTest::qWaitFor([] { return !recorder().messages.isEmpty(); }, 10000));
    // Both facts must arrive in a single message: first that the shop was not reached, then that
    // the composition is done.
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().startsWith(utf8(shop_texts::kUnreachableBuiltIn)));
    EXPECT_TRUE(recorder().messages.first().contains(utf8(shop_texts::kCompositionDone)));
    EXPECT_GT(strokes(editor.canvas()), 1000);
    EXPECT_NE(editor.canvas().BMP1, composed);

    // One Ctrl+Z (or one "取消") brings back the design the second composition replaced.
    const QImage second = editor.canvas().BMP1.copy();
    // Qt delivers shortcuts to the active window, so the key presses below would be lost without
    // waiting for activation.
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.canvas().BMP1, composed);
    QTest::keyClick(&editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editor.canvas().BMP1, second);
    // The redo has put the second design back, so Button9 finds the same step to undo that Ctrl+Z
    // found.
    click(editor, "Button9");
    EXPECT_EQ(editor.canvas().BMP1, composed);
}

TEST_F(NameEntry, ASilentShopKeepsTheProgramResponsiveAndCancelLettersAtOnce)
{
    // Accepts the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    setShopHostOverride(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    auto windows = startProgram();
    TForm4 &entry = windows->nameEntry();
    TForm1 &editor = windows->editor();
    const QImage sample = editor.canvas().BMP1.copy();
    click(windows->launcher(), "Button2");
    entry.Edit1->setText(utf8("田中"));
    recorder().messages.clear();
    // Started before the click, so a click that blocks while fetching also counts against the 5
    // seconds checked below.
    QElapsedTimer clock;
    clock.start();
    click(entry, "Button1");

    // Back in the event loop at once: timers run, the editor shows and says what it waits for.
    bool ticked = false;
    QTimer::singleShot(50, [&ticked] { ticked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&ticked] { return ticked; }, 1000));
    EXPECT_TRUE(editor.isVisible());
    auto *waiting = editor.findChild<QProgressDialog *>(QStringLiteral("LetteringBusy"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(waiting->labelText(), utf8(shop_texts::kFetchingLettering));
    // While the answer is outstanding the old design stays untouched; the canvas changes only
    // after the wait has ended.
    EXPECT_EQ(editor.canvas().BMP1, sample);

    // "キャンセル": the built-in lettering, at once.
    QPushButton *cancel = nullptr;
    // QProgressDialog offers no access to its cancel button, so it is looked up by its text.
    for (QPushButton *b : waiting->findChildren<QPushButton *>())
        if (b->text() == utf8(shop_texts::kCancel))
            cancel = b;
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return !recorder().messages.isEmpty(); }, 1000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(recorder().messages.first().startsWith(utf8(shop_texts::kFetchCancelledBuiltIn)));
    EXPECT_NE(editor.canvas().BMP1, sample);
    EXPECT_GT(strokes(editor.canvas()), 1000);
    const QPointer<QProgressDialog> gone = waiting;
    // deleteLater() takes effect when its event is delivered. Sending these events now makes the
    // check independent of the next turn of the event loop, and the QPointer turns null once the
    // dialog is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(NameEntry, AnEmptyNameIsRefusedAndTypingStartsInTheSurname)
{
    auto windows = startProgram();
    TForm4 &entry = windows->nameEntry();
    TForm1 &editor = windows->editor();
    const QImage before = editor.canvas().BMP1.copy();
    click(windows->launcher(), "Button2");
    EXPECT_EQ(entry.focusWidget(), entry.Edit1);
    entry.Edit1->clear();
    // Spaces alone do not count as a name, so this text must not get the entry past the check.
    entry.Edit2->setText(QStringLiteral("  "));
    recorder().messages.clear();
    click(entry, "Button1");
    EXPECT_EQ(recorder().messages, QStringList{utf8(shop_texts::kNameEmpty)});
    EXPECT_TRUE(entry.isVisible());
    // A refusal leaves the window open for correction and the design as it was.
    EXPECT_EQ(editor.canvas().BMP1, before);
}

// A typed name and a chosen size live only in the window until "OK". The messages are not cleared
// here, so the last check covers the start of the program as well.
TEST_F(NameEntry, CancelChangesNothing)
{
    auto windows = startProgram();
    TForm4 &entry = windows->nameEntry();
    TForm1 &editor = windows->editor();
    const QImage before = editor.canvas().BMP1.copy();
    click(windows->launcher(), "Button2");
    entry.Edit1->setText(utf8("別名"));
    choose(entry.SealSizeList, 9);
    click(entry, "Button2");
    EXPECT_TRUE(editor.isVisible());
    EXPECT_FALSE(entry.isVisible());
    EXPECT_EQ(editor.canvas().BMP1, before);
    EXPECT_EQ(editor.canvas().sizeIndex, 0);
    EXPECT_TRUE(recorder().messages.isEmpty());
}

TEST_F(NameEntry, TheProgramUsesItsOwnFontWhateverTheLocale)
{
    auto windows = startProgram();
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Noto Sans CJK JP"));
    // QFontInfo reports the font that was really matched, so this fails if the family is merely
    // requested but not installed.
    EXPECT_EQ(QFontInfo(windows->nameEntry().Label3->font()).family(), QStringLiteral("Noto Sans CJK JP"));
}

// Writes the README's name entry picture into $KORUVAN_SCREENSHOTS (run on purpose only).
TEST_F(NameEntry, DISABLED_Screenshot)
{
    const QString dir = qEnvironmentVariable("KORUVAN_SCREENSHOTS");
    // Without the variable the path would become "/name-entry.png" in the root directory.
    ASSERT_FALSE(dir.isEmpty());
    auto windows = startProgram();
    TForm4 &entry = windows->nameEntry();
    click(windows->launcher(), "Button2");
    choose(entry.SealSizeList, 4); // 15 mm round
    entry.Edit1->setText(utf8("佐藤"));
    entry.Edit2->setText(utf8("一郎"));
    choose(entry.ComboBox1, 2);
    QApplication::processEvents();
    ASSERT_TRUE(entry.grab().save(dir + QStringLiteral("/name-entry.png")));
}

// Japanese as an input method commits it into the focused box.
void typeJapanese(QWidget *box, const QString &text)
{
    box->setFocus();
    // A commit string without preedit text is what a box gets when a conversion is finished.
    // sendEvent() handles it before returning, so the event can live on the stack.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// Typed as a user types: both names survive a trip through a one-line size and back, and
// Enter presses "OK" from either box (the one-line size sends no given name).
TEST_F(NameEntry, BothNamesSurviveSizeChangesAndEnterPressesOk)
{
    auto windows = startProgram();
    TForm4 &entry = windows->nameEntry();
    click(windows->launcher(), "Button2");
    entry.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&entry));
    // Collects what "OK" sends out, so the values can be checked without waiting for a seal to be
    // composed.
    QList<NameSealInputs> composed;
    QObject::connect(&entry, &TForm4::compositionRequested, &entry,
                     [&composed](const NameSealInputs &inputs) { composed << inputs; });

    choose(entry.SealSizeList, 3); // 13.5 mm round: two lines
    typeJapanese(entry.Edit1, utf8("渡辺"));
    typeJapanese(entry.Edit2, utf8("一郎"));
    // One size for each of the three captions that come without a given name: 0 is "姓または名", 8 is
    // "姓" and 13 is "会社名".
    for (const int oneLine : {0, 8, 13}) {
        choose(entry.SealSizeList, oneLine);
        EXPECT_FALSE(entry.Edit2->isVisible()) << oneLine;
        // Also leaves size 4 chosen when the loop ends, which the composed values below rely on.
        choose(entry.SealSizeList, 4);
        EXPECT_EQ(entry.Edit1->text(), utf8("渡辺")) << oneLine;
        EXPECT_EQ(entry.Edit2->text(), utf8("一郎")) << oneLine;
    }
    entry.Edit2->setFocus();
    QTest::keyClick(entry.Edit2, Qt::Key_Return);
    ASSERT_EQ(composed.size(), 1);
    // Taking the entry out empties the list, so the next size check counts only the second press
    // of Enter.
    NameSealInputs inputs = composed.takeFirst();
    EXPECT_EQ(inputs.surname, utf8("渡辺"));
    EXPECT_EQ(inputs.givenName, utf8("一郎"));
    EXPECT_EQ(inputs.sizeIndex, 4);
    EXPECT_FALSE(entry.isVisible());

    // Again, now on a one-line size, with the keypad's Enter in the surname box.
    entry.show();
    entry.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&entry));
    choose(entry.SealSizeList, 2);
    // Qt has separate key codes for the main Return key and the keypad's Enter, and both must
    // press "OK".
    QTest::keyClick(entry.Edit1, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(composed.size(), 1);
    inputs = composed.takeFirst();
    EXPECT_EQ(inputs.surname, utf8("渡辺"));
    // The given name was still in the window at size 4, so this shows that a one-line size leaves
    // it out of the request.
    EXPECT_TRUE(inputs.givenName.isEmpty());
    EXPECT_EQ(inputs.sizeIndex, 2);
}

// A name whose lettering would print as blobs is said before anything is composed: which
// character, at which size, and what keeps it; another typeface that keeps it composes.
TEST_F(NameEntry, ANameThatWouldPrintAsBlobsIsSaidBeforeComposing)
{
    auto windows = startProgram();
    TForm4 &entry = windows->nameEntry();
    click(windows->launcher(), "Button2");
    entry.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&entry));
    QList<NameSealInputs> composed;
    QObject::connect(&entry, &TForm4::compositionRequested, &entry,
                     [&composed](const NameSealInputs &inputs) { composed << inputs; });

    choose(entry.SealSizeList, 2); // 丸12mm
    entry.Edit1->clear();
    typeJapanese(entry.Edit1, utf8("渡邊"));
    recorder().messages.clear();
    QTest::keyClick(entry.Edit1, Qt::Key_Return);
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages[0].startsWith(utf8("邊 は 12mm では線がつぶれます（")))
        << recorder().messages[0].toStdString();
    // Neither a request nor a closed window: the user can change the typeface or the size with the
    // name still in place.
    EXPECT_TRUE(composed.isEmpty());
    EXPECT_TRUE(entry.isVisible());

    choose(entry.ComboBox1, 2); // 古印 keeps its counters at this size
    recorder().messages.clear();
    click(entry, "Button1");
    EXPECT_TRUE(recorder().messages.isEmpty());
    // The refused attempt added nothing, so this one entry comes from the second try.
    ASSERT_EQ(composed.size(), 1);
    EXPECT_EQ(composed[0].surname, utf8("渡邊"));
}
