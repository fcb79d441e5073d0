// Koruvan: design a seal impression, engrave it or order it.
#include "app_windows.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    koruvan::AppWindows windows;
    windows.start();
    return app.exec();
}
