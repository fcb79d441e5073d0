#pragma once
// The environment koruvan-cli runs in under test: the test's own, without a runtime folder
// (as in a root shell, over ssh or in CI), so that a test counting the lines a command writes
// on stderr also shows that Qt's warning about the missing XDG_RUNTIME_DIR is not among them.

#include <QProcessEnvironment>

namespace koruvan::testing {

inline QProcessEnvironment cliEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    return environment;
}

} // namespace koruvan::testing
