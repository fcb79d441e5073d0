#pragma once
// The environment koruvan-cli runs in under test: the test's own, with a private runtime
// folder, so that Qt has nothing to say on stderr about a missing XDG_RUNTIME_DIR and a
// test can count the lines the command writes there.

#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace koruvan::testing {

inline QProcessEnvironment cliEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString runtime = testHome() + QStringLiteral("runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

} // namespace koruvan::testing
