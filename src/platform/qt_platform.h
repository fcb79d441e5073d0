#pragma once
// The platform of the windowed program: message boxes, file dialogs, the desktop's browser,
// the system clipboard and the busy pointer.

#include "platform.h"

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

} // namespace koruvan
