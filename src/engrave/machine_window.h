#pragma once
// The machine window ("彫刻"). Placeholder until the serial link and streaming are built.

#include <QWidget>

namespace koruvan {

class TForm6 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);

signals:
    // "完了" or the close box: the editor takes over again.
    void returnToEditor();

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace koruvan
