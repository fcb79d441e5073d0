/*
 * Builds the set-up controls of the machine window and a separate table window for the machine's
 * settings, and turns clicks and jog keys into calls on one shared MachineSetup. A call that
 * cannot start returns its reason as text, which is shown at once; for one that starts, the result
 * comes back through the started, finished, statusChanged and settingsRead signals. A jog key
 * passes from the application-wide event filter to keyDown, which makes one step and starts a
 * timer, then to startHolding if the key stays down, and to keyUp, which ends the motion. heldKey_
 * links these calls and must go back to 0 before another key can jog. The numbers typed in the
 * boxes are checked and stored just before a probe or a trace uses them.
 */
#include "windows/engraving/machine_setup_panel.h"

#include "machine/machine_session.h"
#include "machine/machine_setup_texts.h"
#include "machine/machine_transport.h"
#include "canvas/numbers.h"
#include "platform/platform.h"
#include "windows/common/widget_helpers.h"
#include "canvas/utf8.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace koruvan {

namespace {

// A key held this long jogs on until released; a shorter press is one step.
constexpr int kHoldDelayMs = 300;

// Three decimals on each axis, so 1.5 shows as 1.500. An unknown position gives the placeholder
// text rather than zeros, which would read as a real place.
QString position(const std::optional<AxisValues> &v)
{
    if (!v)
        return utf8(machine_texts::kNoPosition);
    return utf8(machine_texts::kPositionText)
        .arg(QString::number(v->x, 'f', 3), QString::number(v->y, 'f', 3), QString::number(v->z, 'f', 3));
}

// The axis and direction a jog key moves: arrows X and Y, Page Up/Down Z.
std::optional<std::pair<int, int>> jogKey(int key)
{
    // The pair is the axis index (0 X, 1 Y, 2 Z) and the sign, the same numbering jogStep takes.
    // Page Down gives {2, -1}, which is Z downwards in value.
    switch (key) {
    case Qt::Key_Right:
        return std::pair{0, 1};
    case Qt::Key_Left:
        return std::pair{0, -1};
    case Qt::Key_Up:
        return std::pair{1, 1};
    case Qt::Key_Down:
        return std::pair{1, -1};
    case Qt::Key_PageUp:
        return std::pair{2, 1};
    case Qt::Key_PageDown:
        return std::pair{2, -1};
    default:
        return std::nullopt;
    }
}

// Whether the widget needs the arrow and page keys for itself. A combo box counts only when its
// text can be edited, so a plain drop-down does not block jogging; item views count because the
// keys move their current cell.
bool takesText(const QWidget *widget)
{
    if (!widget)
        return false;
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QAbstractItemView *>(widget);
}

} // namespace

