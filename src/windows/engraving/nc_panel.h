#pragma once
// The engraving parameter panel ("Panel5" of the editor window): diameter, depths, feeds,
// spindle, angle, back-and-forth and flip, the bit in the spindle and its depth per pass, the
// carve preview "削り上がり" of the program it would write, and the "コード保存" button that
// writes the NC program and asks for the machine window.

#include "machine/machine_job.h"
#include "nc/nc_program.h"

#include <functional>

#include <QFrame>
#include <QImage>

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

    // The file menu's "NCコード保存": the panel at the top-left corner of its parent, as large
    // as the parent (and following its size while shown), shown.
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

    // Works out the program the panel would write now and shows what it carves with the bit
    // (with no bit named: the bit used last, or a flat end mill of the diameter box's size).
    void refreshCarvePreview();
    // The bit the carve preview sweeps with.
    CarvingBit previewBit() const;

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
    QComboBox *bitKindBox;      // "刃物": "指定なし", "平刃", "V刃"
    QLineEdit *bitDiameterEdit; // flat end mill's diameter, mm
    QLineEdit *bitAngleEdit;    // V bit's included angle, degrees
    QLineEdit *bitTipEdit;      // V bit's tip width, mm
    QLineEdit *passDepthEdit;   // "1回の切込み", mm; empty for none
    QComboBox *usedBitsBox;     // the bits used before, most recent first
    QLabel *carvePreview;       // the picture of "削り上がり", scaled to the label
    QLabel *carveFigures;       // "線の欠け 0.0 %・残り 0.3 %・時間 8:12"

signals:
    // After a successful run: the machine window should be shown with the program just made
    // (its seal size the typed diameter), and the editor hidden.
    void machineWindowRequested(const koruvan::MachineJob &job);
    // "コード保存" hid the panel (before the program is made, whatever comes of it).
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString designDiameter() const;
    QString chosenBitText() const;
    void showBit(const CarvingBit &bit);
    void rememberBit(const CarvingBit &bit, const QString &passDepth);
    void fillUsedBits();
    void bitKindChanged();
    void showCarvePicture(); // carvePicture_ scaled to the preview, undistorted

    QStringList usedBits_; // bit texts, most recent first
    QImage carvePicture_;  // the carve preview at one pixel per design pixel

    const SealCanvas &canvas_;
    QString diameterShownFor_; // the design size the diameter box last took
    std::function<bool()> jobRunning_;
};

} // namespace koruvan
