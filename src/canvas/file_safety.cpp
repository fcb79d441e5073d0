#include "canvas/file_safety.h"

#include "canvas/canvas_texts.h"
#include "canvas/utf8.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace koruvan {

namespace {

// The mode a new file gets from open(..., 0666): mkstemp makes 0600 files, which would make
// every replaced file private.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

// A name too long to take the suffix within the system's limit of 255 bytes is cut at a
// character boundary and marked with a hash of the whole name, so two long names sharing
// their beginning still have temporaries of their own.
QString temporaryNamePrefix(const QString &name)
{
    constexpr qsizetype kLongestName = 255;
    constexpr qsizetype kRandomPart = 6;
    const QByteArray whole = QFile::encodeName(name);
    const QByteArray suffix(kTemporarySuffix);
    if (whole.size() + suffix.size() + kRandomPart <= kLongestName)
        return name + QLatin1String(suffix);
    const QByteArray hash = '~' + QCryptographicHash::hash(whole, QCryptographicHash::Sha1).toHex().left(8);
    QString kept = name;
    while (!kept.isEmpty() && QFile::encodeName(kept).size() + hash.size() + suffix.size() + kRandomPart > kLongestName)
        kept.chop(kept.size() >= 2 && kept.at(kept.size() - 1).isLowSurrogate() ? 2 : 1);
    return kept + QLatin1String(hash + suffix);
}

namespace {

// Leftovers of a write that never reached its rename (the program was killed in between).
void removeLeftoverTemporaries(const QString &directory, const QString &name)
{
    // Names are compared as they stand: a file name may hold '*', '?' or '[' itself.
    const QString prefix = temporaryNamePrefix(name);
    const QDir dir(directory);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &candidate : entries)
        if (candidate.size() == prefix.size() + 6 && candidate.startsWith(prefix))
            QFile::remove(dir.filePath(candidate));
}

// Flushes the rename itself: without it, a power cut can bring back the old name.
void syncDirectory(const QByteArray &directory)
{
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void reportFileSizeLimitAsError() { std::signal(SIGXFSZ, SIG_IGN); }

QString systemReason(int error)
{
    const QString words = QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return utf8(canvas_texts::kDiskFull).arg(words);
    case EFBIG:
        return utf8(canvas_texts::kFileTooLarge).arg(words);
    default:
        return words;
    }
}

QString replaceFileContents(const QString &path, const QByteArray &bytes)
{
    QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        info = QFileInfo(info.canonicalFilePath());
    if (info.exists() || info.isSymLink()) {
        if (info.isDir())
            return utf8(canvas_texts::kIsAFolder);
        if (info.exists() && !info.isFile())
            return utf8(canvas_texts::kIsASpecialFile);
    }
    const QString name = info.fileName();
    if (name.contains(QChar::ReplacementCharacter))
        return utf8(canvas_texts::kNameNotUtf8);
    const QString directory = info.absolutePath();
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());

    QByteArray temporary = QFile::encodeName(directory + QLatin1Char('/') + temporaryNamePrefix(name)) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return systemReason(errno);

    struct stat old = {};
    const mode_t mode = ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : newFileMode();
    int failure = 0;
    struct stat written = {};
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0 || ::fstat(fd, &written) != 0)
        failure = errno;
    else if (written.st_size != bytes.size())
        failure = EIO; // the file system kept less than it was given
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temporary.constData());
        return systemReason(failure);
    }
    syncDirectory(QFile::encodeName(directory));
    removeLeftoverTemporaries(directory, name);
    return {};
}

QString unreadableReason(const QString &path)
{
    if (path.contains(QChar::ReplacementCharacter))
        return utf8(canvas_texts::kNameNotUtf8);
    struct stat status = {};
    // stat follows links and never opens the file, so a FIFO cannot block here.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return systemReason(errno);
    if (S_ISDIR(status.st_mode))
        return utf8(canvas_texts::kIsAFolder);
    if (!S_ISREG(status.st_mode))
        return utf8(canvas_texts::kIsASpecialFile);
    return {};
}

} // namespace koruvan
