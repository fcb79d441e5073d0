/*
 * Carries out the program's platform calls through Qt, with the boxes and file dialogs opened over
 * the active window. useQtPlatform has to run before code that expects platform() to reach these
 * methods.
 */
#include "windows/common/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace koruvan {

void useQtPlatform()
{
    // Static because setDefaultPlatform is given its address, which must outlive this call.
    static QtPlatform qtPlatform;
    setDefaultPlatform(&qtPlatform);
}

void QtPlatform::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool QtPlatform::askYesNo(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // Enter therefore answers No, and any result other than Yes counts as false.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// A filter such as "Text|*.txt" becomes Qt's "Text (*.txt)". One closing bracket is added, so the
// filter must hold exactly one '|'. Cancelling returns an empty string.
QString QtPlatform::openFileName(const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), homeDirectory(),
                                        QString(filter).replace(QLatin1Char('|'), QLatin1String(" (")) + ")");
}

QString QtPlatform::saveFileName(const QString &filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), homeDirectory(),
                                        QString(filter).replace(QLatin1Char('|'), QLatin1String(" (")) + ")");
}

bool QtPlatform::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

void QtPlatform::setClipboardText(const QString &text) { QApplication::clipboard()->setText(text); }

QString QtPlatform::clipboardText() { return QApplication::clipboard()->text(); }

// Qt stacks override cursors, so each true needs its own false; nested BusyPointer objects keep
// that balance.
void QtPlatform::setBusy(bool busy)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace koruvan
