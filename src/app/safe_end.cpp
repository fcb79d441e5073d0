/*
 * Brings termination signals into the Qt event loop, where keepWork_ and then exit_ run as
 * ordinary code. The socket pair and the handlers belong to the process, not to the object, so
 * only one SafeEnd should exist at a time. The pair is opened before the handlers are set and
 * stays open after destruction.
 */
#include "app/safe_end.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace koruvan {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
int signalPipe[2] = {-1, -1}; // [0] written by the handler, [1] read by the event loop

void onSignal(int signal)
{
    // The handler may interrupt code that is about to read errno, so write must not change it.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Nothing else is safe here; a full pipe only drops a repeated signal.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &number, 1);
    errno = saved;
}

bool openSignalPipe()
{
    if (signalPipe[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    // Non-blocking on both ends: the handler cannot hang in write, and the read loop in readSignal
    // stops once the pair is empty.
    for (int fd : signalPipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return true;
}

void setHandlers(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

SafeEnd::SafeEnd(std::function<void()> keepWork, std::function<void(int)> exit, QObject *parent)
    : QObject(parent), keepWork_(std::move(keepWork)), exit_(std::move(exit))
{
    if (!openSignalPipe())
        return;
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SafeEnd::readSignal);
    setHandlers(onSignal);
    // The desktop session ends: the work is kept; the session then ends the program.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { keepWork_(); });
}

SafeEnd::~SafeEnd()
{
    if (notifier_)
        setHandlers(SIG_DFL);
}

void SafeEnd::readSignal()
{
    unsigned char number = 0;
    bool any = false;
    // Drains everything waiting, so SIGHUP followed closely by SIGTERM leads to one save and one
    // exit.
    while (::read(signalPipe[1], &number, 1) == 1)
        any = true;
    if (!any)
        return;
    keepWork_();
    exit_(0);
}

} // namespace koruvan
