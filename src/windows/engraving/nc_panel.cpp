/*
 * Lets the user choose the engraving parameters, shows what the resulting NC program would carve,
 * and on request writes that program and hands it on as a machine job. The controls are collected
 * as text by engravingTexts(), and both the preview and the saving run pass that to
 * generateNcProgram() with a copy of the design, so the two work from the same input. Editing a
 * parameter redraws the preview while the panel is shown; opening the panel redraws it too. The
 * bit, its depth per pass and the bits used before are read from the settings at construction and
 * written back only after a successful save.
 */
#include "windows/engraving/nc_panel.h"

#include "nc/carve_preview.h"
#include "machine/machine_texts.h"
#include "nc/nc_texts.h"
#include "canvas/numbers.h"
#include "platform/platform.h"
#include "canvas/seal_planes.h"
#include "canvas/seal_sizes.h"
#include "platform/settings.h"
#include "windows/common/widget_helpers.h"
#include "canvas/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace koruvan {

namespace {

// Shared by the outline, main and return feed boxes. The defaults given to comboBox for them must
// be spelled exactly as an item here.
const QStringList kFeedItems = {"50", "100", "150", "200", "250", "300", "400", "500"};

// Items are picked, never typed: a box holds one of its items or, when a program sets its
// index to -1, none.
QComboBox *comboBox(QWidget *parent, const char *name, const QStringList &items, const char *initial)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    // findText gives -1 for a text that is not among the items. The box then starts with nothing
    // selected, which selectedItem reports as nullopt.
    box->setCurrentIndex(box->findText(QString::fromLatin1(initial)));
    return box;
}

