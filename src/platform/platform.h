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

// The platform in use; QtPlatform unless a test installed another.
Platform &platform();
void setPlatform(Platform *platform); // nullptr restores QtPlatform

class QtPlatform : public Platform
{
public:
    void showMessage(const QString &text) override;
    bool askYesNo(const QString &text) override;
    QString openFileName(const QString &filter) override;
    QString saveFileName(const QString &filter) override;
    bool openUrl(const QUrl &url) override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    QString homeDirectory() override;
    void wait(int ms) override;
    void setBusy(bool busy) override;
};

} // namespace koruvan
