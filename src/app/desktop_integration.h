#pragma once
// What a desktop expects of a program: Qt's own dialogs in Japanese, the seal icon, windows
// that come back where they were left, and the usual keys for open, save and quit.

#include <QIcon>
#include <QString>

#include <functional>

class QWidget;

namespace koruvan {

// The desktop's name of the program: its desktop entry, icon and metainfo are named so.
inline constexpr char kDesktopId[] = "org.koruvan.Koruvan";

// Loads Qt's Japanese translations (file dialogs, message box buttons) whatever the locale;
// false when they are not installed. Installs them once per process.
bool installJapaneseQtTranslations();

// The seal icon (SVG).
QIcon applicationIcon();

// Puts the window where it was left in an earlier run (kept on a screen) and remembers its
// size and place whenever it is hidden or closed, under the given key in the settings.
void rememberGeometry(QWidget *window, const QString &key);

// Ctrl+O, Ctrl+S and Ctrl+Q while the window is active.
struct FileKeys
{
    std::function<void()> open;
    std::function<void()> save;
    std::function<void()> quit;
};
void addFileKeys(QWidget *window, const FileKeys &keys);

} // namespace koruvan
