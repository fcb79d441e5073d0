#pragma once
// The launcher ("Koruvan", the main window): a thumbnail of the current impression and a
// column of buttons leading to the working windows. Its rows are eighths of its height.

#include <QWidget>

class QFrame;
class QPushButton;

namespace koruvan {

class TForm1;
class TForm2;
class TForm3;
class TForm4;

// The thumbnail: the preview bitmap stretched into a square of the control's width, centred
// vertically on white.
class ThumbnailView : public QWidget
{
    Q_OBJECT
public:
    explicit ThumbnailView(QWidget *parent = nullptr);
    void setEditor(const TForm1 *editor) { editor_ = editor; }
    QRect square() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const TForm1 *editor_ = nullptr;
};

class TForm5 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr); // lays itself out

    // The windows the buttons lead to; they are created after the launcher.
    void setWindows(TForm1 *editor, TForm2 *pictureImport, TForm3 *sealMaterial, TForm4 *nameEntry);

    void Button6Click();  // open a design
    void Button1Click();  // seal material
    void Button2Click();  // name entry
    void Button3Click();  // picture import
    void Button11Click(); // editor
    void Button8Click();  // save a design
    void Button7Click();  // order preview
    void Button9Click();  // shopping cart
    void Button10Click(); // autosave and quit
    void Button4Click();  // refresh the thumbnail
    void Button5Click();  // lay the window out
    void Image1Click();   // write the impression picture

    QFrame *Panel5;
    QFrame *Panel1;
    QFrame *Panel2;
    QPushButton *Button6;
    QFrame *Panel4;
    ThumbnailView *Image1;
    QFrame *Panel3;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QPushButton *Button11;
    QPushButton *Button8;
    QPushButton *Button7;
    QPushButton *Button9;
    QPushButton *Button10;
    QPushButton *Button4;
    QPushButton *Button5;

signals:
    // The autosave is written; the program is to end.
    void quitRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool autosaveBeforeQuit();

    TForm1 *editor_ = nullptr;
    TForm2 *pictureImport_ = nullptr;
    TForm3 *sealMaterial_ = nullptr;
    TForm4 *nameEntry_ = nullptr;
    bool autosaveFailed_ = false;
};

} // namespace koruvan
