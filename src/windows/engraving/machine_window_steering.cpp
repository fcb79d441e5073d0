// The machine window's steering of a job: the overrides, resuming the program from a line,
// the dry run through the machine's check mode, the progress line and the track.
#include "windows/engraving/machine_window.h"

#include "machine/job_steering.h"
#include "machine/machine_lines.h"
#include "machine/machine_texts.h"
#include "canvas/numbers.h"
#include "platform/platform.h"
#include "windows/common/widget_helpers.h"
#include "canvas/utf8.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>

#include <algorithm>
#include <utility>

namespace koruvan {

namespace {

QPushButton *button(const char *name, const char *caption)
{
    return named(new QPushButton(QString::fromUtf8(caption)), name);
}

} // namespace

QWidget *TForm6::buildSteeringControls()
{
    feedOverrideLabel = named(new QLabel, "feedOverrideLabel");
    feedDownButton = button("feedDownButton", machine_texts::kStepDown);
    feedUpButton = button("feedUpButton", machine_texts::kStepUp);
    feedResetButton = button("feedResetButton", machine_texts::kFull);
    rapidOverrideLabel = named(new QLabel, "rapidOverrideLabel");
    rapid25Button = named(new QPushButton(QStringLiteral("25%")), "rapid25Button");
    rapid50Button = named(new QPushButton(QStringLiteral("50%")), "rapid50Button");
    rapid100Button = button("rapid100Button", machine_texts::kFull);
    spindleOverrideLabel = named(new QLabel, "spindleOverrideLabel");
    spindleDownButton = button("spindleDownButton", machine_texts::kStepDown);
    spindleUpButton = button("spindleUpButton", machine_texts::kStepUp);
    spindleResetButton = button("spindleResetButton", machine_texts::kFull);
    resumeLine = named(new QLineEdit(QStringLiteral("1")), "resumeLine");
    resumeButton = button("resumeButton", machine_texts::kResumeFromLine);
    checkButton = button("checkButton", machine_texts::kCheckRun);

    auto *box = new QGroupBox;
    // The widgets above are made without a parent. With the layout installed on the box, addWidget
    // hands each of them to the box, which then owns them.
    auto *grid = new QGridLayout(box);
    // Each inner list is one grid row, filled from column 0. The last row has three widgets, so
    // its fourth column stays empty.
    const std::initializer_list<std::initializer_list<QWidget *>> rows = {
        {feedOverrideLabel, feedDownButton, feedUpButton, feedResetButton},
        {rapidOverrideLabel, rapid25Button, rapid50Button, rapid100Button},
        {spindleOverrideLabel, spindleDownButton, spindleUpButton, spindleResetButton},
        {resumeLine, resumeButton, checkButton},
    };
    int row = 0;
    for (const auto &widgets : rows) {
        int column = 0;
        for (QWidget *widget : widgets)
            grid->addWidget(widget, row, column++);
        ++row;
    }

    // Makes the click handler for a feed or spindle button. The current override is read through
    // the member pointer at the moment of the click, not when connecting, so repeated clicks add
    // up: at 120 a delta of -10 sends 110, the next click 100 once the session reports 110. A
    // delta of 0 marks the reset button and sends 100 whatever the current value. No limit is
    // applied to the sum here.
    const auto step = [this](int OverrideValues::*field, int delta, void (MachineSession::*set)(int)) {
        return [this, field, delta, set] { (session_.*set)(delta == 0 ? 100 : session_.overrides().*field + delta); };
    };
    connect(feedDownButton, &QPushButton::clicked, this,
            step(&OverrideValues::feed, -10, &MachineSession::setFeedOverride));
    connect(feedUpButton, &QPushButton::clicked, this,
            step(&OverrideValues::feed, 10, &MachineSession::setFeedOverride));
    connect(feedResetButton, &QPushButton::clicked, this,
            step(&OverrideValues::feed, 0, &MachineSession::setFeedOverride));
    connect(spindleDownButton, &QPushButton::clicked, this,
            step(&OverrideValues::spindle, -10, &MachineSession::setSpindleOverride));
    connect(spindleUpButton, &QPushButton::clicked, this,
            step(&OverrideValues::spindle, 10, &MachineSession::setSpindleOverride));
    connect(spindleResetButton, &QPushButton::clicked, this,
            step(&OverrideValues::spindle, 0, &MachineSession::setSpindleOverride));
    // Rapids have three fixed levels instead of steps, so each button sends its own percentage.
    // The init capture copies that number into the lambda, because C++17 does not let a structured
    // binding be captured by its plain name.
    for (const auto &[rapid, percent] : {std::pair{rapid25Button, 25}, {rapid50Button, 50}, {rapid100Button, 100}}) {
        connect(rapid, &QPushButton::clicked, this, [this, percent = percent] { session_.setRapidOverride(percent); });
    }
    connect(resumeButton, &QPushButton::clicked, this, &TForm6::resumeClick);
    connect(checkButton, &QPushButton::clicked, this, &TForm6::checkClick);
    connect(&session_, &MachineSession::overridesChanged, this, &TForm6::showOverrides);
    // Fills the three labels at once, so they are not blank until the first overridesChanged
    // signal. The labels must exist by now.
    showOverrides(session_.overrides());
    return box;
}

// Runs once while the controls are built and then on every overridesChanged. The new feed goes to
// progress_ before updateProgress, so the text written there is already worked out with it, and
// forcing the update skips the wait between two texts.
void TForm6::showOverrides(const OverrideValues &overrides)
{
    feedOverrideLabel->setText(utf8(machine_texts::kFeedOverride).arg(overrides.feed));
    rapidOverrideLabel->setText(utf8(machine_texts::kRapidOverride).arg(overrides.rapid));
    spindleOverrideLabel->setText(utf8(machine_texts::kSpindleOverride).arg(overrides.spindle));
    // The time left follows the feed the machine runs at.
    progress_.setFeedOverride(overrides.feed);
    // Only a running job's line: the end of a job (stopped, finished) stays as it was said when
    // status reports with the overrides go on coming after it.
    if (session_.isSequenceRunning())
        updateProgress(true);
}

void TForm6::proposeResumeLine()
{
    // Lines answered may still wait in the machine's planner, uncut: the proposal goes back
    // by as many lines as the planner holds, so nothing is skipped.
    // A resumed job cut nothing before its own first line: stopped again early, it proposes that
    // line again rather than a line further back each time.
    const int behind = session_.mode() == StreamMode::Acknowledged ? session_.machineSettings().plannerBlocks : 0;
    resumeLine->setText(QString::number(std::max(firstLine_, state_.linesDone + 1 - behind)));
}

// Everything that can refuse the request is checked before the session gets a new send list, so a
// bad line number or a program that cannot be resumed leaves the previous list in place.
void TForm6::resumeClick()
{
    if (refuseWhileBusy())
        return;
    const QStringList program = programLines(Memo1->toPlainText());
    const auto line = parseInteger(resumeLine->text());
    // Lines count from 1: a program of 200 lines accepts 1 to 200, and an empty one accepts none.
    // The upper bound also keeps the cast to int below within the program's size.
    if (!line || *line < 1 || *line > program.size()) {
        platform().showMessage(utf8(machine_texts::kBadResumeLine).arg(resumeLine->text()).arg(program.size()));
        return;
    }
    const ResumedProgram resumed = resumeProgram(program, static_cast<int>(*line));
    if (!resumed.ok()) {
        platform().showMessage(utf8(machine_texts::kCannotResume).arg(resumed.failure));
        return;
    }
    session_.setSendList(resumed.lines);
    // finishProgress reads both flags: engraving_ makes it announce the finished engraving, and a
    // connectHoming_ left set would make it clear the progress label instead.
    engraving_ = true;
    connectHoming_ = false;
    if (!prepareJob())
        return;
    setupLines_ = resumed.setupLines;
    firstLine_ = resumed.firstLine;
    // The lines before the first one count as done: resuming at 120 starts the counter at 119. If
    // the job stops before any line is answered, proposeResumeLine comes back to 120.
    state_.linesDone = firstLine_ - 1;
    Soshin_gyobango->setText(QString::number(state_.linesDone));
    SequenceSteps steps;
    steps.waitForIdle = true;
    startJob(steps);
}

// Sends the whole program as it stands in the memo, whatever the resume box says. With engraving_
// off, finishProgress does not report a finished engraving when the dry run ends.
void TForm6::checkClick()
{
    if (refuseWhileBusy())
        return;
    session_.setSendList(programLines(Memo1->toPlainText()));
    checking_ = true;
    engraving_ = connectHoming_ = false;
    if (!prepareJob()) {
        // No dry run follows a refused preparation, so the flag set just above is taken back here.
        checking_ = false;
        return;
    }
    SequenceSteps steps;
    steps.checkMode = true;
    startJob(steps);
}

// The estimate has to be started first, since the bar's range comes from its total.
void TForm6::startProgress()
{
    progress_.start(session_.sendList(), session_.mode(), session_.lineWaitMs(), link_.isOpen(),
                    session_.machineSettings());
    progressShown_.invalidate();
    // A QProgressBar with the range 0 to 0 shows a busy animation, so an empty list still gets a
    // maximum of 1.
    progressBar->setRange(0, std::max(1, progress_.total()));
    updateProgress(true);
}

// The bar moves on every call, while the text is rewritten at most every 250 ms unless forced.
void TForm6::updateProgress(bool force)
{
    progressBar->setValue(std::min(progress_.done(), progress_.total()));
    // While a sending job is paused its text stands still, even for a forced call. The bar has
    // already been set by then.
    if (session_.isPaused() && progress_.sending())
        return;
    // The estimate reads the program again; a few times a second is enough.
    if (!force && progressShown_.isValid() && progressShown_.elapsed() < 250)
        return;
    progressShown_.start();
    progressLabel->setText(progress_.text());
}

void TForm6::finishProgress(StreamOutcome outcome)
{
    // Read and cleared in one step, before any of the returns below, so the next job cannot
    // inherit the flag.
    const bool connectHoming = std::exchange(connectHoming_, false);
    updateProgress(true);
    // When progress_ is not sending, the bar and the text stay as the forced update has just left
    // them.
    if (!progress_.sending())
        return;
    // Outside a job the bar is at 0 %; the line below it tells how the job went.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    if (connectHoming) {
        progressLabel->clear(); // part of connecting, not a job of the user's
        return;
    }
    if (outcome != StreamOutcome::Finished) {
        // Stopped: how far it went, and no time left.
        progressLabel->setText(utf8(machine_texts::kProgressStopped) + QLatin1String("  ") +
                               utf8(machine_texts::kProgressLinesDone)
                                   .arg(progress_.done())
                                   .arg(progress_.total())
                                   .arg(formatDuration(progress_.elapsedSeconds())));
        return;
    }
    // A finished job that is not an engraving, such as a dry run, keeps the text of the last
    // update and writes no end message.
    if (engraving_) {
        const QString done = utf8(machine_texts::kEngravingFinished)
                                 .arg(QTime::currentTime().toString(QString::fromLatin1(machine_texts::kClockFormat)));
        jobEndLabel->setText(done);
        log(done);
    }
}

