/*
 * Runs a callable in a forked child under a hard RLIMIT_FSIZE and brings its outcome back through
 * a pipe. The child sends one byte for the result, then its recorded messages. The parent reads
 * until the pipe closes and only then reaps the child.
 */
#include "support/file_size_limit.h"

#include "support/recording_platform.h"

#include <QByteArray>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace koruvan::testing {

LimitedRun runWithFileSizeLimit(off_t limitBytes, const std::function<bool()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The fork copies the parent's recorder, so messages from before it are dropped here.
        recorder().messages.clear();
        const bool result = work();
        // With messages "a" and "b" and a true result the report is 1a, a NUL, then b; the split
        // in the parent undoes the join.
        const QByteArray report = QByteArray(result ? "1" : "0") + recorder().messages.join(QChar(0)).toUtf8();
        for (qsizetype done = 0; done < report.size();) {
            const ssize_t n = ::write(channel[1], report.constData() + done, report.size() - done);
            if (n <= 0)
                break;
            done += n;
        }
        // No destructors or exit handlers: they belong to the parent's test run.
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            break;
        report.append(buffer, n);
    }
    ::close(channel[0]);
    // Reaped after reading: a child blocked on a full pipe would never exit.
    int status = 0;
    ::waitpid(child, &status, 0);
    LimitedRun run;
    run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !report.isEmpty();
    if (run.exited) {
        run.result = report.startsWith('1');
        const QString messages = QString::fromUtf8(report.mid(1));
        if (!messages.isEmpty())
            run.messages = messages.split(QChar(0));
    }
    return run;
}

} // namespace koruvan::testing
