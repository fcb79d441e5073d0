/*
 * Drives the seal material window through the whole program: an autosaved design sets the starting
 * size, the launcher opens the window, and closing it hands the chosen size to the editor's
 * canvas. The window's three lists run in parallel, so one row gives a label, a material code and
 * a size. Fetching prices appends rows from the shop, which a fake one plays here, and must leave
 * the selection alone. The autosave has to be written before startProgram(), since the design is
 * loaded from it. Messages and opened pages are read back from the recorder.
 */
#include "windows/app_test_support.h"

#include "windows/fake_shop.h"
#include "support/recording_platform.h"
#include "windows/launcher/seal_material_window.h"
#include "canvas/seal_sizes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace koruvan;
using namespace koruvan::testing;

namespace {
QString selectedLabel(TForm3 &form) { return form.ComboBox1->currentText(); }
} // namespace

// The number in the autosave counts design sizes, not rows of the lists, so the window has to
// match by size: 9 is the 12 mm square here, while row 9 of the list is the 21 mm square.
TEST(SealMaterialWindow, ActivationSelectsTheDesignSize)
{
    const struct
    {
        int sizeIndex;
        const char *label;
    } cases[] = {{2, "12mm"}, {9, "角12mm"}, {8, "10.5mm"}}; // 角10.5 has no entry: stays on the first
    for (const auto &c : cases) {
        writeAutosaveDesign(c.sizeIndex);
        auto windows = startProgram();
        windows->launcher().Button1Click();
        TForm3 &form = windows->sealMaterial();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(selectedLabel(form), utf8(c.label)) << c.sizeIndex;
        EXPECT_EQ(form.ComboBox2->currentIndex(), form.ComboBox1->currentIndex());
        EXPECT_EQ(form.ComboBox3->currentIndex(), form.ComboBox1->currentIndex());
        EXPECT_FALSE(form.CheckBox1->isVisibleTo(&form));
    }
}

TEST(SealMaterialWindow, PricesAreFetchedAndTheMaterialPageOpens)
{
    FakeShop shop;
    // Entries are separated by commas, and their label, material code and size by colons. Of these
    // four pieces just the first two become rows, which with the 10 built-in ones makes 12.
    shop.priceList = utf8("黒水牛 12mm 4800円:kuro:12,薩摩本柘 角12mm:tsuge&x=1:角12,a:b:12,tail");
    writeAutosaveDesign(2);
    auto windows = startProgram();
    windows->launcher().Button1Click();
    TForm3 &form = windows->sealMaterial();
    click(form, "Button2");

    ASSERT_EQ(form.ComboBox1->count(), 12);
    EXPECT_EQ(form.ComboBox1->itemText(10), utf8("黒水牛 12mm 4800円"));
    EXPECT_EQ(form.ComboBox3->itemText(11), utf8("角12"));
    EXPECT_EQ(selectedLabel(form), utf8("12mm")); // still the design's size
    // After the fetch the checkbox that opens the material page takes the place of the price
    // button.
    EXPECT_TRUE(form.CheckBox1->isVisibleTo(&form));
    EXPECT_FALSE(form.Button2->isVisibleTo(&form));

    // Opens the page for the row selected now, the built-in 12 mm one, whose material code is
    // "aka".
    form.CheckBox1->click();
    ASSERT_EQ(recorder().openedUrls.size(), 1);
    EXPECT_EQ(recorder().openedUrls[0].toString(), shopUrl("http", "/upload/inzai2.php?sozai=aka"));

    form.ComboBox1->setCurrentIndex(11);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it by hand.
    emit form.ComboBox1->activated(11);
    ASSERT_EQ(recorder().openedUrls.size(), 2);
    // The material code is URL-coded: it cannot add keys to the address.
    EXPECT_EQ(recorder().openedUrls[1].toString(QUrl::FullyEncoded),
              shopUrl("https", "/upload/inzai2.php?sozai=tsuge%26x%3D1"));
    EXPECT_EQ(form.ComboBox2->currentText(), "tsuge&x=1");
}

