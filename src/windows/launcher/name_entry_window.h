#pragma once
// The name entry window ("文字入れ"): the name in one or two lines, typeface, direction and
// seal size; "OK" hands them to the editor's composer.

#include "windows/launcher/working_window.h"
#include "shop/lettering_request.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace koruvan {

class SealDocument;

class TForm4 : public WorkingWindow
{
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    void setDocument(const SealDocument *document) { document_ = document; }

    // Handlers.
    void FormActivate(); // size list := the design's size, line labels for it
    // OK: a name the lettering cannot draw is refused here; otherwise the window closes and
    // asks for the composition.
    void Button1Click();
    void Button2Click();       // cancel
    void SealSizeListChange(); // line labels for the chosen size at once

    QLabel *Label1;
    QLineEdit *Edit1;
    QLabel *Label2;
    QLineEdit *Edit2;
    QLabel *Label3;
    QComboBox *ComboBox1; // typeface
    QLabel *Label4;
    QComboBox *ComboBox2; // direction
    QLabel *SealSizeLabel;
    QComboBox *SealSizeList; // the fifteen seal sizes
    QPushButton *Button1;
    QPushButton *Button2;

protected:
    void showEvent(QShowEvent *event) override;
    // Enter (Return or the keypad's) presses "OK" wherever the focus is, but on "キャンセル".
    void keyPressEvent(QKeyEvent *event) override;

signals:
    void compositionRequested(const koruvan::NameSealInputs &inputs);
    void editorRequested(); // "キャンセル"

private:
    void showLines(int sizeIndex);

    const SealDocument *document_ = nullptr;
    // The given name typed while the second line was shown: a one-line size hides and empties
    // the line, and a two-line size brings the name back.
    QString keptGivenName_;
    bool secondLineShown_ = false;
};

} // namespace koruvan
