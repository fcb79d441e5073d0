// The machine window's rules without widgets: wait count, line parsing, set-up
// sequence, track mapping and colours, device names.
#include "machine/machine_lines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace koruvan {
namespace {

// The count is the first argument times the second over 100, and a half goes to the even
// neighbour: 2345 * 10 / 100 is 234.5 and gives 234, while 235.5 gives 236. Rounding halves up
// would fail the first case, cutting the fraction off the second and third.
TEST(WaitCount, RoundsTheQuotientHalvesToEven)
{
    EXPECT_EQ(waitCountFor(2345, 10), 234); // 234.5
    EXPECT_EQ(waitCountFor(2355, 10), 236); // 235.5
    EXPECT_EQ(waitCountFor(2346, 10), 235); // 234.6
    EXPECT_EQ(waitCountFor(123456, 100), 123456);
    // The result itself, 3000000000, is above what 32 signed bits hold, so the argument, the
    // product and the returned count all have to be wider.
    EXPECT_EQ(waitCountFor(3000000000LL, 100), 3000000000LL); // no overflow of the product
}

// The parser takes the position before a line and returns the one after it. A letter the line does
// not have keeps its value from `start`, so "F400" changes the feed alone.
TEST(ParseMachineLine, ReadsTheValuesByTheTable)
{
    // Four different numbers, so that a value that is lost or lands in the wrong field shows in
    // the comparison.
    const MachinePosition start{7, 8, 9, 200};
    struct Case
    {
        const char *line;
        MachinePosition after;
    };
    // The command word makes no difference to the expected values: G92 declares a position and G01
    // moves to one, yet both put their numbers straight into the result. No space is needed
    // between a value and the next letter, as in "Y-20Z1".
    const Case cases[] = {
        {"G92 X-20 Y-20Z1", {-20, -20, 1, 200}},
        {"G01 X1.5 Y2.0 F400", {1.5, 2, 9, 400}},
        {"F400", {7, 8, 9, 400}},
        {"G00 Z1.0 F1000", {7, 8, 1, 1000}},
        {"G01 Z-0.65 F250", {7, 8, -0.65, 250}},
        {"G0 X0Y0", {0, 0, 9, 200}},
        {"G00 X3.225 Y4.225", {3.225, 4.225, 9, 200}},
        {"G01 F300 Z-1", {7, 8, -1, 300}}, // F ends before a later Z
        {"(1honbori-1)", {7, 8, 9, 200}},
        {"$H", {7, 8, 9, 200}},
        {"M3", {7, 8, 9, 200}},
        {"S850", {7, 8, 9, 200}},
        {"", {7, 8, 9, 200}},
    };
    for (const Case &c : cases) {
        const ParsedLine parsed = parseMachineLine(QString::fromLatin1(c.line), start);
        // A line without a value letter, the empty one included, is not an error: it leaves the
        // position as it was.
        EXPECT_FALSE(parsed.error.has_value()) << c.line;
        EXPECT_EQ(parsed.after, c.after) << c.line;
    }
}

TEST(ParseMachineLine, ReportsAValueThatIsNotANumber)
{
    const MachinePosition start{};
    struct Case
    {
        const char *line;
        const char *badText;
    };
    // The reported text runs from behind the letter to the next value letter or the end of the
    // line. "X Y1" therefore gives the single space before Y, and "1.5.2" is reported whole, not
    // read as 1.5.
    const Case cases[] = {
        {"G01 X Y1", " "},          // empty value
        {"(Fast cut)", "ast cut)"}, // a capital F inside free text
        {"G01 X1.5.2", "1.5.2"},
    };
    for (const Case &c : cases) {
        const ParsedLine parsed = parseMachineLine(QString::fromLatin1(c.line), start);
        // The next line dereferences the error, so a missing one has to end the test here.
        ASSERT_TRUE(parsed.error.has_value()) << c.line;
        EXPECT_EQ(parsed.error->text, QString::fromLatin1(c.badText)) << c.line;
    }
}

// The first two texts go into G92 with a minus in front, the third as it stands. The order
// matters: homing gives a known place, G92 names that place, and the two moves after it are in the
// coordinates just declared, with X and Y travelled before Z.
TEST(SetupSequence, BuildsTheFourLines)
{
    EXPECT_EQ(setupSequence(QStringLiteral("15"), QStringLiteral("15"), QStringLiteral("2")),
              (QStringList{QStringLiteral("$H"), QStringLiteral("G92 X-15 Y-15Z2"), QStringLiteral("G0 X0 Y0"),
                           QStringLiteral("G0 Z0")}));
    EXPECT_EQ(setupSequence(QStringLiteral("20"), QStringLiteral("20"), QStringLiteral("1")).at(1),
              QStringLiteral("G92 X-20 Y-20Z1"));
}

TEST(TrackPixel, MapsMachinePointsNegatedAndCentred)
{
    EXPECT_EQ(trackPixel(0, 0, 300, 10, 0), QPoint(150, 150));
    // 300 pixels for 10 units make 30 per unit, and both coordinates are subtracted from the
    // centre: 150 - 1.5 * 30 is 105, and 150 + 2 * 30 is 210.
    EXPECT_EQ(trackPixel(1.5, -2, 300, 10, 0), QPoint(105, 210));
    EXPECT_EQ(trackPixel(5, 5, 300, 10, 0), QPoint(0, 0)); // the seal's corner at the bitmap's
    // The turn is about the bitmap's centre: the offset (-45, 60) of the unturned point becomes
    // (60, 45), that is (dx, dy) goes to (dy, -dx).
    EXPECT_EQ(trackPixel(1.5, -2, 300, 10, 90), QPoint(210, 195));
    // Halves go to the even neighbour: 4.5 -> 4, 5.5 -> 6.
    EXPECT_EQ(trackPixel(0.5, 0, 10, 10, 0), QPoint(4, 5));
    EXPECT_EQ(trackPixel(-0.5, 0, 10, 10, 0), QPoint(6, 5));
}

// The opening bracket must be the line's first character and the digit its second. What follows
// does not count, so "(5" without a closing bracket has a colour, and a comment behind a command
// has none.
TEST(TrackColour, IsSetByTheCommentLinesFirstTwoCharacters)
{
    struct Case
    {
        const char *line;
        // Empty where the line asks for no colour, which is different from asking for a default
        // one.
        std::optional<QColor> colour;
    };
    const Case cases[] = {
        {"(1honbori-1)", QColor(0, 255, 0)},
        {"(2honbori-2)", QColor(255, 255, 0)},
        {"(3rinkaku-1)", QColor(0, 0, 255)},
        {"(4rinkaku-2)", QColor(0, 255, 255)},
        {"(5", QColor(255, 0, 255)},
        {"(6x", QColor(0, 0, 255)},
        {"(7x)", std::nullopt},
        {"(", std::nullopt},
        {"G01 X1 (1)", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(trackColourFor(QString::fromLatin1(c.line)), c.colour) << c.line;
    // Red is not among the colours the cases above expect from a comment line.
    EXPECT_EQ(trackStartColour(), QColor(255, 0, 0));
}

// COM names count from one and the ttyS devices from zero, so COM5 is ttyS4. A name that is
// already a path comes back unchanged.
TEST(SerialDevicePath, MapsComNamesAndKeepsPaths)
{
    EXPECT_EQ(serialDevicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(serialDevicePath(QStringLiteral("COM5")), QStringLiteral("/dev/ttyS4"));
    EXPECT_EQ(serialDevicePath(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(serialDevicePath(QStringLiteral("/dev/ttyS0")), QStringLiteral("/dev/ttyS0"));
}

TEST(PortChoices, AddsReportedDevicesAfterTheFixedOnesOnce)
{
    QTemporaryDir dev;
    // Plain files stand in for devices, so the search has to go by name. They are created out of
    // order, and ttyS3 and null must not be found.
    for (const char *name : {"ttyUSB1", "ttyACM0", "ttyUSB0", "ttyS3", "null"}) {
        QFile file(dev.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QStringList found = systemSerialDevices(dev.path());
    const QString d = QDir(dev.path()).absolutePath() + QLatin1Char('/');
    EXPECT_EQ(found, (QStringList{d + "ttyACM0", d + "ttyUSB0", d + "ttyUSB1"}));

    // /dev/ttyS0 is already among the fixed choices and /dev/ttyUSB0 is reported twice, yet each
    // is listed once.
    const QStringList choices =
        portChoices({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")});
    EXPECT_EQ(choices, (QStringList{"/dev/ttyS0", "COM1", "COM2", "COM3", "COM4", "COM5", "/dev/ttyUSB0"}));
}

TEST(GrblTexts, NameTheCodes)
{
    EXPECT_EQ(grblErrorText(20), QStringLiteral("Unsupported or invalid g-code command found in block."));
    EXPECT_TRUE(grblErrorText(11).startsWith(QStringLiteral("Max characters per line exceeded")));
    EXPECT_TRUE(grblAlarmText(1).startsWith(QStringLiteral("Hard limit triggered")));
    EXPECT_EQ(grblErrorText(99), QStringLiteral("Unknown error."));
}

TEST(GrblTexts, TheJapaneseTableKnowsExactlyTheCodesTheEnglishOneKnows)
{
    // The text for -1 serves as the mark of an unknown code, so the loop needs no list of the
    // known ones. A code added to just one language's table makes the two comparisons differ and
    // fails here.
    const QString unknownError = grblErrorText(-1);
    const QString unknownAlarm = grblAlarmText(-1);
    const QString unknownErrorJa = grblErrorTextJa(-1);
    const QString unknownAlarmJa = grblAlarmTextJa(-1);
    for (int code = 0; code <= 100; ++code) {
        EXPECT_EQ(grblErrorText(code) == unknownError, grblErrorTextJa(code) == unknownErrorJa) << code;
        EXPECT_EQ(grblAlarmText(code) == unknownAlarm, grblAlarmTextJa(code) == unknownAlarmJa) << code;
    }
    EXPECT_EQ(grblErrorTextJa(9), QStringLiteral("アラーム中またはジョグ中は G コードを受け付けません。"));
    EXPECT_TRUE(grblAlarmTextJa(5).contains(QStringLiteral("接触しませんでした")));
    // The conversation gives the English reasons unless it is told otherwise.
    EXPECT_EQ(GrblReasons().error(20), grblErrorText(20));
    EXPECT_EQ(japaneseGrblReasons().alarm(3), grblAlarmTextJa(3));
}

// The position keeps the label it was reported under, MPos or WPos, and a report without one shows
// the state alone. The number behind Hold is put into words.
TEST(StatusLine, NamesTheStateInJapanese)
{
    const struct
    {
        const char *report;
        const char *shown;
    } cases[] = {
        {"<Idle|MPos:1.000,2.000,-0.500|FS:0,0>", "状態: 待機  MPos X 1.000  Y 2.000  Z -0.500"},
        {"<Hold:0|WPos:0.000,0.000,0.000|FS:0,0>", "状態: 一時停止 (停止済み)  WPos X 0.000  Y 0.000  Z 0.000"},
        {"<Alarm>", "状態: アラーム"},
    };
    for (const auto &c : cases) {
        const auto status = parseStatusReport(c.report);
        ASSERT_TRUE(status) << c.report;
        EXPECT_EQ(statusLineText(*status), QString::fromUtf8(c.shown)) << c.report;
    }
}

// Fractions of a second are not shown: 65.4 gives 1:05. From an hour on the minutes take two
// digits, 3725 being 3600 + 2 * 60 + 5, and a negative time shows as a dash.
TEST(FormatDuration, ShowsMinutesAndSeconds)
{
    EXPECT_EQ(formatDuration(0), QStringLiteral("0:00"));
    EXPECT_EQ(formatDuration(65.4), QStringLiteral("1:05"));
    EXPECT_EQ(formatDuration(3725), QStringLiteral("1:02:05"));
    EXPECT_EQ(formatDuration(-1), QStringLiteral("-"));
}

} // namespace
} // namespace koruvan
