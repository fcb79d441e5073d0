/*
 * Collects a name, typeface, direction and seal size and has the editor compose them into a
 * design. OK copies the inputs into the editor's own controls, hides this window and starts an
 * asynchronous fetch of the lettering. finishComposition runs when that fetch ends and composes
 * from its result, or without one after a cancel. A non-null fetch_ marks a composition under way
 * and keeps a second from starting. The editor must have been set first, since OK does nothing
 * without it.
 */
#include "name_entry_window.h"

#include "app_texts.h"
#include "editor_window.h"
#include "lettering_request.h"
#include "name_composer.h"
#include "name_entry_rules.h"
#include "platform.h"
#include "seal_document.h"
#include "seal_sizes.h"
#include "shop_texts.h"
#include "widget_helpers.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace koruvan {

namespace {

QString tr8(const char *utf8) { return QString::fromUtf8(utf8); }

bool hasStrokes(const SealCanvas &canvas)
{
    // Both indices are capped at kPlaneSide as well as at the canvas size, and the scan ends at
    // the first set cell.
    for (int y = 0; y < std::min(canvas.height(), kPlaneSide); ++y)
        for (int x = 0; x < std::min(canvas.width(), kPlaneSide); ++x)
            if (canvas.planes.BMPARY1[x][y])
                return true;
    return false;
}

} // namespace

