#include "nc_panel.h"

#include "machine_texts.h"
#include "nc_texts.h"
#include "numbers.h"
#include "platform.h"
#include "seal_planes.h"
#include "seal_sizes.h"
#include "widget_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace koruvan {

namespace {

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

const QStringList kFeedItems = {"50", "100", "150", "200", "250", "300", "400", "500"};

// Items are picked, never typed: a box holds one of its items or, when a program sets its
// index to -1, none.
QComboBox *comboBox(QWidget *parent, const char *name, const QStringList &items, const char *initial)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setCurrentIndex(box->findText(QString::fromLatin1(initial)));
    return box;
}

QLabel *label(QWidget *parent, const char *name, const char *caption)
{
    auto *result = new QLabel(text(caption), parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

std::optional<QString> selectedItem(const QComboBox *box)
{
    const int index = box->currentIndex();
    if (index < 0)
        return std::nullopt;
    return box->itemText(index);
}

} // namespace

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
    CheckBox2 = new QCheckBox(text(nc_texts::kBackAndForthCaption), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3 = new QCheckBox(text(nc_texts::kFlipCaption), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    Button30 = new QPushButton(text(nc_texts::kSaveCodeCaption), this);
    Button30->setObjectName(QStringLiteral("Button30"));
    // Kept for the layout; no operation reads it. It names the file the button writes.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItem(QString::fromLatin1(nc_texts::kProgramName));

    auto *grid = new QGridLayout(this);
    grid->addWidget(label(this, "diameterLabel", nc_texts::kDiameterCaption), 0, 0);
    grid->addWidget(Edit4, 0, 1);
    grid->addWidget(label(this, "depthLabel", nc_texts::kDepthCaption), 1, 0);
    grid->addWidget(ComboBox6, 1, 1);
    grid->addWidget(label(this, "depthRangeLabel", nc_texts::kRangeCaption), 1, 2);
    grid->addWidget(ComboBox7, 1, 3);
    grid->addWidget(label(this, "speedLabel", nc_texts::kSpeedCaption), 2, 0);
    grid->addWidget(ComboBox8, 2, 1);
    grid->addWidget(label(this, "speedRangeLabel", nc_texts::kRangeCaption), 2, 2);
    grid->addWidget(ComboBox9, 2, 3);
    grid->addWidget(label(this, "returnSpeedOpenLabel", nc_texts::kOpenParen), 2, 4);
    grid->addWidget(ComboBox10, 2, 5);
    grid->addWidget(label(this, "returnSpeedCloseLabel", nc_texts::kCloseParen), 2, 6);
    grid->addWidget(label(this, "spindleLabel", nc_texts::kSpindleCaption), 3, 0);
    grid->addWidget(ComboBox11, 3, 1);
    grid->addWidget(label(this, "angleLabel", nc_texts::kAngleCaption), 4, 0);
    grid->addWidget(ComboBox12, 4, 1);
    grid->addWidget(CheckBox2, 5, 0, 1, 2);
    grid->addWidget(CheckBox3, 5, 2, 1, 3);
    grid->addWidget(Button30, 6, 0, 1, 2);
    grid->addWidget(ComboBox1, 6, 2, 1, 3);

    connect(Button30, &QPushButton::clicked, this, &NcPanel::Button30Click);
    adjustSize();
    hide();
}

QString NcPanel::designDiameter() const { return formatReal(mmForCanvasSide(canvas_.width())); }

void NcPanel::Button31Click()
{
    if (const QString size = designDiameter(); size != diameterShownFor_) {
        Edit4->setText(size);
        diameterShownFor_ = size;
    }
    move(0, 0);
    Button30->setText(text(nc_texts::kSaveCodeCaption));
    show();
    raise();
}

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
    return texts;
}

void NcPanel::Button30Click()
{
    // The machine window may be streaming the program this would replace.
    if (jobRunning_ && jobRunning_()) {
        platform().showMessage(QString::fromUtf8(texts::kJobRunningNoSave));
        return;
    }
    hide();
    // A diameter other than the design's own makes a seal of another size: ask, and take the
    // design's size unless the user confirms.
    bool typedIsNumber = false;
    const double typedMm = Edit4->text().trimmed().toDouble(&typedIsNumber);
    const QString designSize = designDiameter();
    if (typedIsNumber && std::abs(typedMm - designSize.toDouble()) > 1e-9 &&
        !platform().askYesNo(QString::fromUtf8(nc_texts::kDiameterDiffers).arg(designSize, formatReal(typedMm))))
        Edit4->setText(designSize);
    // The effective diameter of an unframed design is handed to the passes as a value, so
    // Edit4 keeps the typed text throughout.
    const QString typedDiameter = Edit4->text();
    // The program is worked out on a copy: its carving plane is scratch, not the design's.
    SealCanvas work = canvas_;
    const NcProgram program = generateNcProgram(work, engravingTexts());
    if (!program.ok()) {
        platform().showMessage(program.failure);
        return;
    }
    QStringList messages;
    const bool saved = saveNcProgramFiles(program.lines, messages);
    // One message names every file written (and what failed), not one box after another.
    if (!messages.isEmpty())
        platform().showMessage(messages.join(QLatin1Char('\n')));
    if (!saved)
        return;
    MachineJob job;
    job.lines = program.lines;
    job.sealSizeMm = typedDiameter.trimmed().toDouble(); // checked by the generation run
    emit machineWindowRequested(job);
}

} // namespace koruvan
