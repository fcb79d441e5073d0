#include "windows/launcher/seal_material_window.h"

#include "windows/launcher/launcher_texts.h"
#include "canvas/seal_sizes.h"
#include "editing/seal_document.h"
#include "platform/platform.h"
#include "windows/common/qt_platform.h"
#include "shop/shop_order.h"
#include "shop/shop_paths.h"
#include "windows/common/widget_helpers.h"
#include "canvas/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace koruvan {

namespace {

// The code of the design's own size ("10", "角9"), which no entry may have; the code of the
// blank an order would otherwise round it to is never taken for it.
QString designSizeCode(const SealCanvas &canvas) { return sizeLabel(designSizeIndex(canvas)); }

} // namespace

TForm3::TForm3(QWidget *parent) : WorkingWindow("Form3", launcher_texts::kSealMaterialTitle, parent)
{
    Label1 = named(new QLabel(utf8(launcher_texts::kMaterialAndPrice), this), "Label1");
    DesignSizeLabel = named(new QLabel(this), "DesignSizeLabel");
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    ComboBox2 = named(new QComboBox(this), "ComboBox2");
    ComboBox3 = named(new QComboBox(this), "ComboBox3");
    ComboBox2->hide();
    ComboBox3->hide();
    CheckBox1 = named(new QCheckBox(utf8(launcher_texts::kMaterialOnWeb), this), "CheckBox1");
    Button2 = named(new QPushButton(utf8(launcher_texts::kShowPrices), this), "Button2");
    Button1 = named(new QPushButton(utf8(launcher_texts::kClose), this), "Button1");

    auto *column = new QVBoxLayout(this);
    column->addWidget(DesignSizeLabel);
    column->addWidget(Label1);
    column->addWidget(ComboBox1);
    column->addWidget(CheckBox1);
    column->addWidget(Button2);
    column->addStretch();
    column->addWidget(Button1);
    resize(360, 250);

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
    return index >= 0 && index < static_cast<int>(entries_.size()) ? index : -1;
}

void TForm3::showEvent(QShowEvent *event)
{
    // When the window is shown; coming back from the browser keeps the user's choice.
    WorkingWindow::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

void TForm3::FormActivate()
{
    if (!document_)
        return;
    picked_ = false;
    selectEntry(activationIndex(entries_, selectedEntry(), designSizeCode(document_->canvas())));
    showDesignSize();
}

void TForm3::showDesignSize()
{
    if (!document_)
        return;
    // Sold or not as an order would judge it, by the entries the list holds.
    OrderSize size;
    size.design = designSizeIndex(document_->canvas());
    size.sold = soldSizeCodes(entries_);
    QString text = utf8(launcher_texts::kDesignSize).arg(sizeName(size.design));
    if (!size.isSold())
        text += QLatin1Char('\n') + size.notSoldText();
    DesignSizeLabel->setText(text);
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
    std::vector<MaterialEntry> fetched;
    {
        const BusyPointer busy;
        fetched = fetchPriceList();
    }
    appendEntries(fetched);
    // A size the user picked stays picked; otherwise the selection goes to the design's size.
    if (!entries_.empty() && !(picked_ && selectedEntry() >= 0))
        selectEntry(document_ ? activationIndex(entries_, selectedEntry(), designSizeCode(document_->canvas())) : 0);
    showDesignSize();
    CheckBox1->show();
    Button2->hide();
}

void TForm3::Button1Click()
{
    // The design changes size only when the user chose an entry of another size.
    const int index = selectedEntry();
    std::optional<int> chosen;
    if (picked_ && index >= 0)
        chosen = sizeIndexForCode(entries_[index].size);
    hide();
    if (chosen && document_ && *chosen != designSizeIndex(document_->canvas()))
        emit sizeChosen(*chosen);
    emit launcherRequested();
}

} // namespace koruvan
