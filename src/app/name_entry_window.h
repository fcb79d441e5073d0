#pragma once
// The name entry window ("文字入れ"): the name in one or two lines, typeface, direction and
// seal size; "OK" hands them to the editor's composer.

#include "placeholder_window.h"
#include "web_access.h"

#include <QPointer>
#include <QProgressDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace koruvan {

class TForm1;

class TForm4 : public WorkingWindow
{
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    void setEditor(TForm1 *editor) { editor_ = editor; }

    // Handlers.
    void FormActivate();  // size list := the design's size, line labels for it
    // OK: the lettering is fetched while the program goes on, with a busy window whose
    // "キャンセル" composes the built-in lettering at once; then the name replaces the design.
    void Button1Click();
    void Button2Click();  // cancel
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

private:
    void showLines(int sizeIndex);
    void finishComposition(const FetchResult &fetched);

    TForm1 *editor_ = nullptr;
    QPointer<HttpFetch> fetch_;          // the lettering being fetched
    QPointer<QProgressDialog> waiting_;  // "LetteringBusy", shown while it is
    bool replacesWork_ = false;          // the design being replaced has strokes
};

} // namespace koruvan
