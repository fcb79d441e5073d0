#pragma once
// Ending the program safely from outside: SIGTERM (logout, shutdown, kill), SIGHUP (the
// terminal gone) and SIGINT (Ctrl+C) stop a running job on the machine, write the autosave and
// then end the program; the end of the desktop session does the first two. The signal
// handler only writes the signal's number into a socket pair; the event loop reads it and
// does the work, so nothing unsafe runs inside the handler.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace koruvan {

class SafeEnd : public QObject
{
    Q_OBJECT
public:
    // `keepWork` stops the machine and writes the autosave; `exit` ends the event loop with
    // its code. Installs the handlers; the destructor puts the default ones back.
    SafeEnd(std::function<void()> keepWork, std::function<void(int)> exit, QObject *parent = nullptr);
    ~SafeEnd() override;
    SafeEnd(const SafeEnd &) = delete;
    SafeEnd &operator=(const SafeEnd &) = delete;

    // False when the handlers could not be installed (no socket pair).
    bool installed() const { return notifier_ != nullptr; }

private:
    void readSignal();

    std::function<void()> keepWork_;
    std::function<void(int)> exit_;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace koruvan
