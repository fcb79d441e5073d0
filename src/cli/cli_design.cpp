/*
 * Connects the commands to the design reader and the standard streams. Loading installs the
 * console platform first, so messages shown through it reach stderr, then decodes the file and
 * fills a new canvas. A failure at either step is reported and gives a null pointer.
 */
#include "cli/cli_design.h"

#include "canvas/design_files.h"
#include "canvas/file_safety.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>

namespace koruvan::cli {

namespace {

// Messages of the core land on stderr; the CLI never opens a dialog.
class ConsolePlatform : public HeadlessPlatform
{
public:
    void showMessage(const QString &text) override { complain(text); }
};

// Has static storage because setPlatform is handed its address.
ConsolePlatform consolePlatform;

} // namespace

void useConsolePlatform() { setPlatform(&consolePlatform); }

void complain(const QString &message) { std::fprintf(stderr, "koruvan-cli: %s\n", message.toLocal8Bit().constData()); }

std::unique_ptr<SealCanvas> loadDesign(const QString &path)
{
    useConsolePlatform();
    const DesignPicture file = readDesignFile(path);
    if (file.picture.isNull()) {
        complain(file.failure);
        return nullptr;
    }
    auto canvas = std::make_unique<SealCanvas>();
    if (const FileReadResult read = readDesignPicture(*canvas, file.picture); !read.accepted) {
        complain(read.message);
        return nullptr;
    }
    return canvas;
}

bool writeStandardOutput(const QByteArray &bytes)
{
    // Cleared so that an older error is not reported; if the failed write sets none, EIO stands
    // in.
    errno = 0;
    const size_t written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    // fwrite may only fill the buffer, so a full device can first show up in the flush.
    if (written == static_cast<size_t>(bytes.size()) && std::fflush(stdout) == 0)
        return true;
    complain(QStringLiteral("cannot write the output: %1").arg(systemReason(errno ? errno : EIO)));
    return false;
}

} // namespace koruvan::cli
