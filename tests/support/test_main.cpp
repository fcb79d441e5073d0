// Main of the core test executables: a QGuiApplication (images, fonts and the event loop, but
// no widgets: a widget made by the code under test fails at once) on the offscreen platform.
#include "support/test_run.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    koruvan::testing::chooseOffscreenPlatform();
    QGuiApplication app(argc, argv);
    return koruvan::testing::runTests(argc, argv);
}
