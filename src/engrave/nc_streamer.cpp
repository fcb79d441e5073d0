#include "nc_streamer.h"

#include "machine_lines.h"
#include "machine_texts.h"
#include "motion_model.h"
#include "serial_link.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace koruvan {

namespace {

// What QEventLoop::exec() returns once the application is quitting: no loop runs any more,
// so a job would race through its lines unpaced. It is stopped instead.
constexpr int kQuitting = -1;

QString lineNumberText(int index) { return index >= 0 ? QString::number(index + 1) : QStringLiteral("-"); }

constexpr int kHomingDisabled = 5;
constexpr int kLocked = 9;
// The start of the line a machine sends when it restarts, and how long to wait for it.
constexpr char kBanner[] = "Grbl ";
constexpr int kBannerWaitMs = 1000;
constexpr int kBannerPollMs = 20;

bool isHomingLine(const QString &line)
{
    return line.trimmed().compare(QLatin1String(texts::kHomingCommand), Qt::CaseInsensitive) == 0;
}

} // namespace

NcStreamer::NcStreamer(SerialLink &link, QObject *parent) : QObject(parent), m_link(link)
{
    m_lastHeard.start();
}

void NcStreamer::setSendList(const QStringList &lines)
{
    m_sendList = lines;
    emit sendListChanged();
}

NcStreamer::Outcome NcStreamer::run()
{
    if (isBusy())
        return Outcome::AlreadyRunning;
    const int generation = ++m_generation;
    const int stopCount = m_stopCount;
    ++m_depth;
    ++s_runningJobs;
    emit busyChanged(true);
    const Outcome outcome = m_mode == Mode::Acknowledged ? runAcknowledged(generation, stopCount)
                                                         : runFixed(generation, stopCount);
    --m_depth;
    --s_runningJobs;
    emit busyChanged(isBusy());
    return outcome;
}

NcStreamer::Outcome NcStreamer::endOf(int generation, int stopCount) const
{
    if (m_stopCount != stopCount)
        return m_stopReason;
    return generation == m_generation ? Outcome::Finished : Outcome::Stopped;
}

NcStreamer::Outcome NcStreamer::runFixed(int generation, int stopCount)
{
    const bool failedBefore = m_link.hasFailed();
    m_fixedAnswers = 0;
    m_fixedPartial.clear();
    if (!m_link.isOpen())
        emit logged(QString::fromUtf8(texts::kNothingSentLog));
    int index = 0;
    while (index < m_sendList.size()) {
        const QString line = m_sendList.at(index);
        emit lineStarted(index);
        if (m_check && !m_check(index, line))
            return Outcome::Refused;
        if (m_link.isOpen()) {
            while (m_paused && m_stopCount == stopCount && m_link.isOpen()) {
                if (!waitOnEventLoop(200, true))
                    stop();
            }
            if (m_stopCount != stopCount)
                return m_stopReason; // stopped while paused: this line is not sent
        }
        if (m_link.isOpen()) {
            // The line and its carriage return go as two writes.
            if (m_link.send(line.toUtf8()) && m_link.send(QByteArray(1, texts::kLineEnd))) {
                m_lastSentIndex = index;
                m_lastSentLine = line;
                if (!waitOnEventLoop(m_lineWaitMs, false))
                    stop();
                emit logged(line);
                checkFixedModeAnswer(readAndLog(), line);
            }
        }
        if (!failedBefore && m_link.hasFailed())
            return Outcome::DeviceLost;
        ++index;
        emit lineDone(index - 1);
        if (generation != m_generation || m_stopCount != stopCount)
            return endOf(generation, stopCount);
    }
    return endOf(generation, stopCount);
}

