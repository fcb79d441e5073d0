#pragma once
// The platform of the windowed program: message boxes, file dialogs, the desktop's browser,
// the system clipboard and the busy pointer (with the helper that holds it up).

#include "platform/platform.h"

namespace koruvan {

// The home directory and waiting are the headless platform's.
class QtPlatform : public HeadlessPlatform
{
public:
    void showMessage(const QString &text) override;
    bool askYesNo(const QString &text) override;
    QString openFileName(const QString &filter) override;
    QString saveFileName(const QString &filter) override;
    bool openUrl(const QUrl &url) override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    void setBusy(bool busy) override;
};

// Makes QtPlatform the default platform of this process (the windows call it at start).
void useQtPlatform();

// The busy pointer for as long as it lives: a window holds one around a shop request it
// blocks on, and every way out of the request takes the pointer back.
class BusyPointer
{
public:
    BusyPointer() { platform().setBusy(true); }
    ~BusyPointer() { platform().setBusy(false); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

} // namespace koruvan
