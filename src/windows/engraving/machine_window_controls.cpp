/*
 * Creates the window's controls, arranges them in three columns and connects the main buttons to
 * their handlers. buildControls() runs once, from the constructor: after track_ has been filled,
 * because the preview takes its size and first picture from it, and before the session's signals
 * are connected, because their handlers write to these controls. Within it, controls come first
 * with their start values, then the layouts, then the click connections. The steering group is
 * built by buildSteeringControls() and placed in the left column with the others.
 */
#include "windows/engraving/machine_window.h"

#include "machine/machine_lines.h"
#include "windows/engraving/machine_setup_panel.h"
#include "machine/machine_texts.h"
#include "canvas/numbers.h"
#include "platform/settings.h"
#include "platform/platform.h"
#include "windows/common/widget_helpers.h"
#include "canvas/utf8.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace koruvan {

namespace {

// The name is more than a label for lookups: calibrate() and prepareJob() put a box's object name
// into the message about a bad number.
QLineEdit *edit(const char *name, const QString &text)
{
    auto *box = named(new QLineEdit(text), name);
    return box;
}

// Captions are UTF-8 bytes, most of the window's texts being Japanese, so they are decoded
// explicitly.
QPushButton *button(const char *name, const char *caption)
{
    return named(new QPushButton(QString::fromUtf8(caption)), name);
}

} // namespace

// The greeting and calibration times are read from timings_ when a connect or calibration runs, so
// a change counts from the next one. The silence timeout is kept by the session and has to be
// passed on.
void TForm6::setTimings(const MachineTimings &timings)
{
    timings_ = timings;
    session_.setSilenceTimeoutMs(timings.silenceTimeoutMs);
}