NcStreamer::Outcome NcStreamer::runAcknowledged(int generation, int stopCount)
{
    if (!m_link.isOpen())
        return runFixed(generation, stopCount); // nothing can answer: the readouts still move
    if (m_inFlight.empty())
        logUnsolicitedAnswers();
    int index = 0;
    for (;;) {
        if (m_stopCount != stopCount || generation != m_generation)
            return endOf(generation, stopCount);
        if (!m_link.isOpen())
            return m_link.hasFailed() ? Outcome::DeviceLost : Outcome::Stopped;
        while (!m_paused && index < m_sendList.size()) {
            const QString line = m_sendList.at(index);
            const qsizetype bytes = line.toUtf8().size() + 1;
            // A line longer than the buffer still goes when nothing else is outstanding.
            if (!m_inFlight.empty() && m_inFlightBytes + bytes > kReceiveBufferBytes)
                break;
            emit lineStarted(index);
            if (m_check && !m_check(index, line))
                return Outcome::Refused;
            if (!sendTracked(index, line, generation))
                return m_link.hasFailed() ? Outcome::DeviceLost : Outcome::Stopped;
            ++index;
        }
        if (index >= m_sendList.size() && m_inFlight.empty())
            return endOf(generation, stopCount);
        waitAndTakeAnswers(stopCount);
        if (m_stopCount == stopCount && !m_paused && !m_inFlight.empty()
            && m_lastHeard.elapsed() >= m_silenceTimeoutMs) {
            const InFlight &oldest = m_inFlight.front();
            failJob(Outcome::MachineSilent, QString::fromUtf8(texts::kMachineSilent)
                                                .arg(m_silenceTimeoutMs / 1000)
                                                .arg(lineNumberText(oldest.index), oldest.line));
        }
    }
}

NcStreamer::Outcome NcStreamer::request(const QString &command)
{
    if (!m_link.isOpen())
        return Outcome::Finished;
    const int stopCount = m_stopCount;
    ++m_requestDepth;
    if (m_requestDepth == 1 && m_depth == 0)
        emit busyChanged(true);
    const Outcome outcome = [&] {
    if (m_inFlight.empty())
        logUnsolicitedAnswers();
    // Sent during a job, the command waits for room in the machine's buffer like a line.
    const qsizetype bytes = command.toUtf8().size() + 1;
    while (!m_inFlight.empty() && m_inFlightBytes + bytes > kReceiveBufferBytes) {
        if (m_stopCount != stopCount)
            return m_stopReason;
        if (!m_link.isOpen())
            return m_link.hasFailed() ? Outcome::DeviceLost : Outcome::Stopped;
        waitAndTakeAnswers(stopCount);
    }
    if (!sendTracked(-1, command, m_generation))
        return Outcome::DeviceLost;
    const quint64 serial = m_nextSerial - 1;
    auto outstanding = [&] {
        return std::any_of(m_inFlight.begin(), m_inFlight.end(),
                           [serial](const InFlight &entry) { return entry.serial == serial; });
    };
    while (outstanding()) {
        if (m_stopCount != stopCount)
            return m_stopReason;
        if (!m_link.isOpen())
            return m_link.hasFailed() ? Outcome::DeviceLost : Outcome::Stopped;
        waitAndTakeAnswers(stopCount);
        if (m_stopCount == stopCount && !m_paused && outstanding()
            && m_lastHeard.elapsed() >= m_silenceTimeoutMs)
            failJob(Outcome::MachineSilent, QString::fromUtf8(texts::kMachineSilent)
                                                .arg(m_silenceTimeoutMs / 1000)
                                                .arg(lineNumberText(-1), command));
    }
    return m_stopCount != stopCount ? m_stopReason : Outcome::Finished;
    }();
    --m_requestDepth;
    if (!isBusy())
        emit busyChanged(false);
    return outcome;
}

void NcStreamer::pollStatus()
{
    if (m_link.isOpen())
        m_link.send(QByteArray(1, texts::kStatusRequest));
}

void NcStreamer::takeIdleAnswers()
{
    if (isBusy() || !m_link.isOpen())
        return;
    m_received += m_link.readAll();
    noteBanner(m_received);
    logCompleteLines();
}

bool NcStreamer::noteReport(const QByteArray &answer)
{
    if (answer.startsWith('<')) {
        if (const auto status = parseStatusReport(answer)) {
            emit statusReported(*status);
            return true;
        }
    }
    if (const auto setting = parseSettingLine(answer))
        emit machineSetting(setting->first, setting->second);
    return false;
}


bool NcStreamer::sendTracked(int index, const QString &line, int generation)
{
    QByteArray bytes = line.toUtf8();
    bytes += texts::kLineEnd;
    if (m_inFlight.empty())
        m_lastHeard.restart(); // silence counts from the first unanswered line
    if (!m_link.send(bytes))
        return false;
    m_inFlight.push_back({index, line, bytes.size(), generation, m_nextSerial++});
    m_inFlightBytes += bytes.size();
    m_lastSentIndex = index;
    m_lastSentLine = line;
    emit logged(line);
    return true;
}

