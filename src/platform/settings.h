#pragma once
// The program's settings file ($XDG_CONFIG_HOME/koruvan/koruvan.conf), the same for the windows,
// the command line tools and the tests (which point XDG_CONFIG_HOME at a fresh folder).

#include <QSettings>
#include <memory>

namespace koruvan {

std::unique_ptr<QSettings> programSettings();

} // namespace koruvan
