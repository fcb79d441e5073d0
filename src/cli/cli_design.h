#pragma once
// Loading a design file for a CLI command: the same decoding as the editor's Open, with the
// program's messages going to stderr.

#include "canvas/seal_planes.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace koruvan::cli {

// The design in the file, or nullptr after a message on stderr (foreign or unreadable).
std::unique_ptr<SealCanvas> loadDesign(const QString &path);

// Sends the core's messages to stderr from now on (no dialogs).
void useConsolePlatform();

// Writes bytes to stdout and flushes them; a failed write (a full device, a closed pipe) is
// reported on stderr and gives false.
bool writeStandardOutput(const QByteArray &bytes);

// Prints to stderr.
void complain(const QString &message);

} // namespace koruvan::cli
