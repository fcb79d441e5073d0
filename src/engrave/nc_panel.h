#pragma once
// The engraving parameter panel ("Panel5" of the editor window): diameter, depths, feeds,
// spindle, angle, back-and-forth and flip, and the "コード保存" button that writes the NC
// program and asks for the machine window.

#include "machine_job.h"
#include "nc_program.h"

#include <functional>

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace koruvan {

class SealCanvas;

class NcPanel : public QFrame
{
    Q_OBJECT
public:
    NcPanel(const SealCanvas &canvas, QWidget *parent = nullptr);

    // The file menu's "NCコード保存": the panel at the top-left corner of its parent, shown.
    // The diameter box takes the design's seal size the first time the panel opens for a
    // design of that size; otherwise it keeps what the user typed.
    void Button31Click();
    // "コード保存": hides the panel, builds the program, writes "tyokokudata.nc" (and
    // "inzaiset.nc" when there is none) and asks for the machine window. A failure shows a
    // message, writes nothing and asks for nothing. A typed diameter other than the design's
    // size is asked about first; "no" makes the program at the design's size.
    void Button30Click();

    // Asked before a program is saved: whether a job is running on the machine (the program
    // must not be replaced under it).
    void setJobRunningCheck(std::function<bool()> running) { jobRunning_ = std::move(running); }

    // The controls' values as the generation run reads them (no selected item = nullopt).
    EngravingTexts engravingTexts() const;

    QLineEdit *Edit4;
    QComboBox *ComboBox6;
    QComboBox *ComboBox7;
    QComboBox *ComboBox8;
    QComboBox *ComboBox9;
    QComboBox *ComboBox10;
    QComboBox *ComboBox11;
    QComboBox *ComboBox12;
    QCheckBox *CheckBox2;
    QCheckBox *CheckBox3;
    QPushButton *Button30;
    QComboBox *ComboBox1;

signals:
    // After a successful run: the machine window should be shown with the program just made
    // (its seal size the typed diameter), and the editor hidden.
    void machineWindowRequested(const koruvan::MachineJob &job);

private:
    QString designDiameter() const;

    const SealCanvas &canvas_;
    QString diameterShownFor_; // the design size the diameter box last took
    std::function<bool()> jobRunning_;
};

} // namespace koruvan
