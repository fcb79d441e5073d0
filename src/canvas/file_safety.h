#pragma once
// Writing and opening files so that nothing is lost: the atomic replacement every written
// file goes through, and the checks a name must pass before it is opened for reading.

#include <QByteArray>
#include <QString>

namespace koruvan {

// Replaces the file's contents with bytes, or leaves the old file untouched: the bytes go to
// a temporary file beside it, are flushed to the disk and checked, and only then renamed over
// the old file. Returns an empty string on success, otherwise the reason (the system's own
// words, e.g. "No space left on device"). A symbolic link is followed; a folder or a special
// file is refused. Temporary files left behind by an earlier crash are removed after a
// successful write.
QString replaceFileContents(const QString &path, const QByteArray &bytes);

// The suffix that marks the temporary files of replaceFileContents ("<name>" + suffix +
// six random characters).
inline constexpr char kTemporarySuffix[] = ".koruvan-tmp-";

// What the temporary names of the file called name start with: the name and the suffix, or
// for a name too long for that, a shortened name marked as its own. With the six random
// characters it always fits within the system's file-name limit.
QString temporaryNamePrefix(const QString &name);

// Why path cannot be read as a file: missing, a folder, a special file (a FIFO, a device), or
// a name that is not valid UTF-8 and so cannot be named again; empty for a regular file.
// Never blocks.
QString unreadableReason(const QString &path);

// Lets a write past the file-size limit (ulimit -f) fail with EFBIG, which replaceFileContents
// reports as "file too large", instead of the signal killing the program without a word.
// Called once at the start of every program that writes files.
void reportFileSizeLimitAsError();

// The system's text for an errno value.
QString systemReason(int error);

} // namespace koruvan
