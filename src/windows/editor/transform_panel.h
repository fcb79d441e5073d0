#pragma once
// The transform panel (Panel4), shown instead of the tool bar while a selection is lifted. Its
// radio group picks what the arrows change (move, enlarge, thicken, or a bend about one arm of
// the cross), the step box how far, and "OK" puts the selection down. Every button only changes
// the document's transform and asks the document to rebuild; the panel holds no state.

#include "editing/seal_document.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace koruvan {

class TransformPanel : public QFrame
{
    Q_OBJECT
public:
    TransformPanel(SealDocument &document, QWidget *parent);

    // Checks the document's transform button and shows its step.
    void showDocument();
    // The keys of the panel: the arrow keys press the arrow buttons, Enter presses "OK".
    // Returns whether the key was one of them.
    bool pressKey(int key);

    void Button3Click(); // "↑"
    void Button4Click(); // "↓"
    void Button5Click(); // "←"
    void Button6Click(); // "→"
    void Button7Click(); // "OK"
    // "↺90°", "↻90°" and "回転" (by the angle typed beside it, in degrees, clockwise).
    void rotateLeftClick();
    void rotateRightClick();
    void rotateClick();

    QRadioButton *RadioButton5;  // "移動"
    QRadioButton *RadioButton6;  // "拡大"
    QRadioButton *RadioButton12; // "線太"
    QRadioButton *RadioButton17; // "湾曲", the upper arm of the bend cross
    QRadioButton *RadioButton15; // bend, left arm
    QRadioButton *RadioButton11; // bend, centre
    QRadioButton *RadioButton16; // bend, right arm
    QRadioButton *RadioButton18; // bend, lower arm
    QPushButton *Button3;
    QPushButton *Button4;
    QPushButton *Button5;
    QPushButton *Button6;
    QLabel *LabelStep;    // "移動量"
    QComboBox *ComboBox5; // "1" ... "10"
    QPushButton *Button7;
    QPushButton *RotateLeftButton;
    QPushButton *RotateRightButton;
    QLineEdit *RotateAngle;
    QPushButton *RotateButton;

signals:
    // The design or the selection state changed: the window repaints.
    void documentChanged();

private:
    QRadioButton *buttonFor(TransformTool tool) const;
    void press(Arrow arrow);

    SealDocument &document_;
};

} // namespace koruvan
