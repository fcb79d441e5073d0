#pragma once
// The few things that block or leave the process: messages, file dialogs, the browser, the
// clipboard, waiting and the home directory. The program uses QtPlatform; tests install a
// recording double, so no test ever blocks on a dialog or opens a browser.

#include <QString>
#include <QUrl>

namespace koruvan {

class Platform
{
public:
    virtual ~Platform() = default;

    virtual void showMessage(const QString &text) = 0;
    // A yes/no question; true for yes (no where nobody can answer).
    virtual bool askYesNo(const QString &text)
    {
        (void)text;
        return false;
    }
    // A chosen file name, or an empty string when the dialog was cancelled.
    virtual QString openFileName(const QString &filter) = 0;
    virtual QString saveFileName(const QString &filter) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
    virtual void setClipboardText(const QString &text) = 0;
    virtual QString clipboardText() = 0;
    // The user's home directory with a trailing separator.
    virtual QString homeDirectory() = 0;
    // Waits about ms milliseconds while the windows stay responsive.
    virtual void wait(int ms) = 0;
    // Shows (true) or takes back (false) the busy pointer while the program blocks on a
    // request; calls nest.
    virtual void setBusy(bool busy) { (void)busy; }
};

// Without windows: messages on stderr, no dialogs (cancelled), no browser, a clipboard of its
// own, the home directory, waiting on the event loop. The command line and any program that
// installs nothing else use it.
class HeadlessPlatform : public Platform
{
public:
    void showMessage(const QString &text) override;
    QString openFileName(const QString &) override { return {}; }
    QString saveFileName(const QString &) override { return {}; }
    bool openUrl(const QUrl &) override { return false; }
    void setClipboardText(const QString &text) override { clipboard_ = text; }
    QString clipboardText() override { return clipboard_; }
    QString homeDirectory() override;
    void wait(int ms) override;

private:
    QString clipboard_;
};

// The platform in use: the one installed last (the windows install QtPlatform, tests their
// double), otherwise a HeadlessPlatform.
Platform &platform();
void setPlatform(Platform *platform); // nullptr: back to the default
// Makes `platform` what platform() gives when nothing is installed (the windowed program's
// QtPlatform); a test's installed double still wins.
void setDefaultPlatform(Platform *platform);

} // namespace koruvan
