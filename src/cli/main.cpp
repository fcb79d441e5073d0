// koruvan-cli: headless commands over the core.
#include "cli/cli_commands.h"
#include "cli/cli_design.h"
#include "cli/command_line.h"
#include "canvas/file_safety.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

struct Command
{
    const char *name;
    int (*run)(const QStringList &args);
    const char *meaning;
};

constexpr Command kCommands[] = {
    {"info", koruvan::cli::runInfo, "size, shape, frame and plane counts of a design"},
    {"preview", koruvan::cli::runPreview, "render the impression of a design"},
    {"nc", koruvan::cli::runNc, "write the NC program of a design"},
    {"carve", koruvan::cli::runCarve, "what a program cuts with a bit: face lost, left, time"},
    {"stream", koruvan::cli::runStream, "stream an NC program to the machine"},
    {"check", koruvan::cli::runCheck, "run an NC program through the machine's check mode"},
    {"status", koruvan::cli::runStatus, "the machine's state, work and machine position"},
    {"jog", koruvan::cli::runJog, "move the bit by so much, then print where it is"},
    {"zero", koruvan::cli::runZero, "make where the bit is the work zero"},
    {"probe", koruvan::cli::runProbe, "touch off the surface with a plate"},
    {"trace", koruvan::cli::runTrace, "trace the outline of a design or a program with the spindle off"},
    {"settings", koruvan::cli::runSettings, "the machine's settings, changed and read back"},
    {"compose", koruvan::cli::runCompose, "compose a name seal (through the shop)"},
    {"order", koruvan::cli::runOrder, "write the order page of a design"},
    {"materials", koruvan::cli::runMaterials, "list the seal material entries"},
    {"import", koruvan::cli::runImport, "make a design from a picture"},
    {"edit", koruvan::cli::runEdit, "edit a design as the editor does"},
};

QString commandList()
{
    QString text = QStringLiteral("usage: koruvan-cli COMMAND [options] ...\n"
                                  "       koruvan-cli --help | --version\n"
                                  "Commands:\n");
    for (const Command &command : kCommands)
        text += QStringLiteral("  %1 %2\n").arg(QString::fromLatin1(command.name), -10).arg(command.meaning);
    text += QStringLiteral("\"koruvan-cli COMMAND --help\" lists the options of a command.\n");
    return text;
}

int refuse(const QString &what)
{
    std::fprintf(stderr, "koruvan-cli: %s\n", koruvan::cli::oneLine(what).toLocal8Bit().constData());
    return 2;
}

// Qt warns on stderr when the session has no runtime folder (a root shell, ssh, CI). The
// command line never uses that folder, and its stderr is for its own one-line refusals and
// reports, so that one warning is dropped; every other message goes out as Qt would write it.
QtMessageHandler qtHandler = nullptr;
void withoutRuntimeFolderWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    qtHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    // Images and fonts need a GUI application object, but never a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    koruvan::reportFileSizeLimitAsError();

    // The program's own options come before the command; everything after it is the command's.
    // They are read before the application object is made, so that the help and the version
    // print even where no Qt platform can be loaded.
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(words)) {
        const QStringList unknown = parser.unknownOptionNames();
        return refuse(
            unknown.isEmpty()
                ? parser.errorText()
                : QStringLiteral("unknown option %1")
                      .arg((unknown.first().size() == 1 ? QLatin1String("-") : QLatin1String("--")) + unknown.first()));
    }
    if (parser.isSet(help))
        return koruvan::cli::writeStandardOutput(commandList().toUtf8()) ? 0 : 1;
    if (parser.isSet(version))
        return koruvan::cli::writeStandardOutput("koruvan-cli " KORUVAN_VERSION "\n") ? 0 : 1;
    const QStringList positionals = parser.positionalArguments();
    if (positionals.isEmpty()) {
        std::fputs(qPrintable(commandList()), stderr);
        return 2;
    }
    const Command *command = nullptr;
    for (const Command &known : kCommands) {
        if (positionals.first() == QLatin1String(known.name))
            command = &known;
    }
    if (!command) {
        return refuse(
            QStringLiteral("unknown command \"%1\" (koruvan-cli --help lists the commands)").arg(positionals.first()));
    }

    qtHandler = qInstallMessageHandler(withoutRuntimeFolderWarning);
    QGuiApplication app(argc, argv);
    // The command's arguments as the application decodes them, after "koruvan-cli [--] COMMAND".
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.first() == QLatin1String("--"))
        args.removeFirst();
    args.removeFirst();
    return command->run(args);
}
