/*
 * Decides which Platform the callers of platform() get, and gives the headless one its messages,
 * home directory and waiting.
 */
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace koruvan {

namespace {
// Both pointers are borrowed: nothing here deletes them, so each object must stay alive while it
// is set.
Platform *installed = nullptr;
Platform *byDefault = nullptr;
} // namespace

Platform &platform()
{
    static HeadlessPlatform headless;
    if (installed)
        return *installed;
    return byDefault ? *byDefault : headless;
}

void setPlatform(Platform *p) { installed = p; }

void setDefaultPlatform(Platform *p) { byDefault = p; }

void HeadlessPlatform::showMessage(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

QString HeadlessPlatform::homeDirectory() { return QDir::homePath() + QLatin1Char('/'); }

void HeadlessPlatform::wait(int ms)
{
    if (ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    // The nested loop goes on delivering events, so other slots can run before wait returns.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace koruvan
