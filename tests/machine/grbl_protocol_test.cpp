// The machine protocol without a device: scripted conversations and what goes over the wire.
#include "machine/grbl_protocol.h"

#include <gtest/gtest.h>

namespace koruvan {
namespace {

// These names are part of the expected transcripts, after "end:" or "request:", so changing one
// means changing the cases that spell it out.
const char *outcomeName(StreamOutcome outcome)
{
    switch (outcome) {
    case StreamOutcome::Finished:
        return "Finished";
    case StreamOutcome::Stopped:
        return "Stopped";
    case StreamOutcome::AlreadyRunning:
        return "AlreadyRunning";
    case StreamOutcome::Refused:
        return "Refused";
    case StreamOutcome::MachineError:
        return "MachineError";
    case StreamOutcome::MachineSilent:
        return "MachineSilent";
    case StreamOutcome::DeviceLost:
        return "DeviceLost";
    case StreamOutcome::IdleTimeout:
        return "IdleTimeout";
    }
    // Reached only by a value that matches no case above. The switch has no default, so compilers
    // that warn about unhandled enumerators can point out a new outcome.
    return "?";
}

// Plays a conversation and writes it down: each step, then what went to the machine (">#k"
// is job line k, ">^X" the reset) and the events that matter. Steps: "job", "<text" (the
// machine sends a line), "+text" (bytes without a line end), "@ms" (time passes), "connect"
// (wait for the greeting at most 2.5 s), "stop",
// "pause", "resume", "?", "req:COMMAND", "quiet:COMMAND" (a request without reset), "jogcancel",
// "close", "lost".
struct Conversation
{
    // Starts as constructed: mode, line check, hints and the open device have to be set by the
    // test before play() is called.
    GrblProtocol protocol;
    // The job sent by each "job" step. written() also looks sent text up here to print it as "#k",
    // so it has to be filled before play().
    QStringList lines;
    // Milliseconds on a clock that only "@ms" steps move. They set it and do not add to it: "@50"
    // followed by "@100" ends at 100. It keeps its value from one play() to the next.
    qint64 now = 0;
    // Text of the job or request that ended last; a later ending overwrites it.
    QString message;
    // Kept apart from the transcript and never cleared here, so it grows over several play()
    // calls.
    QStringList log;

    // Makes one call on the protocol per step and collects the results right after it, so whatever
    // the protocol does shows up behind the step that caused it. The steps are joined by " / ".
    QString play(const QStringList &steps)
    {
        QStringList transcript;
        // Only the first character is the marker. "<<Run|..." therefore delivers the status report
        // "<Run|...", and "<" alone delivers a bare line end, which completes what earlier "+"
        // steps left open: "+o", "+k", "<" together make one "ok".
        for (const QString &step : steps) {
            // The outcome startJob() returns is not looked at here; how a job went is read from
            // its events. OneJobAtATime checks the returned value.
            if (step == QLatin1String("job"))
                protocol.startJob(lines, now);
            else if (step == QLatin1String("connect"))
                protocol.awaitGreeting(2500, now);
            else if (step.startsWith(QLatin1Char('<')))
                protocol.receive(step.mid(1).toLatin1() + "\r\n", now);
            else if (step.startsWith(QLatin1Char('+')))
                protocol.receive(step.mid(1).toLatin1(), now);
            else if (step.startsWith(QLatin1Char('@')))
                protocol.tick(now = step.mid(1).toLongLong());
            else if (step == QLatin1String("stop"))
                protocol.stop(now);
            else if (step == QLatin1String("pause"))
                protocol.pause();
            else if (step == QLatin1String("resume"))
                protocol.resume(now);
            else if (step == QLatin1String("?"))
                protocol.pollStatus();
            else if (step.startsWith(QLatin1String("req:")))
                protocol.request(step.mid(4), now);
            else if (step.startsWith(QLatin1String("quiet:")))
                protocol.requestWithoutReset(step.mid(6), now);
            else if (step == QLatin1String("jogcancel"))
                protocol.cancelJog();
            else if (step == QLatin1String("close") || step == QLatin1String("lost"))
                protocol.setDeviceOpen(false, step == QLatin1String("lost"), now);
            else
                ADD_FAILURE() << "unknown step " << qPrintable(step);
            transcript << step + written() + happened();
        }
        return transcript.join(QStringLiteral(" / "));
    }

