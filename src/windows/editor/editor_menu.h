#pragma once
// The editor's menu (PanelAllMenu): a panel over the top of the drawing area, opened by the
// menu button "三", holding one sub-panel at a time. The main menu leads to the file, select,
// edit and engrave sub-panels; while a selection is lifted the button opens the selection edit
// menu instead. The window connects the command buttons to its handlers.

#include <QFrame>

class QPushButton;

namespace koruvan {

class EditorMenu : public QFrame
{
    Q_OBJECT
public:
    // Built hidden over `workArea`, whose width it follows.
    explicit EditorMenu(QWidget *workArea);

    // SpeedButton1Click: closes an open menu; otherwise opens the main menu, or the selection
    // edit menu while `selectionLifted`, with every sub-panel but that one hidden.
    void toggle(bool selectionLifted);
    // A main-menu button: the main menu gives way to `sub`.
    void showSubPanel(QFrame *sub);

    QFrame *PanelMainMenu;
    QPushButton *Button20; // "ファイル"
    QPushButton *Button21; // "選択"
    QPushButton *Button22; // "編集"
    QPushButton *Button33; // "彫刻"
    QFrame *PanelFileMenu;
    QPushButton *Button10; // "文字入れ"
    QPushButton *Button13; // "開く"
    QPushButton *Button14; // "保存"
    QPushButton *Button31; // "NCコード保存"
    QFrame *PanelSentakuMenu;
    QPushButton *Button8;  // "全てを選択"
    QPushButton *Button34; // "四角で選択"
    QPushButton *Button18; // "再選択"
    QFrame *PanelHensyuMenu;
    QPushButton *Button38; // the white/red switch
    QPushButton *Button23; // "直角"
    QPushButton *Button24; // "角丸"
    QFrame *PanelKakoMenu;
    QPushButton *Button19; // "削除"
    QPushButton *Button16; // "複製"
    QPushButton *Button25; // "複製ー鏡像"
    QPushButton *Button17; // "選択の反転"
    QFrame *PanelTyokokuMenu;
    QPushButton *Button2;  // "プレビュー"
    QPushButton *Button35; // "彫刻申込"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct MenuItem
    {
        QPushButton **button;
        const char *objectName;
        const char *caption;
    };
    QFrame *subPanel(const char *name, std::initializer_list<MenuItem> buttons);
    QList<QFrame *> subPanels() const;
    void layOut();
};

} // namespace koruvan
