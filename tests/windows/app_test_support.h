#pragma once
// Starting the six windows for a test and finding their controls by name.

#include "app/app_windows.h"
#include "canvas/design_files.h"
#include "windows/editor/editor_window.h"
#include "windows/launcher/launcher_window.h"
#include "canvas/seal_layout.h"
#include "support/temp_home.h"
#include "canvas/utf8.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace koruvan::testing {

// The program as `main` starts it: windows created in start-up order, the launcher shown.
inline std::unique_ptr<AppWindows> startProgram()
{
    auto windows = std::make_unique<AppWindows>();
    windows->start();
    QApplication::processEvents();
    return windows;
}

template <typename T = QWidget>
T *control(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

inline void click(QWidget &window, const char *name)
{
    QWidget *target = control(window, name);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton);
}

// Writes a design of a size list item as the autosave; unframed when asked.
inline void writeAutosaveDesign(int sizeIndex, bool framed = true)
{
    SealCanvas canvas;
    composeEmptySeal(canvas, sizeIndex);
    if (!framed)
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.planes.BMPARYWAKU[x][y])
                    canvas.planes.BMPARYWAKU[x][y] = canvas.planes.BMPARYINZAI[x][y] = false;
    for (int i = 60; i < 120; ++i)
        canvas.planes.BMPARY1[i][i] = true;
    canvas.ARYTOIMG(canvas.BMP1);
    ASSERT_TRUE(writeImageFile(canvas.BMP1, testHome() + QStringLiteral("koruvan.png"), "PNG"));
}

} // namespace koruvan::testing