MachineSettingsWindow::MachineSettingsWindow(MachineSetup &setup, QWidget *parent) : QWidget(parent), setup_(setup)
{
    // The widget has a parent but opens as a top-level window. Its children therefore report
    // another window() than the panel's, and the panel's key filter leaves their keys alone.
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("machineSettingsWindow"));
    setWindowTitle(utf8(machine_texts::kSettingsTitle));
    settingsTable = named(new QTableWidget(0, 4), "settingsTable");
    QStringList headers;
    for (const char *column : machine_texts::kSettingsColumns)
        headers << utf8(column);
    settingsTable->setHorizontalHeaderLabels(headers);
    settingsTable->horizontalHeader()->setStretchLastSection(true);
    settingsTable->verticalHeader()->hide();
    settingsMessage = named(new QLabel, "settingsMessage");
    settingsMessage->setWordWrap(true);
    reloadButton = named(new QPushButton(utf8(machine_texts::kSettingsReload)), "reloadButton");
    // The table, label and button were made without a parent; adding them to this layout makes
    // them children of the window, which then deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(settingsTable, 1);
    layout->addWidget(settingsMessage);
    layout->addWidget(reloadButton);
    resize(460, 600);

    connect(reloadButton, &QPushButton::clicked, this, [this] {
        if (const QString why = setup_.readSettings(); !why.isEmpty())
            settingsMessage->setText(why);
    });
    connect(&setup_, &MachineSetup::settingsRead, this, &MachineSettingsWindow::showTable);
    // itemChanged fires for changes made by code as well as by the user. filling_ tells the two
    // apart; without it, filling the table would send its values back to the machine.
    connect(settingsTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (filling_ || item->column() != 2)
            return;
        // The setting's number is taken from the data of the row's first cell, so it does not
        // depend on the row's position or on parsing the "$" text.
        const int id = settingsTable->item(item->row(), 0)->data(Qt::UserRole).toInt();
        if (const QString why = setup_.writeSetting(id, item->text()); !why.isEmpty()) {
            settingsMessage->setText(why);
            showTable(); // the value the machine has
        }
    });
    connect(&setup_, &MachineSetup::finished, this, [this](SetupOperation operation, bool ok, const QString &message) {
        if (operation == SetupOperation::WriteSetting) {
            settingsMessage->setText(message);
            if (!ok) {
                // The cell still holds what was refused: the machine is asked what it really has.
                showTable();
                // The flag is set only if the read really started. Otherwise it would stay set and
                // swallow the message of some later, unrelated read. The ReadSettings branch
                // clears it whether that read succeeds or fails.
                keepMessage_ = setup_.readSettings().isEmpty();
            }
        } else if (operation == SetupOperation::ReadSettings) {
            // A read-back after a refusal keeps the refusal's message unless it fails itself.
            if (!std::exchange(keepMessage_, false) || !ok)
                settingsMessage->setText(message);
        }
    });
}

// Rebuilds all rows from the list MachineSetup holds, so text typed into a cell but not taken over
// there is replaced. setItem hands each new item to the table and deletes the one it replaces.
void MachineSettingsWindow::showTable()
{
    // Stays set until the last setItem and setFlags below, since both can emit itemChanged.
    filling_ = true;
    const QList<SettingRow> &rows = setup_.settingsTable();
    settingsTable->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const SettingRow &setting = rows.at(row);
        auto *id = new QTableWidgetItem(QStringLiteral("$%1").arg(setting.id));
        id->setData(Qt::UserRole, setting.id);
        const QString cells[] = {setting.name, setting.value, setting.unit};
        settingsTable->setItem(row, 0, id);
        // Column 0 is the number, so cells[] is shifted by one: column 2, the value, is cells[1]
        // and the one column left editable.
        for (int column = 1; column <= 3; ++column) {
            auto *item = new QTableWidgetItem(cells[column - 1]);
            if (column != 2)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            settingsTable->setItem(row, column, item);
        }
        id->setFlags(id->flags() & ~Qt::ItemIsEditable);
    }
    filling_ = false;
    fitColumns();
}

// Widens the window but does not narrow it, so a width the user has enlarged is kept. The columns
// are sized first because the sum below reads their resulting widths.
void MachineSettingsWindow::fitColumns()
{
    settingsTable->resizeColumnsToContents();
    // Wide enough for the whole table, as far as the screen allows.
    int needed = settingsTable->frameWidth() * 2 + settingsTable->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < settingsTable->columnCount(); ++column)
        needed += settingsTable->horizontalHeader()->sectionSize(column);
    const QMargins margins = layout()->contentsMargins();
    needed += margins.left() + margins.right();
    if (const QScreen *screen = this->screen())
        needed = std::min(needed, screen->availableGeometry().width());
    if (width() < needed)
        resize(needed, height());
}

