// Koruvan: design a seal impression, engrave it or order it.
#include "app/app_windows.h"
#include "canvas/file_safety.h"
#include "app/safe_end.h"
#include "shop/shop_host.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Set before anything writes a file, so it already holds when the windows start.
    koruvan::reportFileSizeLimitAsError();
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    QString error;
    if (!koruvan::takeShopHostOption(args, &error)) {
        std::fprintf(stderr, "koruvan: %s\n", qPrintable(error));
        return 2;
    }
    koruvan::AppWindows windows;
    // Declared after the windows it captures by reference, so it is destroyed first and the
    // default signal handlers are back before the windows go.
    const koruvan::SafeEnd safeEnd([&windows] { windows.keepWorkBeforeEnd(); },
                                   [](int code) { QCoreApplication::exit(code); });
    windows.start();
    return app.exec();
}