// Returns false, with nothing drawn, when the seal size or the angle text did not convert to a
// number. The size is looked at first, so one call reports at most one of the two.
bool TForm6::drawTrackSegment(const MachinePosition &from, const MachinePosition &to)
{
    if (!state_.sealSizeMm) {
        conversionError(state_.sealSizeText, inzai_size->objectName());
        return false;
    }
    // A size of exactly 0 is drawn as a 10 mm seal. Other numbers are used as they are.
    const double sealMm = *state_.sealSizeMm == 0.0 ? 10.0 : *state_.sealSizeMm;
    if (!state_.angleDegrees) {
        conversionError(state_.angleText, kakudo->objectName());
        return false;
    }
    const double angle = *state_.angleDegrees;
    const int side = track_.height();
    const QPoint start = trackPixel(from.x, from.y, side, sealMm, angle);
    const QPoint end = trackPixel(to.x, to.y, side, sealMm, angle);
    // The start may lie outside the image, where setPixelColor has no pixel to set. The line needs
    // no such test because QPainter clips it.
    if (track_.rect().contains(start))
        track_.setPixelColor(start, trackStartColour());
    if (end != start) {
        // The painter lives only in this block, so it has finished with track_ before the image is
        // turned into a pixmap. A segment that begins and ends on the same pixel skips it and
        // leaves just the start dot.
        QPainter painter(&track_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(penColour_, 1));
        painter.drawLine(start, end);
    }
    // track_ gathers all segments drawn so far, and the label gets a fresh pixmap of the whole
    // image each time.
    Image1->setPixmap(QPixmap::fromImage(track_));
    return true;
}

} // namespace koruvan