// setup_ must exist before buildControls runs, as the settings window made there keeps a reference
// to it and connects to its signals.
MachineSetupPanel::MachineSetupPanel(MachineSession &session, std::function<QStringList()> program, QWidget *parent)
    : QWidget(parent), setup_(session), program_(std::move(program)), holdTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("machineSetupPanel"));
    buildControls();
    holdTimer_->setSingleShot(true);
    holdTimer_->setInterval(kHoldDelayMs);
    connect(holdTimer_, &QTimer::timeout, this, &MachineSetupPanel::startHolding);
    connect(&setup_, &MachineSetup::statusChanged, this, &MachineSetupPanel::showStatus);
    connect(&setup_, &MachineSetup::finished, this, &MachineSetupPanel::finished);
    // Status requests run in the background of the user's work, so they do not switch the buttons
    // off.
    connect(&setup_, &MachineSetup::started, this, [this](SetupOperation operation) {
        if (operation != SetupOperation::Status)
            enableSetupButtons(false);
    });
    connect(&session.transport(), &MachineTransport::closed, this, &MachineSetupPanel::showDisconnected);
    connect(&session.transport(), &MachineTransport::deviceLost, this, &MachineSetupPanel::showDisconnected);
    // The filter sits on the application because key events go to whichever widget has the focus,
    // which need not be this panel or a child of it. eventFilter narrows them down again.
    qApp->installEventFilter(this);
}

// The members are destroyed after this body, so the filter is gone before setup_ and program_ are.
MachineSetupPanel::~MachineSetupPanel() { qApp->removeEventFilter(this); }

void MachineSetupPanel::setHoldDelayMs(int ms) { holdTimer_->setInterval(ms); }

