#pragma once
// The machine window's panel for setting up on the blank: where the machine really is (work
// and machine position, its state, from the status reports the window asks for and those of
// the set-up's own steps), jog buttons with steps and a feed, the arrow keys and
// Page Up/Down while the window has the focus outside its text fields, zero here, the
// touch-off, the outline and bounding-box traces and the settings table. The work is the
// MachineSetup's; the panel only starts it and shows how it went.

#include "machine/machine_setup.h"
#include "machine/machine_setup_lines.h"
#include "machine/machine_setup_settings.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace koruvan {

class MachineSession;

// "設定": the machine's "$$" as a table; a changed value is written and read back.
class MachineSettingsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MachineSettingsWindow(MachineSetup &setup, QWidget *parent = nullptr);
    void showTable();

    QTableWidget *settingsTable = nullptr;
    QLabel *settingsMessage = nullptr;
    QPushButton *reloadButton = nullptr;

private:
    void fitColumns();

    MachineSetup &setup_;
    bool filling_ = false;
    bool keepMessage_ = false;
};

class MachineSetupPanel : public QWidget
{
    Q_OBJECT
public:
    // `program` gives the lines "範囲確認" traces around (the program view's).
    MachineSetupPanel(MachineSession &session, std::function<QStringList()> program, QWidget *parent = nullptr);
    ~MachineSetupPanel() override;

    MachineSetup &setup() { return setup_; }
    // The seal face the program was made for, traced by "外周確認".
    void setOutline(const OutlineShape &shape) { outline_ = shape; }
    // How long a key is held before it jogs on (instead of one step).
    void setHoldDelayMs(int ms);

    QLabel *setupStateLabel = nullptr;
    QLabel *workPositionLabel = nullptr;
    QLabel *machinePositionLabel = nullptr;
    QPushButton *jogButtons[6] = {}; // +X -X +Y -Y +Z -Z
    QComboBox *jogStepBox = nullptr;
    QLineEdit *jogFeedEdit = nullptr;
    QPushButton *zeroXYButton = nullptr;
    QPushButton *zeroZButton = nullptr;
    QPushButton *probeButton = nullptr;
    QPushButton *traceButton = nullptr;
    QPushButton *boundsButton = nullptr;
    QPushButton *settingsButton = nullptr;
    QLineEdit *plateEdit = nullptr;
    QLineEdit *probeDistanceEdit = nullptr;
    QLineEdit *probeFeedEdit = nullptr;
    QLineEdit *safeHeightEdit = nullptr;
    QLabel *setupMessage = nullptr;
    MachineSettingsWindow *settingsWindow = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void showStatus(const MachineStatus &status);
    // The port closed: nothing shown is the machine's any more.
    void showDisconnected();
    // While one set-up operation runs, the buttons that start another are off.
    void enableSetupButtons(bool on);
    void finished(SetupOperation operation, bool ok, const QString &message);
    // The number in `box`, or nullopt after saying it is none.
    std::optional<double> number(QLineEdit *box, const char *label);
    std::optional<SetupPreferences> preferences();
    void say(const QString &message);
    void jogStep(int axis, int direction);
    void keyDown(int key, bool autoRepeat);
    void keyUp(int key, bool autoRepeat);
    // The key is still down after the hold delay: jog on until it comes up.
    void startHolding();

    MachineSetup setup_;
    std::function<QStringList()> program_;
    OutlineShape outline_;
    QTimer *holdTimer_;
    int heldKey_ = 0;
};

} // namespace koruvan
