#include "cli_design.h"

#include "design_files.h"
#include "platform.h"

#include <QImageReader>

#include <cstdio>

namespace koruvan::cli {

namespace {

// Messages of the core land on stderr; the CLI never opens a dialog.
class ConsolePlatform : public QtPlatform
{
public:
    void showMessage(const QString &text) override { complain(text); }
    QString openFileName(const QString &) override { return {}; }
    QString saveFileName(const QString &) override { return {}; }
    bool openUrl(const QUrl &) override { return false; }
    void setClipboardText(const QString &) override {}
    QString clipboardText() override { return {}; }
};

ConsolePlatform consolePlatform;

} // namespace

void useConsolePlatform() { setPlatform(&consolePlatform); }

void complain(const QString &message)
{
    std::fprintf(stderr, "koruvan-cli: %s\n", message.toLocal8Bit().constData());
}

std::unique_ptr<SealCanvas> loadDesign(const QString &path)
{
    useConsolePlatform();
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        complain(QStringLiteral("%1: %2").arg(path, reader.errorString()));
        return nullptr;
    }
    auto canvas = std::make_unique<SealCanvas>();
    if (!readDesignPicture(*canvas, picture).accepted)
        return nullptr;
    return canvas;
}

} // namespace koruvan::cli
