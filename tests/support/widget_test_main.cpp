// Main of the window tests: a QApplication on the offscreen platform, so the windows can be
// started for real.
#include "support/test_run.h"

#include <QApplication>

int main(int argc, char **argv)
{
    koruvan::testing::chooseOffscreenPlatform();
    QApplication app(argc, argv);
    return koruvan::testing::runTests(argc, argv);
}