    // Turns the bytes taken from the protocol into transcript marks. Real-time bytes stand alone
    // and are shown at once; other bytes collect in piece until a carriage return ends the line.
    // As piece is local, text without its carriage return by the end of the step is not shown.
    QString written()
    {
        QString text;
        QByteArray piece;
        for (const char byte : protocol.takeOutput()) {
            // Where char is signed, this byte is negative and would never equal the plain int
            // 0x85, hence the cast. The other bytes compared here are below 0x80 and need none.
            if (byte == static_cast<char>(0x85)) {
                text += QStringLiteral(" >^J");
            } else if (byte == 0x18 || byte == '?' || byte == '!' || byte == '~') {
                // The reset byte is not printable, so it gets a name; the other three are shown as
                // themselves.
                text += QStringLiteral(" >") + (byte == 0x18 ? QStringLiteral("^X") : QString(QLatin1Char(byte)));
            } else if (byte == '\r') {
                // Finds the first equal line, so a job holding the same line twice would show both
                // under the lower number. Keep the lines of a case different.
                const qsizetype index = lines.indexOf(QString::fromLatin1(piece));
                // Text that is no job line, such as a request, is written in full: ">$X".
                text +=
                    QStringLiteral(" >") + (index >= 0 ? QStringLiteral("#%1").arg(index) : QString::fromLatin1(piece));
                piece.clear();
            } else {
                piece += byte;
            }
        }
        return text;
    }