void NcStreamer::waitAndTakeAnswers(int stopCount)
{
    waitForAnswers();
    // Stopped while waiting: what arrives now (the alarm after the reset) answers nothing of
    // the job or command that was waiting.
    if (m_stopCount == stopCount)
        takeAnswers();
}

void NcStreamer::waitForAnswers()
{
    if (m_link.bytesWaiting() > 0 || !m_link.isOpen())
        return;
    QEventLoop loop;
    connect(&m_link, &SerialLink::readyRead, &loop, &QEventLoop::quit);
    connect(&m_link, &SerialLink::deviceLost, &loop, &QEventLoop::quit);
    connect(this, &NcStreamer::wake, &loop, &QEventLoop::quit);
    int ms = 1000;
    if (!m_paused && !m_inFlight.empty())
        ms = static_cast<int>(std::clamp<qint64>(m_silenceTimeoutMs - m_lastHeard.elapsed(), 1, 1000));
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (loop.exec() == kQuitting)
        stop();
}

bool NcStreamer::waitOnEventLoop(int ms, bool untilWoken)
{
    QEventLoop loop;
    if (untilWoken)
        connect(this, &NcStreamer::wake, &loop, &QEventLoop::quit);
    QTimer::singleShot(std::max(0, ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    return loop.exec() != kQuitting;
}

void NcStreamer::takeAnswers()
{
    const QByteArray data = m_link.readAll();
    if (data.isEmpty())
        return;
    m_lastHeard.restart();
    m_received += data;
    noteBanner(m_received);
    qsizetype end;
    while ((end = m_received.indexOf('\n')) >= 0) {
        const QByteArray answer = m_received.left(end).trimmed();
        m_received.remove(0, end + 1);
        if (answer.isEmpty())
            continue;
        const bool ok = answer == "ok";
        const bool error = answer.startsWith("error:");
        const bool alarm = answer.startsWith("ALARM:");
        if (!ok && noteReport(answer))
            continue; // status reports come four times a second: not logged
        if (!ok)
            emit logged(QStringLiteral(">>") + QString::fromLatin1(answer));
        if (alarm) {
            const int code = answer.mid(6).toInt();
            const int index = m_inFlight.empty() ? m_lastSentIndex : m_inFlight.front().index;
            const QString line = m_inFlight.empty() ? m_lastSentLine : m_inFlight.front().line;
            failJob(Outcome::MachineError, QString::fromUtf8(texts::kMachineAlarm)
                                               .arg(lineNumberText(index), line)
                                               .arg(code)
                                               .arg(grblAlarmText(code)));
            return;
        }
        if (!ok && !error)
            continue; // banners, settings, status reports, messages
        if (m_inFlight.empty())
            continue; // the answer to something sent before counting began
        const InFlight answered = m_inFlight.front();
        m_inFlight.pop_front();
        m_inFlightBytes -= answered.bytes;
        if (error) {
            const int code = answer.mid(6).toInt();
            if (code == kHomingDisabled && isHomingLine(answered.line)) {
                // A machine without homing: positions count from where it stands.
                emit logged(QString::fromUtf8(texts::kNoHomingLog));
                emit homingUnavailable();
                if (answered.index >= 0 && answered.generation == m_generation)
                    emit lineDone(answered.index);
                continue;
            }
            QString message = QString::fromUtf8(texts::kMachineError)
                                  .arg(lineNumberText(answered.index), answered.line)
                                  .arg(code)
                                  .arg(grblErrorText(code));
            if (code == kLocked && !m_lockedHint.isEmpty())
                message += QLatin1Char('\n') + m_lockedHint;
            failJob(Outcome::MachineError, message);
            return;
        }
        if (answered.index >= 0 && answered.generation == m_generation)
            emit lineDone(answered.index);
    }
}

void NcStreamer::logUnsolicitedAnswers()
{
    // With nothing outstanding, what waits answers no line of the coming job: the "ALARM:3"
    // and banner that follow a reset in motion, or late "ok"s of a fixed-wait job. Counted,
    // they would fail the job or free its lines early.
    QByteArray waiting = m_received + m_link.readAll();
    m_received.clear();
    // After a reset, answers to lines of the stopped job may still be on their way; the
    // machine's banner comes after them. Wait for it, a short while at most (a machine that
    // does not announce itself only delays the first line).
    if (m_resetSent) {
        QElapsedTimer waited;
        waited.start();
        while (!waiting.contains(kBanner) && m_link.isOpen() && waited.elapsed() < kBannerWaitMs) {
            if (m_link.bytesWaiting() == 0 && !waitOnEventLoop(kBannerPollMs, false))
                break;
            waiting += m_link.readAll();
        }
        m_resetSent = false;
    }
    m_received = waiting;
    logCompleteLines();
}

int NcStreamer::logCompleteLines()
{
    int count = 0;
    qsizetype end;
    while ((end = m_received.indexOf('\n')) >= 0) {
        const QByteArray answer = m_received.left(end).trimmed();
        m_received.remove(0, end + 1);
        if (answer.isEmpty() || answer == "ok" || noteReport(answer))
            continue;
        emit logged(QStringLiteral(">>") + QString::fromLatin1(answer));
        ++count;
    }
    return count;
}

void NcStreamer::checkFixedModeAnswer(const QByteArray &received, const QString &line)
{
    // Answers are counted as they complete; which line one belongs to cannot be known, as
    // the machine may still be working on lines sent long before.
    m_fixedPartial += received;
    qsizetype end;
    while ((end = m_fixedPartial.indexOf('\n')) >= 0) {
        const QByteArray answer = m_fixedPartial.left(end).trimmed();
        m_fixedPartial.remove(0, end + 1);
        const bool error = answer.startsWith("error:");
        const bool alarm = answer.startsWith("ALARM:");
        if (answer == "ok" || error)
            ++m_fixedAnswers;
        if (!error && !alarm)
            continue;
        const int code = answer.mid(6).toInt();
        if (error && code == kHomingDisabled && isHomingLine(line)) {
            emit logged(QString::fromUtf8(texts::kNoHomingLog));
            emit homingUnavailable();
            continue;
        }
        if (!m_stopOnMachineErrorInFixedMode)
            continue;
        QString message = QString::fromUtf8(alarm ? texts::kMachineAlarmNthAnswer : texts::kMachineErrorNthAnswer)
                              .arg(m_fixedAnswers)
                              .arg(code)
                              .arg(alarm ? grblAlarmText(code) : grblErrorText(code));
        if (error && code == kLocked && !m_lockedHint.isEmpty())
            message += QLatin1Char('\n') + m_lockedHint;
        failJob(Outcome::MachineError, message);
        return;
    }
}

void NcStreamer::failJob(Outcome outcome, const QString &message)
{
    m_failureMessage = message;
    stop();
    m_stopReason = outcome;
}

void NcStreamer::stop()
{
    m_sendList.clear();
    emit sendListChanged();
    ++m_stopCount;
    m_stopReason = Outcome::Stopped;
    m_link.discardLineBuffer();
    if (m_link.isOpen())
        m_resetSent = m_link.send(QByteArray(1, texts::kResetByte));
    // The reset empties the machine's buffers: nothing sent is outstanding any more.
    m_inFlight.clear();
    m_inFlightBytes = 0;
    m_received.clear();
    if (m_paused) {
        m_paused = false;
        emit pausedChanged(false);
    }
    readAndLog();
    emit wake();
}

void NcStreamer::pause()
{
    if (m_paused)
        return;
    m_paused = true;
    if (m_link.isOpen())
        m_link.send(QByteArray(1, texts::kFeedHold));
    emit pausedChanged(true);
}

void NcStreamer::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    if (m_link.isOpen())
        m_link.send(QByteArray(1, texts::kCycleResume));
    m_lastHeard.restart();
    emit pausedChanged(false);
    emit wake();
}

void NcStreamer::noteBanner(const QByteArray &received)
{
    if (received.contains(kBanner))
        m_resetSent = false; // whatever came before the restart has been read
}

QByteArray NcStreamer::readAndLog(bool sayWhenNothing)
{
    const QByteArray text = m_link.readWaiting(m_link.bytesWaiting());
    noteBanner(text);
    m_received += text;
    if (logCompleteLines() == 0 && sayWhenNothing)
        emit logged(QString::fromUtf8(texts::kNothingReceivedLog));
    return text;
}

} // namespace koruvan
