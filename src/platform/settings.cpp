#include "platform/settings.h"

#include <QStandardPaths>

namespace koruvan {

std::unique_ptr<QSettings> programSettings()
{
    // The file is named here, not by the application name: the program, the command line
    // tools and the test executables share it. The folder is looked up on every call, so a
    // test that moves XDG_CONFIG_HOME gets its own file.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettings>(folder + QLatin1String("/koruvan/koruvan.conf"), QSettings::IniFormat);
}

} // namespace koruvan
