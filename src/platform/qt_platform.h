#pragma once
// The platform of the windowed program: message boxes, file dialogs, the desktop's browser,
// the system clipboard and the busy pointer.

#include "platform.h"

namespace koruvan {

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

// Makes QtPlatform the default platform of this process (the windows call it at start).
void useQtPlatform();

} // namespace koruvan
