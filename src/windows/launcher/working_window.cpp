/*
 * Sets up a window's object name, title and starting size, and on close accepts the event before
 * emitting launcherRequested.
 */
#include "windows/launcher/working_window.h"

#include <QCloseEvent>

namespace koruvan {

WorkingWindow::WorkingWindow(const char *objectName, const char *caption, QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(QString::fromUtf8(caption));
    resize(480, 360);
}

void WorkingWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit launcherRequested();
}

} // namespace koruvan
