#pragma once
// The engraving parameter panel ("Panel5" of the editor window): diameter, depths, feeds,
// spindle, angle, back-and-forth and flip, and the "コード保存" button that writes the NC
// program and asks for the machine window.

#include "nc_program.h"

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
    NcPanel(SealCanvas &canvas, QWidget *parent = nullptr);

    // The file menu's "NCコード保存": the panel at the top-left corner of its parent, shown.
    void Button31Click();
    // "コード保存": hides the panel, builds the program, writes "tyokokudata.nc" (and
    // "inzaiset.nc" when there is none) and asks for the machine window. A failure shows a
    // message, writes nothing and asks for nothing.
    void Button30Click();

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
    // After a successful run: the machine window should be shown with its seal size set to
    // the typed diameter, and the editor hidden.
    void machineWindowRequested(const QString &inzaiSize);

private:
    SealCanvas &canvas_;
};

} // namespace koruvan
