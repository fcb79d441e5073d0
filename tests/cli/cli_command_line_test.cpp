// The command line of every koruvan-cli command: the help, and the refusals of bad command
// lines, each one line "koruvan-cli COMMAND: ..." with exit status 2.
#include "canvas/design_files.h"
#include "canvas/seal_layout.h"
#include "cli/cli_environment.h"
#include "cli/command_line.h"
#include "support/temp_home.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <algorithm>

using namespace koruvan;
using koruvan::testing::cliEnvironment;
using koruvan::testing::testHome;

namespace {

// The result of one run. The two streams are kept apart because the tests check which of them a
// text went to.
struct CliRun
{
    int status;
    QString out, err;
};

// Passes the arguments as a list, without a shell, so a space, a carriage return or an escape
// character inside one reaches the program unchanged. Blocks until the program ends, for at most
// 30 seconds.
CliRun runCli(const QStringList &args)
{
    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    process.start(QStringLiteral(KORUVAN_CLI), args);
    process.waitForFinished(30000);
    // An exit code means nothing after a crash, so a crash becomes -1, which matches neither of
    // the expected statuses 0 and 2.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Writes a small design, a bar 130 long and 2 wide on the seal that layOutSeal prepares, and
// returns its path. Each call writes seal.png anew. A failed write is reported by EXPECT_TRUE but
// does not stop the caller.
QString designFile()
{
    SealCanvas canvas;
    layOutSeal(canvas, 1);
    for (int i = 60; i < 190; ++i)
        canvas.planes.BMPARY1[i][120] = canvas.planes.BMPARY1[i][121] = true;
    // The bar is set in BMPARY1 while the file is written from BMP1, so this call has to come
    // between the two.
    canvas.ARYTOIMG(canvas.BMP1);
    const QString path = testHome() + QStringLiteral("seal.png");
    EXPECT_TRUE(writeImageFile(canvas.BMP1, path, "PNG"));
    return path;
}

// Every command with every option it takes, as its help shows them (with the value's name).
const struct
{
    // The first word of the command line. The refusal test looks names up here too, to decide
    // which prefix to expect, so a command missing from the table would be taken there for an
    // unknown one.
    const char *command;
    // Looked for literally, value name included: "--port DEVICE" is not found in a help that says
    // "--port PATH".
    QStringList options;
} kCommands[] = {
    {"info", {}},
    {"preview", {"-o OUT.png"}},
    {"nc",
     {"-o FILE", "--diameter TEXT", "--outline-depth TEXT", "--main-depth TEXT", "--outline-feed TEXT",
      "--main-feed TEXT", "--return-feed TEXT", "--spindle TEXT", "--angle TEXT", "--back-and-forth", "--flip",
      "--bit flat:D|v:ANGLE:TIP", "--pass-depth TEXT", "--summary", "--junction-deviation MM", "--max-rate MM_PER_MIN",
      "--acceleration MM_PER_S2"}},
    {"carve",
     {"--program P.nc", "--bit flat:D|v:ANGLE:TIP", "-o OUT.png", "--diameter TEXT", "--angle TEXT", "--flip"}},
    {"stream",
     {"--port DEVICE", "--ack", "--wait-ms N", "--unlock", "--feed-override PCT", "--from-line N", "--silence S"}},
    {"check", {"--port DEVICE", "--unlock", "--silence S"}},
    {"status", {"--port DEVICE"}},
    {"jog", {"--port DEVICE", "--x MM", "--y MM", "--z MM", "--feed F"}},
    {"zero", {"--port DEVICE", "--xy", "--z"}},
    {"probe", {"--port DEVICE", "--plate MM", "--distance MM", "--feed F", "--height MM"}},
    {"trace", {"--port DEVICE", "--height MM", "--feed F", "--size MM", "--angle DEG", "--flip"}},
    {"settings", {"--port DEVICE"}},
    {"compose",
     {"--surname TEXT", "--given TEXT", "--typeface T", "--direction D", "--size S", "--shop HOST", "--url",
      "-o OUT.png"}},
    {"order", {"--shop HOST", "--size S", "-o PAGE.html"}},
    {"materials", {"--shop HOST", "--fetch", "--offline"}},
    {"import", {"--size S", "--threshold N", "-o OUT.png"}},
    {"edit", {"-o OUT.png"}},
};

// An option's line of the help: two spaces, the option, then its meaning on the same line
// or indented on the next.
QRegularExpression helpLine(const QString &option)
{
    // Without the escaping, the "|" in "--bit flat:D|v:ANGLE:TIP" would split the pattern into two
    // alternatives. MultilineOption lets "^" match at the start of every line, and the space or
    // line break demanded after the option keeps "--x MM" from matching the start of a longer
    // word.
    return QRegularExpression(QStringLiteral("^  %1( +\\S|\\n {4,}\\S)").arg(QRegularExpression::escape(option)),
                              QRegularExpression::MultilineOption);
}

} // namespace

TEST(CliCommandLine, EveryCommandsHelpNamesEachOfItsOptions)
{
    const CliRun list = runCli({"--help"});
    EXPECT_EQ(list.status, 0);
    // Help that was asked for belongs on stdout alone; only the bare call below puts it on stderr.
    EXPECT_TRUE(list.err.isEmpty()) << list.err.toStdString();
    const CliRun bare = runCli({}); // the same list on stderr, and a refusal
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err, list.out);
    for (const auto &command : kCommands) {
        const QString name = QString::fromLatin1(command.command);
        SCOPED_TRACE(command.command);
        EXPECT_TRUE(list.out.contains(helpLine(name))) << list.out.toStdString();

        const CliRun help = runCli({name, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: koruvan-cli %1 ").arg(name))) << help.out.toStdString();
        // The help option is appended here rather than repeated in the table, so even "info", with
        // an empty list, has one line to look for.
        for (const QString &option : command.options + QStringList{"-h, --help"})
            EXPECT_TRUE(help.out.contains(helpLine(option))) << option.toStdString() << "\n" << help.out.toStdString();
        // -h after other arguments is the same help, and nothing else happens.
        EXPECT_EQ(runCli({name, "no-such-file", "-h"}).out, help.out);
    }
    const CliRun version = runCli({"--version"});
    EXPECT_EQ(version.status, 0);
    // The whole output is compared, so any further line would fail too.
    EXPECT_EQ(version.out, QStringLiteral("koruvan-cli " KORUVAN_VERSION "\n"));
}

TEST(CliCommandLine, ABadCommandLineIsOneLineAndExitStatus2)
{
    const QString design = designFile();
    const QString out = testHome() + QStringLiteral("out.png");
    const QString twoLines = testHome() + QStringLiteral("two.nc");
    {
        // The scope closes the file, which flushes it, before any child process reads it.
        QFile program(twoLines);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("G0 X1\nG0 X2\n");
    }
    // Where /dev/null is given as the port, the refusal cannot be about a missing --port and has
    // to name the other mistake.
    const struct
    {
        QStringList args;
        // A text the refusal must contain. Control characters are expected in escaped form: the
        // carriage return in "110=5\rG0 X9" comes back as the four characters \x0d.
        QString named; // in the refusal
    } cases[] = {
        {{"nc", design, "--nope"}, "--nope"},
        {{"nc", "-nope", design}, "-nope"},
        {{"nc", design, "--bit"}, "--bit"},
        {{"nc", design, "--flip=yes"}, "--flip"},
        {{"nc", design, design}, design},
        {{"nc", design, "--max-rate", "1,2"}, "--max-rate"},
        {{"nc"}, "DESIGN"},
        {{"info"}, "DESIGN"},
        {{"preview", design}, "-o"},
        {{"carve", design, "--bit", "flat:0.2"}, "--program"},
        {{"carve", design, "--program", "p.nc"}, "--bit"},
        {{"stream", "p.nc", "--port", "/dev/null", "--silence", "0"}, "--silence"},
        {{"stream", "p.nc", "--port", "/dev/null", "--wait-ms", "-1"}, "--wait-ms"},
        {{"stream", "p.nc", "--port", "/dev/null", "--ack", "--wait-ms", "5"}, "--wait-ms"},
        {{"stream", "p.nc"}, "--port"},
        {{"stream", twoLines, "--port", "/dev/null", "--from-line", "9"},
         "--from-line: cannot resume at line 9, the program has 2 lines"},
        {{"check", "p.nc", "--port", "/dev/null", "--from-line", "2"}, "--from-line"},
        {{"jog", "--port", "/dev/null", "--x", "abc"}, "--x"},
        {{"jog", "--port", "/dev/null", "--feed", "0", "--x", "1"}, "--feed"},
        {{"jog", "--x", "1"}, "--port"},
        {{"zero", "--port", "/dev/null", "extra"}, "extra"},
        {{"settings", "--port", "/dev/null", "110=5\rG0 X9"}, "110=5\\x0dG0 X9"},
        {{"materials", "--fetch", "--offline"}, "--offline"},
        {{"import", design, "--size", "12", "--threshold", "70000", "-o", out}, "--threshold"},
        {{"order", design, "--shop", "evil.example/x?", "-o", out}, "--shop"},
        {{"edit", design, "fill 1 1"}, "-o"},
        {{"frob"}, "frob"},
        {{"fr\x1b]0;ob"}, "fr\\x1b]0;ob"}, // no terminal escape gets through
        {{"--nope"}, "--nope"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.status, 2);
        // Without -o, "nc" prints its program on stdout, so a refusal must leave that stream
        // empty.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        // Decides the prefix: "nc" is in the table and gives "koruvan-cli nc: ", while "frob" or a
        // leading "--nope" gives plain "koruvan-cli: ".
        const bool known = std::any_of(std::begin(kCommands), std::end(kCommands),
                                       [&](const auto &command) { return c.args.first() == command.command; });
        EXPECT_TRUE(run.err.startsWith(known ? QStringLiteral("koruvan-cli %1: ").arg(c.args.first())
                                             : QStringLiteral("koruvan-cli: ")))
            << run.err.toStdString();
        // Exactly one line break, so neither a usage text nor a second message may follow the
        // refusal.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.named)) << run.err.toStdString();
    }
    // Checked once after the loop, for the import and order cases that name this file.
    EXPECT_FALSE(QFile::exists(out));
}

// The same program whether an option comes before or after the design, with its value as
// the next argument or after "=", negative or not.
TEST(CliCommandLine, OptionsGoAnywhereAndTakeNegativeValues)
{
    const QString design = designFile();
    const CliRun before = runCli({"nc", "--angle", "-45", "--flip", design});
    // Stops here on failure, because two empty outputs would make the comparisons below succeed
    // for nothing.
    ASSERT_EQ(before.status, 0) << before.err.toStdString();
    EXPECT_TRUE(before.out.contains(QStringLiteral("G01 ")));
    EXPECT_EQ(runCli({"nc", design, "--flip", "--angle=-45"}).out, before.out);
    // The opposite angle must change the program; otherwise the equal outputs could just mean that
    // --angle is ignored.
    EXPECT_NE(runCli({"nc", design, "--flip", "--angle", "45"}).out, before.out);
    // The last of a repeated option counts.
    EXPECT_EQ(runCli({"nc", design, "--angle", "10", "--flip", "--angle", "-45"}).out, before.out);
}

// The reading of the arguments itself, without a process.
TEST(CliCommandLine, ValuesAsTheParserReadsThem)
{
    const struct
    {
        QStringList args;
        // Expected values of --x and -o. An option not given is expected as an empty text, and so
        // is "--x=", since QString compares null and empty as equal.
        QString x, o;
        QStringList positionals;
        bool flag;
    } cases[] = {
        {{"--x", "-1.5"}, "-1.5", "", {}, false},
        {{"--x=-1.5", "D"}, "-1.5", "", {"D"}, false},
        {{"D", "--x", "2", "E", "--flag"}, "2", "", {"D", "E"}, true},
        {{"--x", "1", "--x", "2"}, "2", "", {}, false},
        {{"-oout.png", "--x", "--flag"}, "--flag", "out.png", {}, false}, // a value is never an option
        {{"-o", "-", "--", "--flag", "-2"}, "", "-", {"--flag", "-2"}, false},
        {{"--x="}, "", "", {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // A new parser for each case, so no value is left from the one before. A null value name
        // makes --flag a switch, and the lookups below use the names without their dashes.
        cli::CommandLine commandLine({"test", "[D...]", ""},
                                     {{"--x", "MM", "x"}, {"-o", "FILE", "output"}, {"--flag", nullptr, "a switch"}});
        ASSERT_TRUE(commandLine.parse(c.args));
        EXPECT_EQ(commandLine.value("x"), c.x);
        EXPECT_EQ(commandLine.value("o"), c.o);
        EXPECT_EQ(commandLine.positionals(), c.positionals);
        EXPECT_EQ(commandLine.isSet("flag"), c.flag);
    }
    // An option at the very end with no value left: parse() returns false and exitStatus() holds
    // the 2 that the process tests see from outside.
    cli::CommandLine commandLine({"test", "", ""}, {{"--x", "MM", "x"}});
    EXPECT_FALSE(commandLine.parse({"--x"}));
    EXPECT_EQ(commandLine.exitStatus(), 2);
}