TForm4::TForm4(QWidget *parent) : WorkingWindow("Form4", app_texts::kNameEntryTitle, parent)
{
    resize(420, 260);
    Label1 = named(new QLabel(tr8(shop_texts::kSurnameOrGivenName), this), "Label1");
    Edit1 = named(new QLineEdit(this), "Edit1");
    Label2 = named(new QLabel(tr8(shop_texts::kGivenName), this), "Label2");
    Edit2 = named(new QLineEdit(this), "Edit2");
    Label3 = named(new QLabel(tr8(shop_texts::kTypeface), this), "Label3");
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    ComboBox1->addItems(typefaceItems());
    ComboBox1->setCurrentIndex(0);
    Label4 = named(new QLabel(tr8(shop_texts::kDirection), this), "Label4");
    ComboBox2 = named(new QComboBox(this), "ComboBox2");
    ComboBox2->addItems(nameEntryDirectionItems());
    ComboBox2->setCurrentIndex(0);
    SealSizeLabel = named(new QLabel(tr8(shop_texts::kSealSize), this), "SealSizeLabel");
    SealSizeList = named(new QComboBox(this), "SealSizeList");
    for (int i = 0; i < kSizeCount; ++i)
        SealSizeList->addItem(sizeListItem(i));
    SealSizeList->setCurrentIndex(kDefaultSizeIndex);
    Button1 = named(new QPushButton(tr8(shop_texts::kOk), this), "Button1");
    Button2 = named(new QPushButton(tr8(shop_texts::kCancel), this), "Button2");

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    int row = 0;
    for (auto [label, field] : {std::pair<QLabel *, QWidget *>{Label1, Edit1}, {Label2, Edit2}, {Label3, ComboBox1},
                                {Label4, ComboBox2}, {SealSizeLabel, SealSizeList}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    // After the five field rows row is 5, so the buttons take row 5 across both columns; its
    // stretch gives them the spare height and keeps the fields together at the top.
    grid->addLayout(buttons, row, 0, 1, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    // activated fires only for a choice by the user, not for setCurrentIndex, so code that sets
    // the size itself has to call showLines as well.
    connect(SealSizeList, &QComboBox::activated, this, &TForm4::SealSizeListChange);
    showLines(kDefaultSizeIndex);
}

void TForm4::showEvent(QShowEvent *event)
{
    WorkingWindow::showEvent(event);
    FormActivate();
    // Typing starts in the surname box, so Enter alone never composes.
    Edit1->setFocus();
}

void TForm4::FormActivate()
{
    // Sizes pass between the two windows by index, so both lists must hold them in the same order.
    // A size chosen here and then cancelled is replaced by the editor's at the next showing.
    if (editor_)
        SealSizeList->setCurrentIndex(editor_->ComboBox2->currentIndex());
    showLines(SealSizeList->currentIndex());
}

void TForm4::SealSizeListChange() { showLines(SealSizeList->currentIndex()); }

void TForm4::showLines(int sizeIndex)
{
    const NameEntryLines lines = nameEntryLines(sizeIndex);
    Label1->setText(lines.firstLabel);
    Label2->setText(lines.secondLabel);
    // Button1Click reads Edit2 even while it is hidden, so text left from a two-line size would
    // slip into a one-line name. Going back to a two-line size therefore starts with an empty
    // second box.
    if (!lines.secondLine)
        Edit2->clear();
    Edit2->setVisible(lines.secondLine);
    Label2->setVisible(lines.secondLine);
}

void TForm4::Button1Click()
{
    if (!editor_)
        return;
    // A name the lettering cannot draw is refused here; the window stays and nothing changes.
    const NameSealInputs inputs{Edit1->text(), Edit2->text(), ComboBox1->currentIndex(), ComboBox2->currentIndex(),
                                SealSizeList->currentIndex()};
    if (const QString problem = nameCannotBeLettered(inputs); !problem.isEmpty()) {
        platform().showMessage(problem);
        Edit1->setFocus();
        return;
    }
    if (fetch_)
        return; // a composition is already under way
    // composeName is handed only the fetch result, so the inputs go to the editor through its
    // controls. The list indices are copied unchanged and rely on equal item order on both sides.
    editor_->ComboBox2->setCurrentIndex(SealSizeList->currentIndex());
    editor_->Edit2->setText(Edit1->text());
    editor_->Edit3->setText(Edit2->text());
    editor_->ComboBox3->setCurrentIndex(ComboBox1->currentIndex());
    editor_->ComboBox13->setCurrentIndex(ComboBox2->currentIndex());
    editor_->show();
    hide();
    // Taken before composing, because afterwards the canvas would hold the new name's strokes. It
    // decides whether the closing message mentions undo.
    replacesWork_ = hasStrokes(editor_->canvas());

    // The editor waits behind a small window that says what for; the program stays
    // responsive, and "キャンセル" goes on with the built-in lettering at once.
    fetch_ = new HttpFetch(this);
    // A range of 0 to 0 shows a busy bar without a percentage. Closing is left to
    // finishComposition, hence no automatic close or reset below.
    waiting_ = new QProgressDialog(tr8(shop_texts::kFetchingLettering), tr8(shop_texts::kCancel), 0, 0, editor_);
    waiting_->setObjectName(QStringLiteral("LetteringBusy"));
    waiting_->setWindowTitle(tr8(app_texts::kNameEntryTitle));
    waiting_->setWindowModality(Qt::WindowModal);
    waiting_->setMinimumDuration(0);
    waiting_->setAutoClose(false);
    waiting_->setAutoReset(false);
    connect(waiting_, &QProgressDialog::canceled, fetch_, &HttpFetch::cancel);
    connect(fetch_, &HttpFetch::finished, this, &TForm4::finishComposition);
    // Clears what an earlier fetch may have left at this path, so it cannot pass for the new
    // lettering. The signals are connected before start, so even an immediate finish is handled.
    QFile::remove(letteringPicturePath());
    fetch_->start(letteringUrl(inputs));
    waiting_->show();
}

void TForm4::finishComposition(const FetchResult &fetched)
{
    if (waiting_) {
        // Hidden rather than closed, since closing a QProgressDialog emits canceled.
        waiting_->hide();
        waiting_->deleteLater();
    }
    // This slot runs inside the fetch's own finished signal, so the sender is deleted later, from
    // the event loop. fetch_ is cleared by hand because the QPointer would stay set until then and
    // block the next OK.
    if (fetch_)
        fetch_->deleteLater();
    fetch_ = nullptr;
    if (!editor_)
        return;
    // The composed name replaces the design as one undo step.
    CompositionOutcome outcome;
    // outcome is filled through the reference capture and read after the call, so changeWhole has
    // to run the function before it returns.
    editor_->document().changeWhole([&] {
        outcome = fetched.cancelled ? editor_->composeName(std::nullopt) : editor_->composeName(fetched);
    });
    QString done = tr8(shop_texts::kCompositionDone);
    if (replacesWork_)
        done += QLatin1Char('\n') + tr8(shop_texts::kCompositionUndoable);
    QString notice = outcome.notice();
    // After a cancel this text replaces whatever notice the composer gave. The message then has
    // the notice first, the completion line next and the undo line last, if work was replaced.
    if (fetched.cancelled)
        notice = tr8(shop_texts::kFetchCancelledBuiltIn);
    platform().showMessage(notice.isEmpty() ? done : notice + QLatin1Char('\n') + done);
}

void TForm4::Button2Click()
{
    if (editor_)
        editor_->show();
    hide();
}

} // namespace koruvan