    // Takes the waiting events and turns them into transcript marks, with two side effects: log
    // lines go to log, and the text of an ending goes to message.
    QString happened()
    {
        QString text;
        using Kind = ProtocolEvent::Kind;
        for (const ProtocolEvent &event : protocol.takeEvents()) {
            switch (event.kind) {
            // Left out of the transcript so that the cases need not repeat each sent line; tests
            // about the log read it directly.
            case Kind::Logged:
                log << event.text;
                break;
            // Skipped to keep transcripts short. A pause still shows through its bytes, ">!" and
            // ">~".
            case Kind::LineStarted:
            case Kind::PausedChanged:
                break;
            // Counted from 0 like "#k", whereas failure messages count from 1: an error on "#1" is
            // reported as "2 行目".
            case Kind::LineDone:
                text += QStringLiteral(" done%1").arg(event.index);
                break;
            case Kind::ErrorAnswer:
                text += QStringLiteral(" error%1").arg(event.code);
                break;
            case Kind::Alarm:
                text += QStringLiteral(" alarm%1").arg(event.code);
                break;
            case Kind::StatusReport:
                text += QStringLiteral(" status:") + event.status.state;
                break;
            case Kind::Greeting:
                text += QStringLiteral(" greeting");
                break;
            // The value is printed as a number and not as received, so "$110=300.000" appears as
            // "$110=300".
            case Kind::Setting:
                text += QStringLiteral(" $%1=%2").arg(event.code).arg(event.value);
                break;
            case Kind::HomingUnavailable:
                text += QStringLiteral(" no-homing");
                break;
            case Kind::Connected:
                text += QStringLiteral(" connected");
                break;
            case Kind::Parameter:
                text += QStringLiteral(" param:") + event.parameter.name;
                // Only some parameters carry a success flag. A probe that touched nothing gives
                // "param:PRB0", while a work offset gives just "param:G54".
                if (event.parameter.succeeded)
                    text += QString::number(*event.parameter.succeeded);
                break;
            case Kind::JobEnded:
            case Kind::RequestEnded:
                // Jobs and requests end with the same outcomes; the prefix is what tells them
                // apart in the transcript.
                text += (event.kind == Kind::JobEnded ? QStringLiteral(" end:") : QStringLiteral(" request:")) +
                        QLatin1String(outcomeName(event.outcome));
                message = event.text;
                break;
            }
        }
        return text;
    }
};

// Lines of 63 characters: two of them with their carriage returns fill the machine's buffer.
QString wide(char letter) { return QStringLiteral("G1 X1 (") + QString(55, QLatin1Char(letter)) + QLatin1Char(')'); }

// One scripted conversation. It is filled by position in the table below, so a new field belongs
// at the end, with a default, or every case has to change.
struct Case
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores, as GoogleTest requires.
    const char *name;
    StreamMode mode;
    QStringList lines;
    // Limits are tested from both sides: a step one millisecond early where nothing happens, then
    // one at the limit, as "@2499" and "@2500" for the greeting or "@59999" and "@60000" for
    // silence.
    QStringList steps;
    // Compared as a whole, so an extra byte or event fails the case just as a missing one does.
    const char *transcript;
    const char *messagePart = ""; // in the failure message
};

// Empty because each run makes its own Conversation, so no state passes from case to case.
class Conversations : public ::testing::TestWithParam<Case>
{};

// Sets up every case alike and opens the device at time 0, so a case differs only in mode, lines
// and steps.
TEST_P(Conversations, GoAsWritten)
{
    const Case &c = GetParam();
    Conversation conversation;
    conversation.lines = c.lines;
    conversation.protocol.setMode(c.mode);
    // The pace of the FixedWait cases: with 100 ms per line nothing moves at "@50", the second
    // line goes out at "@100", and a job of two lines ends at "@200".
    conversation.protocol.setLineWaitMs(100);
    conversation.protocol.setLockedHint(QStringLiteral("unlock it"));
    // Makes a failing job send the reset, the ">^X" after "<error:20". Requests made by "quiet:"
    // end on an error without it.
    conversation.protocol.setStopOnMachineError(true);
    // Turns down one made-up line, so a case can put a refusal in the middle of a job.
    conversation.protocol.setLineCheck([](int, const QString &line) { return line != QLatin1String("REFUSE"); });
    conversation.protocol.setDeviceOpen(true, false, 0);
    const QString played = conversation.play(c.steps);
    // The played transcript is printed as well, since it can be compared with, or copied into, the
    // case at hand.
    EXPECT_EQ(played, QString::fromUtf8(c.transcript)) << qPrintable(played);
    EXPECT_TRUE(conversation.message.contains(QString::fromUtf8(c.messagePart))) << qPrintable(conversation.message);
}

// With ack, answers make room for further lines. With fixed, one line goes out per wait and the
// answers are judged when that wait is over: an "error:20" arriving after "@100" ends the job only
// at "@200".
const StreamMode ack = StreamMode::Acknowledged;
const StreamMode fixed = StreamMode::FixedWait;

// After a stop, the next job is held back until the machine greets, and an "ok" arriving before
// that finishes none of its lines. Without a greeting it starts 1000 ms after it was asked for:
// stopped at 0, asked for at 10, sent at 1010. An "error:5" answering "$H" counts as that line
// being done, and the job goes on.
const Case cases[] = {
    {"ConnectingDropsWhatCameBeforeTheGreeting",
     ack,
     {"G0 X1"},
     {"connect", "<ok", "<ALARM:3", "job", "<Grbl 1.1h ['$' for help]", "<[MSG:'$H'|'$X' to unlock]", "job"},
     "connect / <ok / <ALARM:3 / job / <Grbl 1.1h ['$' for help] greeting connected / <[MSG:'$H'|'$X' to unlock] / job >#0"},
    {"AMachineThatDoesNotRestartIsWaitedForAWhile",
     ack,
     {},
     {"connect", "req:$$", "@2499", "@2500", "req:$$"},
     "connect / req:$$ / @2499 / @2500 connected / req:$$ >$$"},
    {"AtMost128BytesAreUnanswered",
     ack,
     {wide('a'), wide('b'), wide('c')},
     {"job", "<ok", "<ok", "<ok"},
     "job >#0 >#1 / <ok >#2 done0 / <ok done1 / <ok done2 end:Finished"},
    {"ALineLongerThanTheBufferGoesAlone",
     ack,
     {QString(200, QLatin1Char('X')), "G0 X1"},
     {"job", "<ok", "<ok"},
     "job >#0 / <ok >#1 done0 / <ok done1 end:Finished"},
    {"AnAnswerArrivingInPiecesCountsOnce",
     ack,
     {"G0 X1"},
     {"job", "+o", "+k", "<"},
     "job >#0 / +o / +k / < done0 end:Finished"},
    {"AnErrorStopsTheJobNamingItsLine",
     ack,
     {"G0 Z1", "G99", "G0 Z2"},
     {"job", "<ok", "<error:20", "<ok"},
     "job >#0 >#1 >#2 / <ok done0 / <error:20 >^X error20 end:MachineError / <ok",
     "2 行目: G99\nerror:20 Unsupported"},
    {"ALockedMachineSaysHowToUnlock",
     ack,
     {"G0 Z1"},
     {"job", "<error:9"},
     "job >#0 / <error:9 >^X error9 end:MachineError",
     "unlock it"},
    {"AnAlarmStopsTheJobNamingTheOldestUnansweredLine",
     ack,
     {"G0 Z1", "G1 X9 F10", "G0 Z2"},
     {"job", "<ok", "<ALARM:1"},
     "job >#0 >#1 >#2 / <ok done0 / <ALARM:1 >^X alarm1 end:MachineError",
     "2 行目: G1 X9 F10\nALARM:1"},
    {"AMachineWithoutHomingGoesOn",
     ack,
     {"$H", "G0 X1"},
     {"job", "<error:5", "<ok"},
     "job >#0 >#1 / <error:5 error5 no-homing done0 / <ok done1 end:Finished"},
    {"AnswersAfterAStopAnswerNothingOfTheNextJob",
     ack,
     {"G0 X1", "G0 X2"},
     {"job", "stop", "job", "<ok", "<ALARM:3", "<Grbl 1.1h ['$' for help]", "<ok", "<ok"},
     "job >#0 >#1 / stop >^X end:Stopped / job / <ok / <ALARM:3 alarm3 / <Grbl 1.1h ['$' for help] >#0 >#1 greeting / "
     "<ok done0 / <ok done1 end:Finished"},
    {"AMachineThatDoesNotGreetOnlyDelaysTheNextJob",
     ack,
     {"G0 X1"},
     {"job", "stop", "@10", "job", "@1009", "@1010", "<ok"},
     "job >#0 / stop >^X end:Stopped / @10 / job / @1009 / @1010 >#0 / <ok done0 end:Finished"},
    {"SilenceWhileLinesAreUnansweredStopsTheJob",
     ack,
     {"G0 X1", "G0 X2"},
     {"job", "<ok", "@59999", "@60000"},
     "job >#0 >#1 / <ok done0 / @59999 / @60000 >^X end:MachineSilent",
     "60 秒間応答がない"},
    {"StatusReportsAndSettingsAnswerNoLine",
     ack,
     {"G0 X1"},
     {"job", "?", "<<Run|MPos:1.000,0.000,0.000|FS:0,0>", "<$110=300.000", "<ok"},
     "job >#0 / ? >? / <<Run|MPos:1.000,0.000,0.000|FS:0,0> status:Run / <$110=300.000 $110=300 / <ok done0 end:Finished"},
    {"APausedJobSendsNothingUntilResumed",
     ack,
     {wide('a'), wide('b'), wide('c')},
     {"job", "pause", "<ok", "resume", "<ok", "<ok"},
     "job >#0 >#1 / pause >! / <ok done0 / resume >~ >#2 / <ok done1 / <ok done2 end:Finished"},
    {"ARefusedLineIsNotSent", ack, {"G0 X1", "REFUSE", "G0 X2"}, {"job", "<ok"}, "job >#0 end:Refused / <ok"},
    {"ADeviceLostEndsTheJob", ack, {"G0 X1"}, {"job", "lost"}, "job >#0 / lost end:DeviceLost"},
    {"ARequestWaitsForItsAnswer",
     ack,
     {},
     {"req:$X", "<[MSG:Caution: Unlocked]", "<ok"},
     "req:$X >$X / <[MSG:Caution: Unlocked] / <ok request:Finished"},
    {"ARequestRefusedStopsAsAJobDoes",
     ack,
     {},
     {"req:$X", "<error:3"},
     "req:$X >$X / <error:3 >^X error3 request:MachineError",
     "- 行目: $X\nerror:3"},
    {"ARequestWithoutResetEndsOnAnErrorAndTheMachineKeepsItsState",
     ack,
     {},
     {"quiet:$110=x", "<error:2"},
     "quiet:$110=x >$110=x / <error:2 error2 request:MachineError",
     "error:2 Numeric value format is not valid"},
    {"AProbeAlarmEndsARequestWithoutResetAndItsLateOkAnswersNothing",
     ack,
     {},
     {"quiet:G38.2 Z-5 F50", "<ALARM:5", "<[PRB:0.000,0.000,-5.000:0]", "<ok", "req:$X", "<ok"},
     "quiet:G38.2 Z-5 F50 >G38.2 Z-5 F50 / <ALARM:5 alarm5 request:MachineError / <[PRB:0.000,0.000,-5.000:0] "
     "param:PRB0 / <ok / req:$X >$X / <ok request:Finished"},
    {"AJobAlarmStillResetsAfterARequestWithoutReset",
     ack,
     {"G0 X1"},
     {"quiet:$X", "<ok", "job", "<ALARM:1"},
     "quiet:$X >$X / <ok request:Finished / job >#0 / <ALARM:1 >^X alarm1 end:MachineError"},
    {"AJogIsCancelledByItsOwnByte",
     ack,
     {},
     {"quiet:$J=G91 G21 X10 F500", "<ok", "jogcancel", "<[G54:1.000,2.000,3.000]"},
     "quiet:$J=G91 G21 X10 F500 >$J=G91 G21 X10 F500 / <ok request:Finished / jogcancel >^J / "
     "<[G54:1.000,2.000,3.000] param:G54"},
    {"FixedWaitSendsALineEachWaitAndOnlyCountsAnswers",
     fixed,
     {"G0 X1", "G0 X2"},
     {"job", "@50", "<ok", "@100", "<ok", "@200"},
     "job >#0 / @50 / <ok / @100 >#1 done0 / <ok / @200 done1 end:Finished"},
    {"FixedWaitStoppedFinishesTheLineItWaitsOn",
     fixed,
     {"G0 X1", "G0 X2"},
     {"job", "stop", "@100", "@200"},
     "job >#0 / stop >^X / @100 done0 end:Stopped / @200"},
    {"FixedWaitNamesTheAnswerOfAnError",
     fixed,
     {"G0 X1", "G0 X2", "G0 X3"},
     {"job", "<ok", "@100", "<error:20", "@200"},
     "job >#0 / <ok / @100 >#1 done0 / <error:20 / @200 >^X error20 done1 end:MachineError",
     "2 番目の応答: error:20"},
    {"FixedWaitStoppedWhilePausedSendsNoMore",
     fixed,
     {"G0 X1", "G0 X2"},
     {"job", "pause", "@100", "stop"},
     "job >#0 / pause >! / @100 done0 / stop >^X end:Stopped"},
    {"FixedWaitWithoutHomingGoesOn",
     fixed,
     {"$H", "G0 X1"},
     {"job", "<error:5", "@100", "@200"},
     "job >#0 / <error:5 / @100 >#1 error5 no-homing done0 / @200 done1 end:Finished"},
    // Only answers count against the silence limit: a controller that talks without answering
    // is silent.
    {"NoiseIsNoAnswer",
     ack,
     {"G0 X1"},
     {"job", "@30000", "<[garbage]", "@59999", "<[garbage]", "@60000"},
     "job >#0 / @30000 / <[garbage] / @59999 / <[garbage] / @60000 >^X end:MachineSilent",
     "60 秒間応答がない"},
    {"AStatusReportIsAnAnswer",
     ack,
     {"G0 X1"},
     {"job", "@30000", "<<Run|MPos:0.000,0.000,0.000|FS:0,0>", "@60000", "<ok"},
     "job >#0 / @30000 / <<Run|MPos:0.000,0.000,0.000|FS:0,0> status:Run / @60000 / <ok done0 end:Finished"},
    // An error answering nothing of ours, after the last "ok", is still passed on.
    {"AnErrorAfterTheLastOk",
     ack,
     {"G0 X1"},
     {"job", "<ok", "<error:2"},
     "job >#0 / <ok done0 end:Finished / <error:2 error2"},
};

// Uses the case name in place of a running number, so a failure names its conversation and a
// single one can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(GrblProtocol, Conversations, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(GrblProtocol, AnOverlongLineIsDroppedUpToItsEndAndCounted)
{
    Conversation conversation;
    conversation.lines = {"G0 X1"};
    conversation.protocol.setMode(StreamMode::Acknowledged);
    conversation.protocol.setDeviceOpen(true, false, 0);
    // 200 and 100 bytes pass the limit of 256 in the second piece. The rest, "xxxok" and its line
    // end, still belongs to the dropped line, so its "ok" must not answer the job; only the
    // separate "ok" does.
    const QString played = conversation.play(
        {"job", "+" + QString(200, QLatin1Char('x')), "+" + QString(100, QLatin1Char('x')), "+xxxok", "<", "<ok"});
    // Only the end is compared, as the steps with their 300 filler characters are part of the
    // transcript.
    EXPECT_TRUE(played.endsWith(QStringLiteral(" / < / <ok done0 end:Finished"))) << qPrintable(played);
    EXPECT_EQ(conversation.protocol.droppedAnswers(), 1);
    // Stops the test here, because last() must not be called on an empty list.
    ASSERT_FALSE(conversation.log.isEmpty());
    EXPECT_TRUE(conversation.log.last().contains(QStringLiteral("256 バイトを超える行")))
        << qPrintable(conversation.log.last());
    // Whole, the same line is dropped as well.
    conversation.play({"job", "<" + QString(300, QLatin1Char('y')), "<ok"});
    // The count goes on from 1 to 2, so starting another job does not reset it.
    EXPECT_EQ(conversation.protocol.droppedAnswers(), 2);
}

// setDeviceOpen() is never called, so the protocol stays in its initial closed state.
TEST(GrblProtocol, WithTheDeviceClosedAJobOnlyRunsItsLinesThroughTheCheck)
{
    Conversation conversation;
    conversation.lines = {"G0 X1", "G0 X2"};
    conversation.protocol.setMode(ack);
    // Both lines are done within the one step, without an answer or a tick, and no ">#k" appears
    // because nothing is written.
    EXPECT_EQ(conversation.play({"job"}), QStringLiteral("job done0 done1 end:Finished"));
    // The notice is the only entry: lines that were not sent are not logged as if they had been.
    EXPECT_EQ(conversation.log, QStringList{QStringLiteral("(ポートが開いていません。何も送信していません)")});
}

TEST(GrblProtocol, TheLogHoldsSentLinesAndWholeAnswersOnly)
{
    Conversation conversation;
    conversation.lines = {"$X", "G0 X1"};
    conversation.protocol.setMode(ack);
    conversation.protocol.setDeviceOpen(true, false, 0);
    // The message arrives in two pieces, the second also carrying the "ok" for "$X". It must be
    // logged once and whole, while the status report and both "ok" answers stay out.
    conversation.play(
        {"job", "<<Idle|MPos:0.000,0.000,0.000|FS:0,0>", "+[MSG:Caution: Unl", "+ocked]\r\nok\r\n", "<ok"});
    // Both lines come first because both fit into the machine's buffer and are sent at once.
    // Received text is marked with ">>".
    EXPECT_EQ(conversation.log, (QStringList{"$X", "G0 X1", ">>[MSG:Caution: Unlocked]"}));
}

TEST(GrblProtocol, StatusReportsBetweenWorkOffsetsUseTheLastOne)
{
    GrblProtocol protocol;
    protocol.setDeviceOpen(true, false, 0);
    // Both reports come in a single call, and only the first carries an offset. Work position is
    // machine position less offset: 5-1, 6-2, 7-3 gives 4, 4, 4, and the second report, still
    // using 1, 2, 3, gives 5, 4, 4.
    protocol.receive("<Idle|MPos:5.000,6.000,7.000|FS:0,0|WCO:1.000,2.000,3.000>\r\n"
                     "<Idle|MPos:6.000,6.000,7.000|FS:0,0>\r\n",
                     0);
    std::vector<AxisValues> work;
    for (const ProtocolEvent &event : protocol.takeEvents()) {
        // Other events may come along with the reports and are passed over.
        if (event.kind == ProtocolEvent::Kind::StatusReport)
            work.push_back(event.status.workPosition.value());
    }
    EXPECT_EQ(work, (std::vector<AxisValues>{{4, 4, 4}, {5, 4, 4}}));
}

TEST(GrblProtocol, CountsTheStatusRequestsStillToBeAnswered)
{
    GrblProtocol protocol;
    protocol.setDeviceOpen(true, false, 0);
    protocol.pollStatus();
    protocol.pollStatus();
    protocol.receive("<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n", 0);
    // Two requests less one report leaves one.
    EXPECT_EQ(protocol.statusRequestsUnanswered(), 1);
    // A restart forgets what it was asked.
    protocol.receive("Grbl 1.1h ['$' for help]\r\n", 0);
    EXPECT_EQ(protocol.statusRequestsUnanswered(), 0);
    protocol.receive("<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n", 0);
    // A report nobody asked for must not take the count below zero.
    EXPECT_EQ(protocol.statusRequestsUnanswered(), 0);
}

TEST(GrblProtocol, OneJobAtATime)
{
    GrblProtocol protocol;
    protocol.setMode(ack);
    protocol.setDeviceOpen(true, false, 0);
    // Finished here means that the job was accepted, not that it is over: its line has been sent
    // but not answered.
    EXPECT_EQ(protocol.startJob({"G0 X1"}, 0), StreamOutcome::Finished);
    // Turned away at once and not queued, which is why the output below holds the first job's line
    // alone.
    EXPECT_EQ(protocol.startJob({"G0 X2"}, 0), StreamOutcome::AlreadyRunning);
    EXPECT_EQ(protocol.takeOutput(), QByteArray("G0 X1\r"));
}

} // namespace
} // namespace koruvan
