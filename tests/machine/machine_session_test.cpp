// The machine session over a transport in memory: nothing waits, the job moves on as the
// machine's answers and the protocol's deadlines arrive on the event loop.
#include "machine/machine_session.h"

#include "machine/fake_transport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace koruvan {
namespace {

using testing::FakeTransport;

// A session on an open in-memory transport, with two spies listening from the start. The members
// depend on each other in the order they are declared: the session refers to the transport, and
// the spies to the session.
struct Session : ::testing::Test
{
    Session()
    {
        machine.open(QStringLiteral("fake"));
        session.protocol().setMode(StreamMode::Acknowledged);
    }
    FakeTransport machine;
    MachineSession session{machine};
    QSignalSpy ended{&session, &MachineSession::jobEnded};
    QSignalSpy done{&session, &MachineSession::lineDone};
};

TEST_F(Session, AJobStartsAndReturnsAndEndsWithTheMachinesLastAnswer)
{
    session.setSendList({"G0 X1", "G0 X2"});
    // Finished here means that the start went through, not that the job is over: the session still
    // runs, and the outcome of the job comes with jobEnded.
    EXPECT_EQ(session.startJob(), StreamOutcome::Finished);
    EXPECT_EQ(machine.written, QByteArray("G0 X1\rG0 X2\r"));
    EXPECT_TRUE(session.isRunning());
    EXPECT_EQ(session.startJob(), StreamOutcome::AlreadyRunning);

    machine.arrive("ok\r\nok\r\n");
    // wait() counts only signals that come after it is called, so the answers must be handled on
    // the event loop, not inside arrive().
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_EQ(done.size(), 2);
    EXPECT_EQ(ended.first().first().value<StreamOutcome>(), StreamOutcome::Finished);
    EXPECT_FALSE(session.isBusy());
    EXPECT_FALSE(session.isRunning());
}

TEST_F(Session, BetweenJobsWhatTheMachineSaysWaitsUntilItIsTaken)
{
    QSignalSpy statuses(&session, &MachineSession::statusReported);
    QSignalSpy logged(&session, &MachineSession::logged);
    machine.arrive("<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n[MSG:Caution: Unlocked]\r\n");
    // Gives the session its chance to read, so that the empty spy below means something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(session.takeWaiting(), 1);
    EXPECT_EQ(statuses.size(), 1);
    EXPECT_EQ(logged.first().first().toString(), QStringLiteral(">>[MSG:Caution: Unlocked]"));
}

TEST_F(Session, AFixedWaitJobIsPacedByTheTimer)
{
    // No answer arrives in this test, so the timer alone can move the job on.
    session.protocol().setMode(StreamMode::FixedWait);
    session.protocol().setLineWaitMs(1);
    session.setSendList({"G0 X1", "G0 X2", "G0 X3"});
    session.startJob();
    EXPECT_EQ(machine.written, QByteArray("G0 X1\r")); // one line per wait
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_EQ(machine.written, QByteArray("G0 X1\rG0 X2\rG0 X3\r"));
    EXPECT_EQ(done.size(), 3);
}

TEST_F(Session, AnUnpluggedDeviceEndsTheJob)
{
    session.setSendList({"G0 X1"});
    session.startJob();
    machine.unplug();
    // The event loop has not run since unplug(), so the job must have ended within that call.
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.first().first().value<StreamOutcome>(), StreamOutcome::DeviceLost);
    // The session goes on: with the device closed a job only runs its lines through.
    session.setSendList({"G0 X2"});
    EXPECT_EQ(session.startJob(), StreamOutcome::Finished);
    // Here too the end is signalled before startJob() returns, and nothing more is written to the
    // lost device.
    EXPECT_EQ(ended.size(), 2);
    EXPECT_EQ(machine.written, QByteArray("G0 X1\r"));
}

} // namespace
} // namespace koruvan
