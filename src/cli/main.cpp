// koruvan-cli: headless commands over the core.
#include "cli/cli_commands.h"
#include "canvas/file_safety.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

void usage()
{
    std::fputs("usage: koruvan-cli COMMAND ...\n"
               "  info DESIGN                      size, shape, frame and plane counts of a design\n"
               "  preview DESIGN -o OUT.png        render the impression of a design\n"
               "  nc DESIGN [options] [-o FILE]    write the NC program of a design\n"
               "  carve DESIGN --program P.nc --bit BIT [-o OUT.png]\n"
               "                                   what a program cuts with a bit: face lost, left, time\n"
               "  stream FILE --port DEVICE [--ack | --wait-ms N] [--unlock]\n"
               "         [--feed-override PCT] [--from-line N]\n"
               "                                   stream an NC program to the machine\n"
               "  check FILE --port DEVICE         run an NC program through the machine's check mode\n"
               "  status --port DEVICE             the machine's state, work and machine position\n"
               "  jog --port DEVICE [--x MM] [--y MM] [--z MM] [--feed F]\n"
               "                                   move the bit by so much, then print where it is\n"
               "  zero --port DEVICE [--xy] [--z]  make where the bit is the work zero\n"
               "  probe --port DEVICE [--plate MM] [--distance MM] [--feed F]\n"
               "                                   touch off the surface with a plate\n"
               "  trace DESIGN_OR_PROGRAM --port DEVICE [--height MM]\n"
               "                                   trace the outline with the spindle off\n"
               "  settings --port DEVICE [N=V ...] the machine's settings, changed and read back\n"
               "  compose --surname TEXT [options] -o OUT.png\n"
               "                                   compose a name seal (through the shop)\n"
               "  order DESIGN [--shop HOST] -o PAGE.html\n"
               "                                   write the order page of a design\n"
               "  materials [--shop HOST] [--fetch] list the seal material entries\n"
               "  import PICTURE --size S [--threshold N] -o OUT.png\n"
               "                                   make a design from a picture\n"
               "  edit DESIGN -o OUT.png [OP]...   edit a design as the editor does\n"
               "  --version                        the program's version\n"
               "Run a command with --help for its options.\n",
               stderr);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("koruvan-cli " KORUVAN_VERSION);
        return 0;
    }
    // Images and fonts need a GUI application object, but never a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    koruvan::reportFileSizeLimitAsError();
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        usage();
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("info"))
        return koruvan::cli::runInfo(args);
    if (command == QLatin1String("preview"))
        return koruvan::cli::runPreview(args);
    if (command == QLatin1String("nc"))
        return koruvan::cli::runNc(args);
    if (command == QLatin1String("carve"))
        return koruvan::cli::runCarve(args);
    if (command == QLatin1String("stream"))
        return koruvan::cli::runStream(args);
    if (command == QLatin1String("check"))
        return koruvan::cli::runCheck(args);
    if (command == QLatin1String("status"))
        return koruvan::cli::runStatus(args);
    if (command == QLatin1String("jog"))
        return koruvan::cli::runJog(args);
    if (command == QLatin1String("zero"))
        return koruvan::cli::runZero(args);
    if (command == QLatin1String("probe"))
        return koruvan::cli::runProbe(args);
    if (command == QLatin1String("trace"))
        return koruvan::cli::runTrace(args);
    if (command == QLatin1String("settings"))
        return koruvan::cli::runSettings(args);
    if (command == QLatin1String("compose"))
        return koruvan::cli::runCompose(args);
    if (command == QLatin1String("order"))
        return koruvan::cli::runOrder(args);
    if (command == QLatin1String("materials"))
        return koruvan::cli::runMaterials(args);
    if (command == QLatin1String("import"))
        return koruvan::cli::runImport(args);
    if (command == QLatin1String("edit"))
        return koruvan::cli::runEdit(args);
    usage();
    return 2;
}