void MachineSetupPanel::buildControls()
{
    const auto button = [this](const char *name, const char *caption) {
        auto *b = named(new QPushButton(utf8(caption), this), name);
        b->setFocusPolicy(Qt::NoFocus); // the keys stay the jog keys
        return b;
    };
    const auto edit = [this](const char *name, double value) {
        return named(new QLineEdit(formatReal(value), this), name);
    };
    setupStateLabel = named(new QLabel(utf8(machine_texts::kStateNotConnected)), "setupStateLabel");
    workPositionLabel = named(new QLabel(utf8(machine_texts::kNoPosition)), "workPositionLabel");
    machinePositionLabel = named(new QLabel(utf8(machine_texts::kNoPosition)), "machinePositionLabel");
    static const char *const jogNames[6][2] = {{"jogXPlus", "+X"},  {"jogXMinus", "-X"}, {"jogYPlus", "+Y"},
                                               {"jogYMinus", "-Y"}, {"jogZPlus", "+Z"},  {"jogZMinus", "-Z"}};
    // The index encodes axis and sign: i / 2 is the axis and an odd i means minus. For "-Y", i is
    // 3, which gives axis 1 and direction -1. jogNames must keep this order.
    for (int i = 0; i < 6; ++i) {
        jogButtons[i] = button(jogNames[i][0], jogNames[i][1]);
        connect(jogButtons[i], &QPushButton::clicked, this, [this, i] { jogStep(i / 2, i % 2 ? -1 : 1); });
    }
    jogStepBox = named(new QComboBox(this), "jogStepBox");
    for (const char *step : machine_texts::kJogSteps)
        jogStepBox->addItem(QString::fromLatin1(step));
    jogStepBox->setCurrentIndex(2);
    jogStepBox->setFocusPolicy(Qt::NoFocus);
    // The boxes start with the stored values; preferences() writes them back when a probe or trace
    // is requested.
    const SetupPreferences saved = loadSetupPreferences();
    jogFeedEdit = edit("jogFeedEdit", saved.jogFeed);
    zeroXYButton = button("zeroXYButton", machine_texts::kZeroXY);
    zeroZButton = button("zeroZButton", machine_texts::kZeroZ);
    probeButton = button("probeButton", machine_texts::kProbe);
    traceButton = button("traceButton", machine_texts::kTraceOutline);
    boundsButton = button("boundsButton", machine_texts::kTraceBounds);
    settingsButton = button("settingsButton", machine_texts::kSettings);
    plateEdit = edit("plateEdit", saved.plateMm);
    probeDistanceEdit = edit("probeDistanceEdit", saved.probeDistanceMm);
    probeFeedEdit = edit("probeFeedEdit", saved.probeFeed);
    safeHeightEdit = edit("safeHeightEdit", saved.safeHeightMm);
    setupMessage = named(new QLabel, "setupMessage");
    setupMessage->setWordWrap(true);
    settingsWindow = new MachineSettingsWindow(setup_, this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(utf8(machine_texts::kLabelState)), 0, 0);
    grid->addWidget(setupStateLabel, 0, 1, 1, 3);
    grid->addWidget(new QLabel(utf8(machine_texts::kLabelWork)), 1, 0);
    grid->addWidget(workPositionLabel, 1, 1, 1, 3);
    grid->addWidget(new QLabel(utf8(machine_texts::kLabelMachine)), 2, 0);
    grid->addWidget(machinePositionLabel, 2, 1, 1, 3);
    // One column for each axis, plus above minus: "-Y" (i = 3) lands in row 4, column 1.
    for (int i = 0; i < 6; ++i)
        grid->addWidget(jogButtons[i], 3 + i % 2, i / 2);
    grid->addWidget(new QLabel(utf8(machine_texts::kLabelStep)), 5, 0);
    grid->addWidget(jogStepBox, 5, 1);
    grid->addWidget(new QLabel(utf8(machine_texts::kLabelJogFeed)), 5, 2);
    grid->addWidget(jogFeedEdit, 5, 3);
    grid->addWidget(zeroXYButton, 6, 0);
    grid->addWidget(zeroZButton, 6, 1);
    grid->addWidget(probeButton, 6, 2);
    grid->addWidget(settingsButton, 6, 3);
    grid->addWidget(traceButton, 7, 0, 1, 2);
    grid->addWidget(boundsButton, 7, 2, 1, 2);
    grid->addWidget(new QLabel(utf8(machine_texts::kLabelPlate)), 8, 0);
    grid->addWidget(plateEdit, 8, 1);
    grid->addWidget(new QLabel(utf8(machine_texts::kLabelSafeHeight)), 8, 2);
    grid->addWidget(safeHeightEdit, 8, 3);
    grid->addWidget(new QLabel(utf8(machine_texts::kLabelProbeDistance)), 9, 0);
    grid->addWidget(probeDistanceEdit, 9, 1);
    grid->addWidget(new QLabel(utf8(machine_texts::kLabelProbeFeed)), 9, 2);
    grid->addWidget(probeFeedEdit, 9, 3);
    grid->addWidget(setupMessage, 10, 0, 1, 4);
    grid->setRowStretch(11, 1); // spare height goes below, not between the rows

    // An empty reason means the operation was accepted; the label is then left alone until
    // finished() reports the outcome.
    const auto start = [this](const QString &why) {
        if (!why.isEmpty())
            say(why);
    };
    connect(zeroXYButton, &QPushButton::clicked, this, [this, start] { start(setup_.zero(true, false)); });
    connect(zeroZButton, &QPushButton::clicked, this, [this, start] { start(setup_.zero(false, true)); });
    connect(probeButton, &QPushButton::clicked, this, [this, start] {
        if (const auto p = preferences())
            start(setup_.probe({p->plateMm, p->probeDistanceMm, p->probeFeed, p->safeHeightMm}));
    });
    connect(traceButton, &QPushButton::clicked, this, [this, start] {
        const auto p = preferences();
        if (!p)
            return;
        // The lambda holds its own copies of the shape and the numbers, so a later setOutline or
        // an edit in the boxes does not alter a trace already requested.
        const OutlineShape shape = outline_;
        start(setup_.trace([shape, p](const AxisValues &from) {
            return outlineTraceLines(shape, p->safeHeightMm, p->traceFeed, from);
        }));
    });
    connect(boundsButton, &QPushButton::clicked, this, [this, start] {
        const auto p = preferences();
        if (!p)
            return;
        // The program is fetched at each click, so the box fits the lines as they are now. A
        // missing callback counts as an empty program, and without bounds no trace is started.
        const auto bounds = programBounds(program_ ? program_() : QStringList());
        if (!bounds) {
            say(utf8(machine_texts::kNoProgramCuts));
            return;
        }
        start(setup_.trace([bounds, p](const AxisValues &from) {
            return boundsTraceLines(*bounds, p->safeHeightMm, p->traceFeed, from);
        }));
    });
    connect(settingsButton, &QPushButton::clicked, this, [this] {
        // The window is shown before the read starts, so the reason for a refused read appears
        // where the user is looking.
        settingsWindow->show();
        settingsWindow->raise();
        if (const QString why = setup_.readSettings(); !why.isEmpty())
            settingsWindow->settingsMessage->setText(why);
    });
}