TEST(SealMaterialWindow, FailedFetchLeavesTheBuiltInEntries)
{
    // Points the shop at a local port where no server is expected, so the fetch fails without
    // leaving this computer.
    setShopHostOverride("127.0.0.1:1");
    writeAutosaveDesign(2);
    auto windows = startProgram();
    windows->launcher().Button1Click();
    TForm3 &form = windows->sealMaterial();
    click(form, "Button2");
    // Cleared as soon as the click has returned, so that later tests do not inherit the dead host.
    setShopHostOverride(QString());
    EXPECT_EQ(form.ComboBox1->count(), 10);
    EXPECT_EQ(selectedLabel(form), utf8("12mm"));
    // A failed fetch swaps the button for the checkbox just as a good one does, and shows no
    // message.
    EXPECT_TRUE(form.CheckBox1->isVisibleTo(&form));
    EXPECT_FALSE(form.Button2->isVisibleTo(&form));
    EXPECT_TRUE(recorder().messages.isEmpty());
}

TEST(SealMaterialWindow, ClosingMovesTheDesignToTheChosenSizeAndReturnsToTheLauncher)
{
    writeAutosaveDesign(2);
    auto windows = startProgram();
    windows->launcher().Button1Click();
    TForm3 &form = windows->sealMaterial();
    form.ComboBox1->setCurrentIndex(9); // 角21mm
    emit form.ComboBox1->activated(9);
    click(form, "Button1");

    const SealCanvas &canvas = windows->editor().canvas();
    // The canvas widths in these tests follow 20 pixels per millimetre plus 40: 21 mm gives 460,
    // and the 12 mm design had 280.
    EXPECT_EQ(canvas.width(), 460);
    EXPECT_TRUE(canvas.KAKUMARU_HANBETSU());
    // Row 9 of the list is design size 13: the window translates between the two numberings when
    // it closes.
    EXPECT_EQ(windows->editor().canvas().sizeIndex, 13);
    EXPECT_EQ(canvas.BMP5.size(), QSize(460, 460));
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(windows->editor().isVisible());
    EXPECT_TRUE(windows->launcher().isVisible());
    EXPECT_EQ(recorder().messages, QStringList{utf8("丸12mmから角21mmに変更しました")});

    // Shown again: the selection follows the design, now 21 mm square.
    windows->launcher().Button1Click();
    EXPECT_EQ(selectedLabel(form), utf8("角21mm"));

    // One Ctrl+Z (or one "取消") in the editor brings the 12 mm round design back.
    click(form, "Button1");
    // The second close just above changed no size, so it must not add an undo step; otherwise the
    // single Ctrl+Z below would not get back to 12 mm.
    windows->launcher().Button11Click();
    TForm1 &editor = windows->editor();
    editor.activateWindow();
    // Qt delivers shortcuts to the active window, so the key presses wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(canvas.width(), 280);
    EXPECT_FALSE(canvas.KAKUMARU_HANBETSU());
    EXPECT_EQ(editor.canvas().sizeIndex, 2);
    // Redo brings the 21 mm square back, which gives the button below the same change to undo.
    QTest::keyClick(&editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(canvas.width(), 460);
    click(editor, "Button9");
    EXPECT_EQ(canvas.width(), 280);
    EXPECT_FALSE(canvas.KAKUMARU_HANBETSU());
    EXPECT_EQ(editor.canvas().sizeIndex, 2);
}

TEST(SealMaterialWindow, PricesAndCloseWithoutAChoiceKeepTheSize)
{
    // The fetched list starts with a smaller size; nothing is picked.
    FakeShop shop;
    // If the fetch moved the selection to the first new row, closing would shrink the 15 mm design
    // to 10.5 mm.
    shop.priceList = utf8("黒水牛 10.5mm:kuro:10.5,黒水牛 15mm:kuro:15");
    writeAutosaveDesign(4); // 15 mm
    auto windows = startProgram();
    windows->launcher().Button1Click();
    TForm3 &form = windows->sealMaterial();
    click(form, "Button2");
    EXPECT_EQ(form.ComboBox3->currentText(), QStringLiteral("15"));
    click(form, "Button1");
    EXPECT_EQ(windows->editor().canvas().width(), 340);
    // The message about a changed size appears when the size really changes, not on every close.
    EXPECT_TRUE(recorder().messages.isEmpty());
}

TEST(SealMaterialWindow, ClosingWithNothingChosenKeepsTheSize)
{
    writeAutosaveDesign(4); // 15 mm
    auto windows = startProgram();
    windows->launcher().Button1Click();
    TForm3 &form = windows->sealMaterial();
    // An index of -1 means no row is selected; closing must then leave the design as it is.
    form.ComboBox1->setCurrentIndex(-1);
    click(form, "Button1");
    EXPECT_EQ(windows->editor().canvas().width(), 340);
    EXPECT_TRUE(windows->launcher().isVisible());
}

// The window names the design's own size and says when no entry sells it; the lists stay as
// they are. Fetched prices can add the missing size.
TEST(SealMaterialWindow, NamesTheDesignsOwnSizeAndSaysWhenItIsNotSold)
{
    const struct
    {
        int sizeIndex;
        const char *name;
        bool sold;        // by the built-in entries
        bool soldFetched; // once the shop's list below is fetched
    } cases[] = {
        {0, "丸10mm", false, false},    {1, "丸10.5mm", true, true},   {2, "丸12mm", true, true},
        {7, "角9mm", false, false},     {8, "角10.5mm", false, false}, {9, "角12mm", true, true},
        {10, "角13.5mm", false, false}, {14, "角24mm", false, true},
    };
    for (const auto &c : cases) {
        FakeShop shop;
        // The comma at the end adds no empty row: 10 built-in rows and 2 fetched ones make the 12
        // checked below. The first entry is what turns the 24 mm square from not sold to sold.
        shop.priceList = utf8("黒水牛 角24mm 18000円:kuro:角24,黒水牛 12mm 4800円:kuro:12,");
        writeAutosaveDesign(c.sizeIndex);
        auto windows = startProgram();
        windows->launcher().Button1Click();
        TForm3 &form = windows->sealMaterial();
        const QString own = utf8("デザイン: ") + utf8(c.name);
        // An unsold size adds a second line to the label; for size 0 it says that there is no
        // 丸10mm material.
        const QString notSold = own + '\n' + utf8(c.name) + utf8(" の印材はありません。");
        EXPECT_EQ(form.DesignSizeLabel->text(), c.sold ? own : notSold) << c.sizeIndex;
        EXPECT_EQ(form.ComboBox1->count(), 10);
        click(form, "Button2");
        EXPECT_EQ(form.DesignSizeLabel->text(), c.soldFetched ? own : notSold) << c.sizeIndex;
        EXPECT_EQ(form.ComboBox1->count(), 12);
        if (c.sold) { // the built-in entry of that size stays chosen
            EXPECT_EQ(form.ComboBox3->currentText(), sizeLabel(c.sizeIndex)) << c.sizeIndex;
        }
    }
}

// A size picked by the user survives "印材価格を表示", and closing lays the design out at it.
TEST(SealMaterialWindow, APickedSizeSurvivesThePriceList)
{
    FakeShop shop;
    shop.priceList = utf8("黒水牛 15mm:kuro:15,黒水牛 角18mm:kuro:角18,");
    writeAutosaveDesign(4); // 15 mm
    auto windows = startProgram();
    click(windows->launcher(), "Button1");
    TForm3 &form = windows->sealMaterial();
    ASSERT_EQ(selectedLabel(form), utf8("15mm"));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.ComboBox1->setFocus();
    // Real key presses take the path of a user's choice, activated signal included. Five steps
    // down lead from 15mm to 角18mm.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(form.ComboBox1, Qt::Key_Down);
    ASSERT_EQ(selectedLabel(form), utf8("角18mm"));
    click(form, "Button2");
    // The shop sells this size too, under a longer label, so the short text shows that the picked
    // built-in row stayed selected.
    EXPECT_EQ(selectedLabel(form), utf8("角18mm"));
    EXPECT_EQ(form.ComboBox3->currentText(), utf8("角18"));
    click(form, "Button1");
    // 18 mm gives 18 * 20 + 40 = 400 pixels; a selection that had fallen back to the design's 15
    // mm would give 340.
    EXPECT_EQ(windows->editor().canvas().width(), 400);
    EXPECT_TRUE(windows->editor().canvas().KAKUMARU_HANBETSU());
}
