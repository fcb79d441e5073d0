#pragma once
// A working window that is switched to and from like the others; closing it shows the
// launcher again. The picture import, seal material and name entry windows start as this.

#include <QWidget>

namespace koruvan {

class WorkingWindow : public QWidget
{
    Q_OBJECT
public:
    WorkingWindow(const char *objectName, const char *caption, QWidget *parent = nullptr);

signals:
    void launcherRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace koruvan
