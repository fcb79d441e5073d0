#pragma once
// Test double of the platform seam: records messages, URLs and clipboard text, returns
// scripted file names, and waits without blocking on anything but the event loop.

#include "platform/platform.h"

#include <QStringList>
#include <QList>
#include <QUrl>

namespace koruvan::testing {

class RecordingPlatform : public HeadlessPlatform
{
public:
    void showMessage(const QString &text) override { messages << text; }
    // Records the question; answers from `answers` in order, yes when it is empty.
    bool askYesNo(const QString &text) override
    {
        questions << text;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    QString openFileName(const QString &filter) override;
    QString saveFileName(const QString &filter) override;
    bool openUrl(const QUrl &url) override
    {
        openedUrls << url;
        return true;
    }
    void setClipboardText(const QString &text) override { clipboard = text; }
    QString clipboardText() override { return clipboard; }
    void setBusy(bool busy) override { busyChanges << busy; }

    QStringList messages;
    QStringList questions;
    QList<bool> answers;
    QStringList openFileNames; // answers of the open dialog, in order; "" = cancelled
    QStringList saveFileNames;
    QStringList dialogFilters;
    QList<QUrl> openedUrls;
    QString clipboard;
    QList<bool> busyChanges; // setBusy calls in order
};

// The recording platform installed for the current test (fresh per test).
RecordingPlatform &recorder();

} // namespace koruvan::testing