// Zero passes, while negative or unreadable text is refused. Surrounding spaces are ignored for
// parsing, but the message quotes the text as typed.
std::optional<double> MachineSetupPanel::number(QLineEdit *box, const char *label)
{
    const auto value = parseReal(box->text().trimmed());
    if (!value || *value < 0) {
        say(utf8(machine_texts::kNotANumberSetup).arg(box->text(), utf8(label)));
        return std::nullopt;
    }
    return value;
}

std::optional<SetupPreferences> MachineSetupPanel::preferences()
{
    // Starting from the stored set keeps the fields that have no box here, such as traceFeed,
    // which the traces use.
    SetupPreferences p = loadSetupPreferences();
    const std::pair<QLineEdit *, std::pair<const char *, double *>> boxes[] = {
        {jogFeedEdit, {machine_texts::kLabelJogFeed, &p.jogFeed}},
        {plateEdit, {machine_texts::kLabelPlate, &p.plateMm}},
        {probeDistanceEdit, {machine_texts::kLabelProbeDistance, &p.probeDistanceMm}},
        {probeFeedEdit, {machine_texts::kLabelProbeFeed, &p.probeFeed}},
        {safeHeightEdit, {machine_texts::kLabelSafeHeight, &p.safeHeightMm}},
    };
    // The first bad box ends the call before anything is saved, so the stored set is not left half
    // updated. All five boxes are checked, so a bad jog feed also stops a probe or a trace.
    for (const auto &[box, field] : boxes) {
        const auto value = number(box, field.first);
        if (!value)
            return std::nullopt;
        *field.second = *value;
    }
    saveSetupPreferences(p);
    return p;
}

void MachineSetupPanel::say(const QString &message) { setupMessage->setText(message); }

void MachineSetupPanel::showStatus(const MachineStatus &status)
{
    // The state text comes from the report itself, but both positions are asked of setup_, which
    // may not know them yet.
    setupStateLabel->setText(machineStateText(status));
    workPositionLabel->setText(position(setup_.workPosition()));
    machinePositionLabel->setText(position(setup_.machinePosition()));
}

void MachineSetupPanel::showDisconnected()
{
    setupStateLabel->setText(utf8(machine_texts::kStateNotConnected));
    workPositionLabel->setText(utf8(machine_texts::kNoPosition));
    machinePositionLabel->setText(utf8(machine_texts::kNoPosition));
}

void MachineSetupPanel::enableSetupButtons(bool on)
{
    for (QPushButton *starter : jogButtons)
        starter->setEnabled(on);
    for (QPushButton *starter : {zeroXYButton, zeroZButton, probeButton, traceButton, boundsButton, settingsButton})
        starter->setEnabled(on);
}

// Runs at the end of every operation, failed ones included, so the buttons switched off at its
// start come back on.
void MachineSetupPanel::finished(SetupOperation operation, bool ok, const QString &message)
{
    enableSetupButtons(true);
    say(message);
    // A jog says little worth a message box; the rest are steps the user waits on.
    const bool quiet = operation == SetupOperation::Jog || operation == SetupOperation::HeldJog ||
                       operation == SetupOperation::Status || operation == SetupOperation::ReadSettings ||
                       operation == SetupOperation::WriteSetting;
    if (!ok && !quiet && !message.isEmpty())
        platform().showMessage(message);
}

