/*
 * Starts the shop server as a child process, learns its address from its output and ends it with
 * SIGTERM. The constructor gathers stdout in output_ until the announced address appears; if the
 * server ends or 30 seconds pass first, host_ stays empty and running() is false. stop() and
 * output() keep adding to the same buffer.
 */
#include "support/shop_server_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace koruvan::testing {

ShopServerProcess::ShopServerProcess(const QStringList &extraArguments, qint64 fileSizeLimit)
{
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setReadChannel(QProcess::StandardOutput);
    // A test that crashes must not leave its server behind.
    process_.setChildProcessModifier([fileSizeLimit] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (fileSizeLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    process_.start(
        QStringLiteral(KORUVAN_SHOP_SERVER),
        QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data"), data_.path()} +
            extraArguments);
    // The first line names the port; a loaded machine may take a while to start it.
    const QDeadlineTimer deadline(30000);
    static const QRegularExpression announced(QStringLiteral("listening on (127\\.0\\.0\\.1:\\d+)"));
    while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(200);
        output_ += process_.readAllStandardOutput();
        const QRegularExpressionMatch match = announced.match(QString::fromUtf8(output_));
        if (match.hasMatch()) {
            host_ = match.captured(1);
            break;
        }
    }
}

ShopServerProcess::~ShopServerProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        stop();
        // stop() has already waited 20 seconds. The kill ends the process before data_, declared
        // ahead of process_ and so destroyed after it, removes the folder.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

bool ShopServerProcess::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return false;
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    const bool ended = process_.waitForFinished(20000);
    output_ += process_.readAllStandardOutput();
    // The exit code counts only after a normal exit; a server that dies of the signal itself gives
    // false.
    return ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

QStringList ShopServerProcess::output()
{
    // Take in what the server wrote while nobody ran an event loop.
    while (process_.state() == QProcess::Running && process_.waitForReadyRead(200))
        output_ += process_.readAllStandardOutput();
    // Picks up the rest when the server has already ended; for a live one the loop stops after 200
    // ms of silence.
    output_ += process_.readAllStandardOutput();
    return QString::fromUtf8(output_).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace koruvan::testing
