/*
 * Collects a name, typeface, direction and seal size, and passes them on as one NameSealInputs
 * without changing the design itself. Each show takes the size from the document through
 * FormActivate, and showLines then adapts labels and the second line to that size. Confirming runs
 * two checks on the inputs, and only a name that passes both hides the window and emits
 * compositionRequested. Cancelling just asks for the editor.
 */
#include "windows/launcher/name_entry_window.h"

#include "windows/launcher/launcher_texts.h"
#include "shop/lettering_request.h"
#include "shop/name_composer.h"
#include "shop/name_entry_rules.h"
#include "platform/platform.h"
#include "editing/seal_document.h"
#include "canvas/seal_sizes.h"
#include "shop/shop_texts.h"
#include "windows/common/widget_helpers.h"
#include "canvas/utf8.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace koruvan {

TForm4::TForm4(QWidget *parent) : WorkingWindow("Form4", launcher_texts::kNameEntryTitle, parent)
{
    resize(420, 260);
    Label1 = named(new QLabel(utf8(shop_texts::kSurnameOrGivenName), this), "Label1");
    Edit1 = named(new QLineEdit(this), "Edit1");
    Label2 = named(new QLabel(utf8(shop_texts::kGivenName), this), "Label2");
    Edit2 = named(new QLineEdit(this), "Edit2");
    Label3 = named(new QLabel(utf8(shop_texts::kTypeface), this), "Label3");
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    ComboBox1->addItems(typefaceItems());
    ComboBox1->setCurrentIndex(0);
    Label4 = named(new QLabel(utf8(shop_texts::kDirection), this), "Label4");
    ComboBox2 = named(new QComboBox(this), "ComboBox2");
    ComboBox2->addItems(nameEntryDirectionItems());
    ComboBox2->setCurrentIndex(0);
    SealSizeLabel = named(new QLabel(utf8(shop_texts::kSealSize), this), "SealSizeLabel");
    SealSizeList = named(new QComboBox(this), "SealSizeList");
    // Entries are added in size index order, so a row of this list is the size index itself.
    // FormActivate, showLines and the inputs built on confirming all rely on that.
    for (int i = 0; i < kSizeCount; ++i)
        SealSizeList->addItem(sizeListItem(i));
    SealSizeList->setCurrentIndex(kDefaultSizeIndex);
    Button1 = named(new QPushButton(utf8(shop_texts::kOk), this), "Button1");
    Button2 = named(new QPushButton(utf8(shop_texts::kCancel), this), "Button2");

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    int row = 0;
    for (auto [label, field] : {std::pair<QLabel *, QWidget *>{Label1, Edit1},
                                {Label2, Edit2},
                                {Label3, ComboBox1},
                                {Label4, ComboBox2},
                                {SealSizeLabel, SealSizeList}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    // After the loop row is 5, one below the last field, and the buttons span both columns there.
    // Giving this row the stretch keeps the fields together at the top when the window grows.
    grid->addLayout(buttons, row, 0, 1, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    // activated fires only for a choice made by the user, not for setCurrentIndex. Code that sets
    // the size itself, as here and in FormActivate, therefore has to call showLines too.
    connect(SealSizeList, &QComboBox::activated, this, &TForm4::SealSizeListChange);
    showLines(kDefaultSizeIndex);
}

void TForm4::showEvent(QShowEvent *event)
{
    WorkingWindow::showEvent(event);
    FormActivate();
    Edit1->setFocus();
}

// Receives the key only if the focused child has not accepted it. Going through click() makes
// Enter take the same path as the mouse, checks included.
void TForm4::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focusWidget() != Button2) {
        Button1->click();
        return;
    }
    WorkingWindow::keyPressEvent(event);
}

// Resets the size and what depends on it; the first name, typeface and direction stay as last
// left. Without a document the current size is kept.
void TForm4::FormActivate()
{
    if (document_)
        SealSizeList->setCurrentIndex(document_->canvas().sizeIndex);
    showLines(SealSizeList->currentIndex());
}

void TForm4::SealSizeListChange() { showLines(SealSizeList->currentIndex()); }

void TForm4::showLines(int sizeIndex)
{
    const NameEntryLines lines = nameEntryLines(sizeIndex);
    Label1->setText(lines.firstLabel);
    Label2->setText(lines.secondLabel);
    // The name is stored only on the change from two lines to one. Moving on to another one-line
    // size finds secondLineShown_ already false, so the field emptied below cannot overwrite the
    // stored name. Typing "Hana", passing through two one-line sizes and returning to a two-line
    // size thus brings "Hana" back.
    if (secondLineShown_ && !lines.secondLine)
        keptGivenName_ = Edit2->text();
    // A hidden field must also be empty, because Button1Click reads Edit2 whether it is visible or
    // not.
    if (!lines.secondLine)
        Edit2->clear();
    else if (Edit2->text().isEmpty())
        Edit2->setText(keptGivenName_);
    secondLineShown_ = lines.secondLine;
    Edit2->setVisible(lines.secondLine);
    Label2->setVisible(lines.secondLine);
}

void TForm4::Button1Click()
{
    // A name the lettering cannot draw is refused here; the window stays and nothing changes.
    const NameSealInputs inputs{Edit1->text(), Edit2->text(), ComboBox1->currentIndex(), ComboBox2->currentIndex(),
                                SealSizeList->currentIndex()};
    // So is one whose lettering would print as blobs at this size: the message names the
    // character and the size that keeps it.
    QString problem = nameCannotBeLettered(inputs);
    // The second check runs only when the first found nothing, so the user gets one message at a
    // time.
    if (problem.isEmpty())
        problem = nameClosesUp(inputs);
    if (!problem.isEmpty()) {
        platform().showMessage(problem);
        Edit1->setFocus();
        return;
    }
    hide();
    emit compositionRequested(inputs);
}

// Nothing typed is handed over, but the fields are not cleared either, so the first name is still
// there at the next opening.
void TForm4::Button2Click()
{
    emit editorRequested();
    hide();
}

} // namespace koruvan
