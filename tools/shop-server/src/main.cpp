// shop-server: the maker's shop on this machine, for the program, its tests and demos.
//   shop-server [--listen ADDR:PORT] [--data DIR] [--font CODE=FILE]...
// Speaks http and https on one port; logs one line per request on stdout; ends on SIGTERM
// or SIGINT.
#include "shop-server/src/shop_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

bool parseListen(const QString &text, shop_server::ServerOptions &options)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        return false;
    if (host == QLatin1String("localhost"))
        host = QStringLiteral("127.0.0.1");
    if (!options.address.setAddress(host))
        return false;
    options.port = static_cast<quint16>(port);
    return true;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "shop-server: %s\n", qPrintable(message));
    return 2;
}

// Room for a few hundred clients at once: each connection is a descriptor.
void allowManyConnections()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 4096 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max < 4096 ? limit.rlim_max : 4096;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A file that reaches the file size limit is a failed write (EFBIG), answered as such,
    // not the end of the server.
    std::signal(SIGXFSZ, SIG_IGN);
    // The key, the certificate and the orders are the owner's alone.
    ::umask(077);
    allowManyConnections();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("shop-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Koruvan shop on this machine (http and https on one port)."));
    parser.addHelpOption();
    const QCommandLineOption listen(
        QStringLiteral("listen"), QStringLiteral("Address and port (default 127.0.0.1:8640; port 0 picks a free one)."),
        QStringLiteral("ADDR:PORT"), QStringLiteral("127.0.0.1:8640"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Data folder (certificate, shop files)."),
                                  QStringLiteral("DIR"), shop_server::defaultDataFolder());
    const QCommandLineOption font(
        QStringLiteral("font"),
        QStringLiteral("Font file for a typeface (t, i, ko, r, ka, g or its name); repeatable."),
        QStringLiteral("CODE=FILE"));
    parser.addOptions({listen, data, font});
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    shop_server::ServerOptions options;
    if (!parseListen(parser.value(listen), options))
        return fail(QStringLiteral("--listen wants ADDR:PORT, e.g. 127.0.0.1:8640"));
    options.dataFolder = parser.value(data);
    for (const QString &override : parser.values(font)) {
        QString error;
        if (!koruvan::lettering::parseFontOverride(override, options.fonts, &error))
            return fail(QStringLiteral("--font %1: %2").arg(override, error));
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return fail(QStringLiteral("cannot set up signal handling"));
    QSocketNotifier stopper(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    shop_server::ShopServer server(options);
    QString error;
    if (!server.start(&error))
        return fail(error);
    // The first line tells scripts and tests where the server is.
    std::printf("shop-server listening on %s:%u (http and https), data in %s\n", qPrintable(options.address.toString()),
                server.port(), qPrintable(options.dataFolder));
    std::fflush(stdout);

    const int status = QCoreApplication::exec();
    std::printf("shop-server stopped\n");
    std::fflush(stdout);
    return status;
}