// The widgets are made without a parent. Putting them into a layout that belongs to a group box or
// to this window gives them one, and that parent deletes them.
void TForm6::buildControls()
{
    ComboBox1 = named(new QComboBox, "ComboBox1");
    // Editable, so that a port missing from the list can be typed. It also lets setCurrentText()
    // below accept a stored name that is not among the choices; a fixed list would ignore it.
    ComboBox1->setEditable(true);
    ComboBox1->addItems(portChoices(systemSerialDevices()));
    // The first choice is the fallback; the stored port, if there is one, replaces it just below.
    ComboBox1->setCurrentText(QString::fromLatin1(machine_texts::kPortChoices[0]));
    // The port that opened last time, as it was typed or chosen.
    if (const QString last = programSettings()->value(QLatin1String(machine_texts::kLastPortKey)).toString();
        !last.isEmpty())
        ComboBox1->setCurrentText(last);
    Button3 = button("Button3", machine_texts::kConnect);
    Button9 = button("Button9", machine_texts::kDisconnect);
    Button5 = button("Button5", machine_texts::kReceive);
    Button7 = button("Button7", machine_texts::kCalibrate);
    // Starts with a valid integer, since connecting runs calibrate(), which would otherwise end
    // the connect sequence at once.
    soshin_wait = edit("soshin_wait", QStringLiteral("100"));
    // Empty until a calibration fills it; the hint says so.
    soshin_wait0 = edit("soshin_wait0", QString());
    soshin_wait0->setPlaceholderText(utf8(machine_texts::kWaitCountHint));
    // Acknowledged streaming is the default: a fixed wait shorter than the moves overruns
    // the machine's buffer and corrupts lines.
    ackModeCheckBox = named(new QCheckBox(utf8(machine_texts::kAcknowledged)), "ackModeCheckBox");
    ackModeCheckBox->setChecked(true);
    Memo1 = named(new QPlainTextEdit, "Memo1");
    Memo2 = named(new QPlainTextEdit, "Memo2");
    Memo2->setReadOnly(true);
    Button13 = button("Button13", machine_texts::kHome);
    Button4 = button("Button4", machine_texts::kMountBlank);
    // Button4Click() passes these three texts to setupSequence() in this order.
    Edit1 = edit("Edit1", QStringLiteral("20"));
    Edit2 = edit("Edit2", QStringLiteral("20"));
    Edit3 = edit("Edit3", QStringLiteral("1"));
    Button6 = button("Button6", machine_texts::kEngrave);
    Button1 = button("Button1", machine_texts::kEngrave);
    Button8 = button("Button8", machine_texts::kStop);
    Button12 = button("Button12", machine_texts::kDone);
    pauseButton = button("pauseButton", machine_texts::kPause);
    unlockButton = button("unlockButton", machine_texts::kUnlock);
    soshin_naiyo = named(new QListWidget, "soshin_naiyo");
    // The readouts show the job's state; only the angle is typed, between jobs.
    Soshin_gyobango = edit("Soshin_gyobango", QStringLiteral("0"));
    Edit36 = edit("Edit36", QStringLiteral("0"));
    Edit37 = edit("Edit37", QStringLiteral("0"));
    Edit38 = edit("Edit38", QStringLiteral("0"));
    Edit39 = edit("Edit39", QStringLiteral("0"));
    Edit40 = edit("Edit40", QStringLiteral("0"));
    // Angle and seal size start from state_, so the boxes and the state agree before the first
    // job.
    kakudo = edit("kakudo", state_.angleText);
    inzai_size = edit("inzai_size", state_.sealSizeText);
    for (QLineEdit *readout : {Soshin_gyobango, Edit36, Edit37, Edit38, Edit39, Edit40, inzai_size})
        readout->setReadOnly(true);
    // Wide enough for a value such as -1234.567 in the box's own font, with 12 pixels to spare, so
    // coordinates are not cut off while they change.
    for (QLineEdit *readout : {Edit36, Edit37, Edit38, Edit39, Edit40, kakudo, inzai_size})
        readout->setMinimumWidth(readout->fontMetrics().horizontalAdvance(QStringLiteral("-0000.000")) + 12);
    Edit33 = edit("Edit33", QString());
    Image1 = named(new QLabel, "Image1");
    Image1->setFixedSize(track_.size()); // the track image is made before the controls
    // The label holds a converted copy. Later drawing into track_ does not show until the pixmap
    // is set again, as clearJobState() does.
    Image1->setPixmap(QPixmap::fromImage(track_));
    progressBar = named(new QProgressBar, "progressBar");
    // The same empty bar as clearJobState() sets; a job gives it its real range.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressLabel = named(new QLabel, "progressLabel");
    jobEndLabel = named(new QLabel, "jobEndLabel");
    statusLine = named(new QLabel, "statusLine");
    // Jogging, zeroing, touch-off and traces, on the program the view holds.
    setupPanel = new MachineSetupPanel(session_, [this] { return programLines(Memo1->toPlainText()); });

    auto *connection = new QGroupBox;
    auto *connectionLayout = new QGridLayout(connection);
    connectionLayout->addWidget(new QLabel(utf8(machine_texts::kLabelPort)), 0, 0);
    // The last two numbers are the row and column span: the port box covers columns 1 and 2, above
    // Button9 and Button5.
    connectionLayout->addWidget(ComboBox1, 0, 1, 1, 2);
    connectionLayout->addWidget(Button3, 1, 0);
    connectionLayout->addWidget(Button9, 1, 1);
    connectionLayout->addWidget(Button5, 1, 2);
    connectionLayout->addWidget(new QLabel(utf8(machine_texts::kLabelWaitPercent)), 2, 0);
    connectionLayout->addWidget(soshin_wait, 2, 1);
    connectionLayout->addWidget(Button7, 2, 2);
    connectionLayout->addWidget(new QLabel(utf8(machine_texts::kLabelWaitCount)), 3, 0);
    connectionLayout->addWidget(soshin_wait0, 3, 1);
    connectionLayout->addWidget(ackModeCheckBox, 3, 2);

    auto *setup = new QGroupBox;
    auto *setupLayout = new QGridLayout(setup);
    setupLayout->addWidget(new QLabel(utf8(machine_texts::kLabelOffsets)), 0, 0);
    setupLayout->addWidget(Edit1, 0, 1);
    setupLayout->addWidget(Edit2, 0, 2);
    setupLayout->addWidget(Edit3, 0, 3);
    setupLayout->addWidget(Button13, 1, 0, 1, 2);
    setupLayout->addWidget(Button4, 1, 2);
    setupLayout->addWidget(unlockButton, 1, 3);

    auto *jobs = new QGroupBox;
    auto *jobsLayout = new QGridLayout(jobs);
    jobsLayout->addWidget(Button6, 0, 0);
    jobsLayout->addWidget(Button8, 0, 1);
    jobsLayout->addWidget(pauseButton, 0, 2);
    jobsLayout->addWidget(progressBar, 1, 0, 1, 3);
    jobsLayout->addWidget(progressLabel, 2, 0, 1, 3);
    jobsLayout->addWidget(jobEndLabel, 3, 0, 1, 2);
    jobsLayout->addWidget(Button12, 3, 2);

    // Texts that change during a job never widen their column.
    for (QLabel *line : {progressLabel, jobEndLabel, statusLine}) {
        // With Ignored the layout disregards the text's own width. A message longer than the
        // column is cut at its edge, where it would otherwise push the neighbouring columns aside
        // in the middle of a job.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->setMinimumWidth(0);
    }
    QWidget *steering = buildSteeringControls();
    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    // The casts give the braced list one element type; with the mixed pointer types a range-for
    // could not deduce it.
    for (QWidget *group :
         {static_cast<QWidget *>(connection), static_cast<QWidget *>(setup), static_cast<QWidget *>(jobs), steering}) {
        // layout() must not be null here, so every group needs its layout installed before this
        // loop, including the widget buildSteeringControls() returns.
        group->layout()->setContentsMargins(6, 4, 6, 4);
        group->layout()->setSpacing(4);
        left->addWidget(group);
    }
    left->addWidget(new QLabel(utf8(machine_texts::kLabelProgram)));
    // The stretch of 1 gives the program view the column's spare height, while the groups above
    // keep their own.
    left->addWidget(Memo1, 1);

    auto *middle = new QVBoxLayout;
    middle->addWidget(new QLabel(utf8(machine_texts::kLabelSendList)));
    middle->addWidget(soshin_naiyo, 1);
    auto *lineRow = new QHBoxLayout;
    lineRow->addWidget(new QLabel(utf8(machine_texts::kLabelLineCount)));
    lineRow->addWidget(Soshin_gyobango);
    // This engrave button sits beside the send list because it streams that list as it is;
    // Button6, in the job group, first refills the list from the program view.
    lineRow->addWidget(Button1);
    middle->addLayout(lineRow);
    middle->addWidget(new QLabel(utf8(machine_texts::kLabelLog)));
    middle->addWidget(Memo2, 1);

    auto *readouts = new QFormLayout;
    readouts->setVerticalSpacing(4);
    readouts->addRow(QStringLiteral("X"), Edit36);
    readouts->addRow(QStringLiteral("Y"), Edit37);
    readouts->addRow(QStringLiteral("Z"), Edit38);
    readouts->addRow(QStringLiteral("F"), Edit39);
    readouts->addRow(utf8(machine_texts::kLabelFeedSum), Edit40);
    readouts->addRow(utf8(machine_texts::kLabelAngle), kakudo);
    readouts->addRow(utf8(machine_texts::kLabelSealSize), inzai_size);
    readouts->addRow(QString(), Edit33);
    // The track beside its readouts; below them the set-up panel, which scrolls when the
    // screen is too low for all of it.
    auto *trackRow = new QHBoxLayout;
    trackRow->addWidget(Image1, 0, Qt::AlignTop);
    trackRow->addLayout(readouts, 1);
    auto *setupScroll = named(new QScrollArea, "setupScroll");
    setupScroll->setWidget(setupPanel);
    // Lets the panel follow the width of the scroll area; otherwise it would stay at its own
    // preferred size.
    setupScroll->setWidgetResizable(true);
    setupScroll->setFrameShape(QFrame::NoFrame);
    setupScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the horizontal bar switched off, anything wider than the area could not be reached. The
    // minimum therefore adds the vertical bar's width to the panel's, so that the bar does not
    // cover the right edge when it appears.
    setupScroll->setMinimumWidth(setupPanel->minimumSizeHint().width() +
                                 setupScroll->verticalScrollBar()->sizeHint().width());
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    right->addLayout(trackRow);
    right->addWidget(statusLine);
    right->addWidget(setupScroll, 1);

    // Installed on the window itself; adding the three columns to it makes their widgets children
    // of the window.
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 0);
    // The middle column alone has a stretch factor, so extra width goes to the send list and the
    // log while the outer columns keep their preferred widths.
    layout->addLayout(middle, 1);
    layout->addLayout(right, 0);

    // The clicked signal carries a checked flag, which Qt drops for handlers that take no
    // argument.
    connect(Button3, &QPushButton::clicked, this, &TForm6::Button3Click);
    connect(Button9, &QPushButton::clicked, this, &TForm6::Button9Click);
    connect(Button5, &QPushButton::clicked, this, &TForm6::Button5Click);
    connect(Button7, &QPushButton::clicked, this, &TForm6::Button7Click);
    connect(Button1, &QPushButton::clicked, this, &TForm6::Button1Click);
    connect(Button6, &QPushButton::clicked, this, &TForm6::Button6Click);
    connect(Button4, &QPushButton::clicked, this, &TForm6::Button4Click);
    connect(Button13, &QPushButton::clicked, this, &TForm6::Button13Click);
    connect(Button8, &QPushButton::clicked, this, &TForm6::Button8Click);
    connect(Button12, &QPushButton::clicked, this, &TForm6::Button12Click);
    connect(pauseButton, &QPushButton::clicked, this, &TForm6::pauseClick);
    connect(unlockButton, &QPushButton::clicked, this, &TForm6::unlockClick);
}

} // namespace koruvan
