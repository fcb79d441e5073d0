// Composing a name seal through the local shop server: the request, the GIF, the planes.
// Goal: under 150 ms for a two-line name on a 15 mm seal.
#include "shop/name_composer.h"
#include "shop/shop_host.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <csignal>

using namespace koruvan;

namespace {

// The shop server on a free port, and a home folder of its own in a temporary folder
// (koruvan.gif goes there).
class Stand
{
public:
    Stand()
    {
        static int argc = 1;
        static char name[] = "compose_bench";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        // The log goes to a file: a pipe nobody reads would stall the server after a while.
        const QString log = data_.filePath(QStringLiteral("log"));
        server_.setStandardOutputFile(log);
        server_.start(QStringLiteral(KORUVAN_SHOP_SERVER), {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                                            QStringLiteral("--data"), data_.path()});
        static const QRegularExpression announced(QStringLiteral("listening on (127\\.0\\.0\\.1:\\d+)"));
        for (int wait = 0; wait < 300 && !ready_; ++wait) {
            QThread::msleep(100);
            QFile file(log);
            const auto match =
                announced.match(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
            if (match.hasMatch()) {
                setShopHostOverride(match.captured(1));
                ready_ = true;
            }
        }
    }
    ~Stand()
    {
        ::kill(static_cast<pid_t>(server_.processId()), SIGTERM);
        server_.waitForFinished(10000);
    }
    bool ready() const { return ready_; }
    QString home() const { return home_.path() + QLatin1Char('/'); }

private:
    QTemporaryDir home_, data_;
    QProcess server_;
    bool ready_ = false;
};

void BM_ComposeThroughTheShop(benchmark::State &state)
{
    Stand stand;
    if (!stand.ready()) {
        state.SkipWithError("the shop server did not start");
        return;
    }
    const NameSealInputs name{QStringLiteral("渡邊"), QStringLiteral("響子"), static_cast<int>(state.range(0)), 0, 4};
    SealCanvas canvas;
    for (auto _ : state) {
        const CompositionOutcome outcome = composeNameSeal(canvas, name, stand.home());
        if (outcome.lettering != CompositionOutcome::Lettering::FromShop) {
            state.SkipWithError(outcome.problem.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(canvas.BMP1.constBits());
    }
}
BENCHMARK(BM_ComposeThroughTheShop)
    ->DenseRange(0, 5, 1)
    ->ArgName("typeface")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
