/*
 * Offers seal materials with their sizes and, on closing with the button, applies the chosen
 * entry's size to the design. entries_ and the three combo boxes are parallel: one index means the
 * same entry in each, so appendEntries grows them together and selectEntry moves them together.
 * Showing the window preselects an entry by the design's size and clears picked_, which a choice
 * in the list sets again. Button1Click relies on picked_ to tell a real choice from the
 * preselection.
 */
#include "seal_material_window.h"

#include "app_texts.h"
#include "numbers.h"
#include "seal_sizes.h"
#include "editor_window.h"
#include "platform.h"
#include "preview.h"
#include "shop_order.h"
#include "shop_paths.h"
#include "widget_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace koruvan {

namespace {

QString tr8(const char *utf8) { return QString::fromUtf8(utf8); }

// "15mm", or "角15mm" / "丸15mm" when the change also changes the shape.
QString sizeInMm(int sizeIndex, bool withShape)
{
    const SealSize &size = sealSize(sizeIndex);
    const QString mm = formatReal(size.mm) + QStringLiteral("mm");
    if (!withShape)
        return mm;
    return tr8(size.square ? app_texts::kSquareShape : app_texts::kRoundShape) + mm;
}

QString designSizeCode(const SealCanvas &canvas)
{
    return sealSizeCode(canvas.width(), canvas.KAKUMARU_HANBETSU(), QString::fromUtf8(kSquareSizePrefix));
}

} // namespace

TForm3::TForm3(QWidget *parent) : WorkingWindow("Form3", app_texts::kSealMaterialTitle, parent)
{
    Label1 = named(new QLabel(tr8(app_texts::kMaterialAndPrice), this), "Label1");
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    ComboBox2 = named(new QComboBox(this), "ComboBox2");
    ComboBox3 = named(new QComboBox(this), "ComboBox3");
    // These two only mirror the material and size of the entries and follow the visible list by
    // index.
    ComboBox2->hide();
    ComboBox3->hide();
    CheckBox1 = named(new QCheckBox(tr8(app_texts::kMaterialOnWeb), this), "CheckBox1");
    Button2 = named(new QPushButton(tr8(app_texts::kShowPrices), this), "Button2");
    Button1 = named(new QPushButton(tr8(app_texts::kClose), this), "Button1");

    auto *column = new QVBoxLayout(this);
    column->addWidget(Label1);
    column->addWidget(ComboBox1);
    column->addWidget(CheckBox1);
    column->addWidget(Button2);
    column->addStretch();
    column->addWidget(Button1);
    resize(360, 220);

    // activated and clicked report user actions only, so selectEntry can move the lists without
    // setting picked_ or opening a web page.
    connect(ComboBox1, &QComboBox::activated, this, &TForm3::ComboBox1Change);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm3::CheckBox1Change);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);

    appendEntries(builtInMaterials());
    if (!entries_.empty())
        selectEntry(0);
    CheckBox1->hide();
}

void TForm3::appendEntries(const std::vector<MaterialEntry> &entries)
{
    for (const MaterialEntry &entry : entries) {
        entries_.push_back(entry);
        ComboBox1->addItem(entry.label);
        ComboBox2->addItem(entry.material);
        ComboBox3->addItem(entry.size);
    }
}

void TForm3::selectEntry(int index)
{
    for (QComboBox *list : {ComboBox1, ComboBox2, ComboBox3})
        list->setCurrentIndex(index);
}

int TForm3::selectedEntry() const
{
    const int index = ComboBox1->currentIndex();
    // Gives -1 for an empty list or no selection; callers test for it before indexing entries_.
    return index >= 0 && index < static_cast<int>(entries_.size()) ? index : -1;
}

void TForm3::showEvent(QShowEvent *event)
{
    // When the window is shown; coming back from the browser keeps the user's choice.
    WorkingWindow::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window.
    // Running FormActivate then would clear picked_, and the button would ignore the choice.
    if (!event->spontaneous())
        FormActivate();
}

void TForm3::FormActivate()
{
    if (!editor_)
        return;
    // The preselected entry may differ in size from the design; without this reset, merely opening
    // and closing the window could resize it.
    picked_ = false;
    selectEntry(activationIndex(entries_, selectedEntry(), designSizeCode(editor_->canvas())));
}

void TForm3::ComboBox1Change()
{
    const int index = selectedEntry();
    selectEntry(index);
    if (index < 0)
        return;
    picked_ = true;
    const QString &material = entries_[index].material;
    if (CheckBox1->isChecked() && !material.isEmpty())
        platform().openUrl(QUrl(materialPageUrl(shop_paths::kHttps, material)));
}

void TForm3::CheckBox1Change()
{
    const int index = selectedEntry();
    if (index >= 0 && CheckBox1->isChecked())
        platform().openUrl(QUrl(materialPageUrl(shop_paths::kHttp, entries_[index].material)));
}

void TForm3::Button2Click()
{
    // The list grows; the selection stays on an entry of the design's size.
    appendEntries(fetchPriceList());
    // New entries go at the end, so the index selected before still names the same entry when
    // activationIndex receives it.
    if (!entries_.empty())
        selectEntry(editor_ ? activationIndex(entries_, selectedEntry(), designSizeCode(editor_->canvas())) : 0);
    CheckBox1->show();
    // With the button gone, the price list cannot be appended a second time.
    Button2->hide();
}

void TForm3::Button1Click()
{
    if (!editor_)
        return;
    // The design changes size only when the user chose an entry of another size; the change
    // is one undo step in the editor.
    const int index = selectedEntry();
    // Read before changeSize, because both the comparison and the message need the old size.
    const int before = editor_->canvas().sizeIndex;
    std::optional<int> chosen;
    if (picked_ && index >= 0)
        chosen = sizeIndexForCode(entries_[index].size);
    editor_->show();
    hide();
    if (chosen && *chosen != before) {
        editor_->changeSize(*chosen);
        // The shape is named on both sides or on neither. From round 15mm to square 15mm, the
        // message would otherwise show 15mm twice.
        const bool shapeChanges = sealSize(before).square != sealSize(*chosen).square;
        platform().showMessage(
            tr8(app_texts::kSizeChangedMm).arg(sizeInMm(before, shapeChanges), sizeInMm(*chosen, shapeChanges)));
    }
    // Runs after any resize, so the preview is drawn from the final canvas, and also when the size
    // stayed the same.
    PREVIEW(editor_->canvas(), editor_->canvas().BMP5, editor_->selectionDisplay());
    editor_->Button29Click();
}

} // namespace koruvan