void MachineSetupPanel::jogStep(int axis, int direction)
{
    const auto step = parseReal(jogStepBox->currentText());
    const auto feed = number(jogFeedEdit, machine_texts::kLabelJogFeed);
    if (!step || !feed)
        return;
    AxisValues delta;
    (axis == 0 ? delta.x : axis == 1 ? delta.y : delta.z) = direction * *step;
    if (const QString why = setup_.jog(delta, *feed); !why.isEmpty())
        say(why);
}

// The key must be one that jogKey knows, because its result is used unchecked below; eventFilter
// lets no other key through.
void MachineSetupPanel::keyDown(int key, bool autoRepeat)
{
    if (autoRepeat) {
        // The system's own key repeat: held, so jog on without waiting for the timer.
        if (key == heldKey_ && holdTimer_->isActive()) {
            // Stopping the timer keeps it from starting the held jog a second time. Once it is
            // inactive, further repeats fall through to the return and do nothing.
            holdTimer_->stop();
            startHolding();
        }
        return;
    }
    if (heldKey_ != 0)
        return; // one jog key at a time
    const auto jog = jogKey(key);
    // The key is recorded before the step and the timer, because startHolding and keyUp both work
    // from heldKey_. A press shorter than the delay ends with just this one step.
    heldKey_ = key;
    jogStep(jog->first, jog->second);
    holdTimer_->start();
}

// Reached from the timer or from the first key repeat, whichever comes earlier. The feed is read
// again, so a bad number here stops the held jog from starting.
void MachineSetupPanel::startHolding()
{
    const auto jog = jogKey(heldKey_);
    const auto feed = number(jogFeedEdit, machine_texts::kLabelJogFeed);
    if (!jog || !feed)
        return;
    if (const QString why = setup_.startHeldJog(jog->first, jog->second, *feed); !why.isEmpty())
        say(why);
}

// Some systems send a release with each automatic repeat; taking those as real would break off the
// jog while the key is still down. The release of a second key, ignored when pressed, is ignored
// here too.
void MachineSetupPanel::keyUp(int key, bool autoRepeat)
{
    if (autoRepeat || key != heldKey_)
        return;
    heldKey_ = 0;
    holdTimer_->stop();
    // Called after a short press as well, when no held jog was started.
    setup_.releaseHeldJog();
}

bool MachineSetupPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A window that loses the keyboard never sees the key come up: the held jog ends here.
    if ((event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide) && watched == window() &&
        heldKey_ != 0) {
        // Passing false for the repeat flag makes this count as a real release. The event itself
        // is not consumed, so the window still handles it.
        keyUp(heldKey_, false);
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    // Keys for other windows pass untouched, the settings window included, and so do all keys
    // while the panel is hidden.
    if (!target || !isVisible() || target->window() != window())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // With Ctrl or Alt held the keys stay free for shortcuts; Shift makes no difference.
    if (!jogKey(key->key()) || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // The key's first receiver only (a key a widget ignores travels on to its parents), and
    // never a text field, where the keys move the cursor.
    QWidget *focus = QApplication::focusWidget();
    // If the focus is in this window, only the focused widget counts as the receiver; with no
    // focus there, the window itself does. Without this test one press could be handled again at
    // each parent it travels to.
    const bool firstReceiver = focus && focus->window() == window() ? target == focus : target == window();
    if (!firstReceiver || takesText(target))
        return false;
    if (event->type() == QEvent::KeyPress)
        keyDown(key->key(), key->isAutoRepeat());
    else
        keyUp(key->key(), key->isAutoRepeat());
    // Consuming the event keeps the same key from also moving the focus or scrolling a view.
    return true;
}

} // namespace koruvan
