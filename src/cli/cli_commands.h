#pragma once
// The commands of koruvan-cli; each returns the process exit status.
// Exit status 2: bad usage or a file that is not a design / cannot be opened.

#include <QStringList>

namespace koruvan::cli {

int runInfo(const QStringList &args);
int runPreview(const QStringList &args);
int runNc(const QStringList &args);
int runCarve(const QStringList &args);
int runStream(const QStringList &args);
int runCheck(const QStringList &args);
int runStatus(const QStringList &args);
int runJog(const QStringList &args);
int runZero(const QStringList &args);
int runProbe(const QStringList &args);
int runTrace(const QStringList &args);
int runSettings(const QStringList &args);
int runCompose(const QStringList &args);
int runOrder(const QStringList &args);
int runMaterials(const QStringList &args);
int runImport(const QStringList &args);
int runEdit(const QStringList &args);

} // namespace koruvan::cli
