#pragma once
// The launcher ("Koruvan", the main window): a thumbnail of the current impression and a
// column of buttons leading to the working windows. Its rows are eighths of its height.

#include <QWidget>

#include <functional>

class QFrame;
class QPushButton;

namespace koruvan {

class SealDocument;

// The thumbnail: the preview bitmap stretched into a square of the control's width, centred
// vertically on white.
class ThumbnailView : public QWidget
{
    Q_OBJECT
public:
    explicit ThumbnailView(QWidget *parent = nullptr);
    void setDocument(const SealDocument *document) { document_ = document; }
    QRect square() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const SealDocument *document_ = nullptr;
};

class TForm5 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr); // lays itself out

    // The design it shows, and what writes the autosave before the program ends (true when
    // written); both are set by the wiring after the launcher is created.
    void setDocument(const SealDocument *document);
    void setAutosave(std::function<bool()> autosave) { autosave_ = std::move(autosave); }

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
    // What the buttons ask for; the wiring shows the windows and the session acts.
    void sealMaterialRequested();
    void nameEntryRequested();
    void pictureImportRequested();
    void editorRequested();
    void orderPreviewRequested();
    void openRequested();
    void saveRequested();
    void impressionRequested();
    void thumbnailRefreshRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool autosaveBeforeQuit();

    std::function<bool()> autosave_;
    bool autosaveFailed_ = false;
};

} // namespace koruvan
