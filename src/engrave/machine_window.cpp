/*
 * A titled, empty window that accepts every close event first and then emits returnToEditor().
 */
#include "machine_window.h"

#include <QCloseEvent>

namespace koruvan {

TForm6::TForm6(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("彫刻"));
}

void TForm6::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit returnToEditor();
}

} // namespace koruvan