QLabel *label(QWidget *parent, const char *name, const char *caption)
{
    auto *result = new QLabel(utf8(caption), parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, const char *initial)
{
    auto *edit = new QLineEdit(QString::fromLatin1(initial), parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Where the panel keeps the bit between runs.
const QString kBitKey = QStringLiteral("engraving/bit");
const QString kPassDepthKey = QStringLiteral("engraving/passDepth");
const QString kUsedBitsKey = QStringLiteral("engraving/usedBits");
// rememberBit drops the oldest entries beyond this many.
constexpr int kMostUsedBits = 8;
constexpr int kSmallestPreview = 160;

std::optional<QString> selectedItem(const QComboBox *box)
{
    const int index = box->currentIndex();
    if (index < 0)
        return std::nullopt;
    return box->itemText(index);
}

} // namespace

// The canvas is kept by reference, so it has to outlive the panel. The order below matters: the
// controls are made, laid out, filled from the settings, and connected last, so restoring the kept
// values sets off no handlers. The panel ends up hidden until Button31Click shows it.
NcPanel::NcPanel(const SealCanvas &canvas, QWidget *parent) : QFrame(parent), canvas_(canvas)
{
    setObjectName(QStringLiteral("Panel5"));
    setFrameShape(QFrame::StyledPanel);
    // Its own background: the work area it floats on is blue, which would swallow the captions.
    fillBackground(this, kPanelGrey);

    Edit4 = new QLineEdit(QStringLiteral("10"), this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    ComboBox6 = comboBox(this, "ComboBox6", {"0", "0.15", "0.2", "0.25", "0.3", "0.45", "0.6", "0.65", "0.7"}, "0.25");
    ComboBox7 = comboBox(this, "ComboBox7", {"0", "0.25", "0.45", "0.6", "0.65", "0.7"}, "0.65");
    ComboBox8 = comboBox(this, "ComboBox8", kFeedItems, "150");
    ComboBox9 = comboBox(this, "ComboBox9", kFeedItems, "250");
    ComboBox10 = comboBox(this, "ComboBox10", kFeedItems, "400");
    ComboBox11 = comboBox(this, "ComboBox11", {"100", "200", "300", "500", "700", "850", "1000"}, "850");
    ComboBox12 = comboBox(this, "ComboBox12", {"-90", "-45", "0", "45", "90"}, "0");
    CheckBox2 = new QCheckBox(utf8(nc_texts::kBackAndForthCaption), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3 = new QCheckBox(utf8(nc_texts::kFlipCaption), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    Button30 = new QPushButton(utf8(nc_texts::kSaveCodeCaption), this);
    Button30->setObjectName(QStringLiteral("Button30"));
    // Kept for the layout; no operation reads it. It names the file the button writes.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItem(QString::fromLatin1(nc_texts::kProgramName));

    bitKindBox = new QComboBox(this);
    bitKindBox->setObjectName(QStringLiteral("bitKindBox"));
    // The order fixes the indexes that chosenBitText, showBit, bitKindChanged and engravingTexts
    // rely on: 0 for no bit, 1 for flat, 2 for V. A new kind has to be added in all of them.
    bitKindBox->addItems({utf8(nc_texts::kNoBitItem), utf8(nc_texts::kFlatBitItem), utf8(nc_texts::kVBitItem)});
    bitDiameterEdit = lineEdit(this, "bitDiameterEdit", "0.2");
    bitAngleEdit = lineEdit(this, "bitAngleEdit", "30");
    bitTipEdit = lineEdit(this, "bitTipEdit", "0.1");
    passDepthEdit = lineEdit(this, "passDepthEdit", "");
    passDepthEdit->setPlaceholderText(utf8(nc_texts::kPassDepthNone));
    usedBitsBox = new QComboBox(this);
    usedBitsBox->setObjectName(QStringLiteral("usedBitsBox"));
    carvePreview = new QLabel(this);
    carvePreview->setObjectName(QStringLiteral("carvePreview"));
    // As large as the room beside the parameters, whatever the picture's size; the picture
    // is scaled to it.
    carvePreview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The Ignored policy disregards the label's size hint, so this minimum is what keeps the
    // picture from being squeezed away in a small window.
    carvePreview->setMinimumSize(kSmallestPreview, kSmallestPreview);
    carvePreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The picture is scaled by hand, so eventFilter has to hear of each resize of the label.
    carvePreview->installEventFilter(this);
    carveFigures = new QLabel(this);
    carveFigures->setObjectName(QStringLiteral("carveFigures"));
    carveFigures->setWordWrap(true); // a failure message can be long

    // The parameters on the left, the carve preview beside them taking the rest of the work
    // area; they scroll where the work area is smaller than the editor opens. "コード保存" stays
    // in view below them.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ncScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow with the viewport. Without it the content would keep its hinted size
    // and the preview column would have no spare room to take.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("ncContent"));
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll, 1);
    auto *grid = new QGridLayout;
    // Makes a caption and ties it to its box as buddy, so that a mnemonic in the caption moves the
    // focus there. It places only the label; the box is added to the grid separately.
    auto caption = [this, grid](const char *name, const char *text, QWidget *box, int row, int column,
                                Qt::Alignment align = {}) {
        QLabel *l = label(this, name, text);
        l->setBuddy(box);
        grid->addWidget(l, row, column, align);
    };
    caption("diameterLabel", nc_texts::kDiameterCaption, Edit4, 0, 0);
    grid->addWidget(Edit4, 0, 1);
    caption("depthLabel", nc_texts::kDepthCaption, ComboBox6, 1, 0);
    grid->addWidget(ComboBox6, 1, 1);
    caption("depthRangeLabel", nc_texts::kRangeCaption, ComboBox7, 1, 2, Qt::AlignCenter);
    grid->addWidget(ComboBox7, 1, 3);
    caption("speedLabel", nc_texts::kSpeedCaption, ComboBox8, 2, 0);
    grid->addWidget(ComboBox8, 2, 1);
    caption("speedRangeLabel", nc_texts::kRangeCaption, ComboBox9, 2, 2, Qt::AlignCenter);
    grid->addWidget(ComboBox9, 2, 3);
    caption("returnSpeedOpenLabel", nc_texts::kOpenParen, ComboBox10, 2, 4);
    grid->addWidget(ComboBox10, 2, 5);
    grid->addWidget(label(this, "returnSpeedCloseLabel", nc_texts::kCloseParen), 2, 6);
    caption("spindleLabel", nc_texts::kSpindleCaption, ComboBox11, 3, 0);
    grid->addWidget(ComboBox11, 3, 1);
    caption("angleLabel", nc_texts::kAngleCaption, ComboBox12, 4, 0);
    grid->addWidget(ComboBox12, 4, 1);
    grid->addWidget(CheckBox2, 5, 0, 1, 2);
    grid->addWidget(CheckBox3, 5, 2, 1, 3);
    caption("bitLabel", nc_texts::kBitCaption, bitKindBox, 6, 0);
    grid->addWidget(bitKindBox, 6, 1);
    caption("usedBitsLabel", nc_texts::kUsedBitsCaption, usedBitsBox, 6, 2);
    grid->addWidget(usedBitsBox, 6, 3, 1, 4);
    caption("bitDiameterLabel", nc_texts::kBitDiameterCaption, bitDiameterEdit, 7, 0);
    grid->addWidget(bitDiameterEdit, 7, 1);
    caption("bitAngleLabel", nc_texts::kBitAngleCaption, bitAngleEdit, 8, 0);
    grid->addWidget(bitAngleEdit, 8, 1);
    caption("bitTipLabel", nc_texts::kBitTipCaption, bitTipEdit, 8, 2);
    grid->addWidget(bitTipEdit, 8, 3);
    caption("passDepthLabel", nc_texts::kPassDepthCaption, passDepthEdit, 9, 0);
    grid->addWidget(passDepthEdit, 9, 1, 1, 3);
    // The empty row 10 takes the spare height, which keeps the rows above together at the top.
    grid->setRowStretch(10, 1);
    // The number boxes as wide as the lists above them (a line edit asks for room for 17
    // characters), which leaves the preview more room.
    for (QLineEdit *edit : {Edit4, bitDiameterEdit, bitAngleEdit, bitTipEdit}) {
        edit->setSizePolicy(QSizePolicy::Ignored, edit->sizePolicy().verticalPolicy());
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000.00")));
    }

    auto *previewColumn = new QVBoxLayout;
    previewColumn->addWidget(label(this, "carvePreviewLabel", nc_texts::kCarvePreviewCaption));
    previewColumn->addWidget(carvePreview, 1);
    previewColumn->addWidget(carveFigures);

    auto *columns = new QHBoxLayout(content);
    // Until now the grid belonged to no widget and its controls were children of the panel.
    // Joining the content's layout moves them under the scrolled widget.
    columns->addLayout(grid);
    columns->addLayout(previewColumn, 1);

    auto *saveRow = new QHBoxLayout;
    // Takes over the side margins of the columns above, so the save button lines up with the
    // parameters.
    QMargins margins = columns->contentsMargins();
    margins.setTop(0);
    saveRow->setContentsMargins(margins);
    // The one button that goes on: wider than its caption needs.
    Button30->setMinimumWidth(Button30->fontMetrics().horizontalAdvance(Button30->text()) * 2);
    saveRow->addWidget(Button30);
    saveRow->addWidget(ComboBox1);
    saveRow->addStretch(1);
    outer->addLayout(saveRow);

    // The bit and the bits used before, as the settings keep them.
    {
        const auto settings = programSettings();
        usedBits_ = settings->value(kUsedBitsKey).toStringList();
        // A kept text that gives no bit leaves the defaults set above in the boxes.
        if (const BitReading kept = readCarvingBit(settings->value(kBitKey).toString()); kept.bit)
            showBit(*kept.bit);
        passDepthEdit->setText(settings->value(kPassDepthKey).toString());
    }
    fillUsedBits();
    // The kind box is not connected yet, so the fields are enabled by hand to match the restored
    // kind.
    bitKindChanged();

    // This signal also comes when the program changes the index, so a call of showBit that
    // switches the kind enables the right fields through it.
    connect(bitKindBox, &QComboBox::currentIndexChanged, this, [this] {
        bitKindChanged();
        refreshCarvePreview();
    });
    // activated comes only from the user's own choice. Refilling the list in fillUsedBits
    // therefore applies no bit.
    connect(usedBitsBox, &QComboBox::activated, this, [this](int index) {
        // Row 0 is the blank entry, so row 1 reads usedBits_[0]. The upper bound keeps the lookup
        // inside the list.
        if (index <= 0 || index > usedBits_.size())
            return;
        if (const BitReading used = readCarvingBit(usedBits_[index - 1]); used.bit)
            showBit(*used.bit);
        // showBit fills the number boxes with setText, which does not send textEdited, so the
        // preview has to be asked for here.
        refreshCarvePreview();
    });
    // textEdited comes from typing only, so the diameter that Button31Click or Button30Click puts
    // in Edit4 does not start a refresh by itself.
    for (QLineEdit *edit : {Edit4, bitDiameterEdit, bitAngleEdit, bitTipEdit, passDepthEdit})
        connect(edit, &QLineEdit::textEdited, this, &NcPanel::refreshCarvePreview);
    for (QComboBox *box : {ComboBox6, ComboBox7, ComboBox8, ComboBox9, ComboBox10, ComboBox11, ComboBox12})
        connect(box, &QComboBox::currentIndexChanged, this, &NcPanel::refreshCarvePreview);
    for (QCheckBox *box : {CheckBox2, CheckBox3})
        connect(box, &QCheckBox::toggled, this, &NcPanel::refreshCarvePreview);

    connect(Button30, &QPushButton::clicked, this, &NcPanel::Button30Click);
    // The panel covers its parent, so it watches the parent's resizes as well.
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    hide();
}

// Only listens: each event goes on to the base class, so neither watched widget loses one. By the
// time a resize event arrives the widget already has its new size. A hidden panel does not follow
// its parent, as Button31Click sizes it afresh when opening.
bool NcPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == carvePreview)
            showCarvePicture();
        else if (watched == parentWidget() && !isHidden())
            resize(parentWidget()->size());
    }
    return QFrame::eventFilter(watched, event);
}

// Scales from the unscaled carvePicture_ each time, so repeated resizing does not blur the picture
// further. The ratio is kept: a 500 by 500 picture in a 300 by 200 label becomes 200 by 200. A
// null picture, as after a failed run, empties the label.
void NcPanel::showCarvePicture()
{
    if (carvePicture_.isNull()) {
        carvePreview->clear();
        return;
    }
    carvePreview->setPixmap(QPixmap::fromImage(
        carvePicture_.scaled(carvePreview->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The canvas width stands for the seal's side. The formatted text is what Button31Click compares
// and what Button30Click turns back into a number.
QString NcPanel::designDiameter() const { return formatReal(mmForCanvasSide(canvas_.width())); }

void NcPanel::Button31Click()
{
    // The comparison is with the design size last put in the box, not with the box itself. Opened
    // for a design of 18, the box shows 18; if the user types 20, reopening keeps the 20 while the
    // design stays at 18, and a design of 24 replaces it.
    if (const QString size = designDiameter(); size != diameterShownFor_) {
        Edit4->setText(size);
        diameterShownFor_ = size;
    }
    move(0, 0);
    // The whole work area: the preview takes what the parameters leave.
    if (parentWidget())
        resize(parentWidget()->size());
    Button30->setText(utf8(nc_texts::kSaveCodeCaption));
    show();
    raise();
    // Must come after show(), because a hidden panel skips the refresh.
    refreshCarvePreview();
}

// Writes the choice in the form that readCarvingBit takes, such as "flat:0.2" or "v:30:0.1", and
// gives an empty text for no bit. The numbers are not checked here, so half-typed ones go through
// to the reader.
QString NcPanel::chosenBitText() const
{
    switch (bitKindBox->currentIndex()) {
    case 1:
        return QStringLiteral("flat:") + bitDiameterEdit->text().trimmed();
    case 2:
        // The two-argument arg() replaces both places in one pass, so a percent sign typed in the
        // angle box is not taken for a placeholder.
        return QStringLiteral("v:%1:%2").arg(bitAngleEdit->text().trimmed(), bitTipEdit->text().trimmed());
    default:
        return {};
    }
}

// Sets the fields of the bit's own kind and leaves the other kind's numbers as they were.
void NcPanel::showBit(const CarvingBit &bit)
{
    if (bit.kind == CarvingBit::Kind::Flat) {
        bitKindBox->setCurrentIndex(1);
        bitDiameterEdit->setText(formatReal(bit.diameterMm));
    } else if (bit.kind == CarvingBit::Kind::V) {
        bitKindBox->setCurrentIndex(2);
        bitAngleEdit->setText(formatReal(bit.angleDegrees));
        bitTipEdit->setText(formatReal(bit.tipMm));
    } else {
        bitKindBox->setCurrentIndex(0);
    }
}

// Disabled boxes keep their text, so switching the kind back brings the earlier numbers into use
// again.
void NcPanel::bitKindChanged()
{
    const int kind = bitKindBox->currentIndex();
    bitDiameterEdit->setEnabled(kind == 1);
    bitAngleEdit->setEnabled(kind == 2);
    bitTipEdit->setEnabled(kind == 2);
    passDepthEdit->setEnabled(kind != 0);
}

void NcPanel::fillUsedBits()
{
    usedBitsBox->clear();
    // The blank first row is the current one after a refill, so the box does not seem to name a
    // chosen bit.
    usedBitsBox->addItem(QString());
    for (const QString &used : usedBits_)
        if (const BitReading bit = readCarvingBit(used); bit.bit)
            usedBitsBox->addItem(bit.bit->caption());
    usedBitsBox->setEnabled(!usedBits_.isEmpty());
}

// The bit and pass depth are stored even when no bit is named, so the next start restores that
// choice too. Only a known bit joins the list of used ones.
void NcPanel::rememberBit(const CarvingBit &bit, const QString &passDepth)
{
    const auto settings = programSettings();
    settings->setValue(kBitKey, bit.text());
    settings->setValue(kPassDepthKey, passDepth);
    if (bit.known()) {
        // Removing before prepending moves a repeated bit to the front without doubling it: using
        // C with the list A, B, C gives C, A, B.
        usedBits_.removeAll(bit.text());
        usedBits_.prepend(bit.text());
        while (usedBits_.size() > kMostUsedBits)
            usedBits_.removeLast();
        settings->setValue(kUsedBitsKey, usedBits_);
        fillUsedBits();
    }
}

// Takes the first bit that reads as known: the one chosen in the boxes, then the used ones from
// the most recent on, then a flat one of the diameter box's size. An entry that does not read as
// known while being typed thus falls back to another bit instead of stopping the preview.
CarvingBit NcPanel::previewBit() const
{
    if (const BitReading chosen = readCarvingBit(chosenBitText()); chosen.bit && chosen.bit->known())
        return *chosen.bit;
    for (const QString &used : usedBits_)
        if (const BitReading bit = readCarvingBit(used); bit.bit && bit.bit->known())
            return *bit.bit;
    // The diameter box counts here even while it is disabled because another kind is selected.
    if (const BitReading flat = readCarvingBit(QStringLiteral("flat:") + bitDiameterEdit->text().trimmed());
        flat.bit && flat.bit->known())
        return *flat.bit;
    // Reached when the diameter box does not give a known bit either, so the simulation still has
    // one to work with.
    CarvingBit fallback;
    fallback.kind = CarvingBit::Kind::Flat;
    fallback.diameterMm = 0.2;
    return fallback;
}

void NcPanel::refreshCarvePreview()
{
    // Worked out for the panel in view only; opening it works it out afresh.
    if (isHidden())
        return;
    SealCanvas work = canvas_;
    const NcProgram program = generateNcProgram(work, engravingTexts());
    if (!program.ok()) {
        // The old picture goes, so that it does not stand beside the message of a run that failed.
        carvePicture_ = QImage();
        showCarvePicture();
        carveFigures->setText(program.failure);
        return;
    }
    const CarvingBit bit = previewBit();
    // The transform is read only after program.ok() has held. The simulation is given the design
    // itself, not the copy that the generation run worked on.
    const CarveSimulation carved = simulateCarve(program.lines, bit, canvas_, *program.transform);
    carvePicture_ = carved.picture;
    showCarvePicture();
    carveFigures->setText(carved.figures());
    // Which bit the figures are for, also when none is named.
    carveFigures->setToolTip(bit.caption());
}

// Passes the texts on unparsed; judging them is left to the generation run, whose failure message
// the preview and the save both show.
EngravingTexts NcPanel::engravingTexts() const
{
    EngravingTexts texts;
    texts.diameter = Edit4->text();
    texts.outlineDepth = selectedItem(ComboBox6);
    texts.mainDepth = selectedItem(ComboBox7);
    texts.outlineFeed = selectedItem(ComboBox8);
    texts.mainFeed = selectedItem(ComboBox9);
    texts.returnFeed = selectedItem(ComboBox10);
    texts.spindle = selectedItem(ComboBox11);
    texts.angle = selectedItem(ComboBox12);
    texts.backAndForth = CheckBox2->isChecked();
    texts.flip = CheckBox3->isChecked();
    texts.bit = chosenBitText();
    // Without a bit the pass depth keeps its default, whatever the disabled box still shows.
    if (bitKindBox->currentIndex() != 0)
        texts.passDepth = passDepthEdit->text().trimmed();
    return texts;
}

void NcPanel::Button30Click()
{
    // The machine window may be streaming the program this would replace.
    if (jobRunning_ && jobRunning_()) {
        platform().showMessage(QString::fromUtf8(machine_texts::kJobRunningNoSave));
        return;
    }
    hide();
    emit closed();
    // A diameter other than the design's own makes a seal of another size: ask, and take the
    // design's size unless the user confirms.
    bool typedIsNumber = false;
    const double typedMm = Edit4->text().trimmed().toDouble(&typedIsNumber);
    const QString designSize = designDiameter();
    // Numbers are compared, not texts: for a design of 18, typing 18.0 asks nothing and typing 20
    // asks. The small tolerance absorbs rounding. Text that is not a number is not asked about and
    // goes to the generation run as typed.
    if (typedIsNumber && std::abs(typedMm - designSize.toDouble()) > 1e-9 &&
        !platform().askYesNo(QString::fromUtf8(nc_texts::kDiameterDiffers).arg(designSize, formatReal(typedMm))))
        Edit4->setText(designSize);
    // The effective diameter of an unframed design is handed to the passes as a value, so
    // Edit4 keeps the typed text throughout.
    const QString typedDiameter = Edit4->text();
    // The program is worked out on a copy: its carving plane is scratch, not the design's.
    SealCanvas work = canvas_;
    // Edit4 is read again here, so the run uses the size settled by the question above.
    const NcProgram program = generateNcProgram(work, engravingTexts());
    if (!program.ok()) {
        platform().showMessage(program.failure);
        return;
    }
    QStringList messages;
    const bool saved = saveNcProgramFiles(program.lines, platform().homeDirectory(), messages);
    // One message names every file written (and what failed), not one box after another.
    if (!messages.isEmpty())
        platform().showMessage(messages.join(QLatin1Char('\n')));
    // The messages have been shown by now. A failed save leaves the remembered bits as they were
    // and does not ask for the machine window.
    if (!saved)
        return;
    // The bit comes from the program just made, so what is remembered is what the files were
    // generated for.
    rememberBit(program.bit, engravingTexts().passDepth);
    MachineJob job;
    job.lines = program.lines;
    job.sealSizeMm = typedDiameter.trimmed().toDouble(); // checked by the generation run
    job.square = canvas_.KAKUMARU_HANBETSU();
    // Falls back to 0 degrees when the box's text does not parse as a number.
    job.angleDegrees = parseReal(ComboBox12->currentText()).value_or(0.0);
    job.flip = CheckBox3->isChecked();
    // An unnamed bit leaves job.bit at its default, so the receiver can tell that none was given.
    if (program.bit.known())
        job.bit = program.bit;
    emit machineWindowRequested(job);
}

} // namespace koruvan
