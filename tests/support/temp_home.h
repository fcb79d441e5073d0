#pragma once
// Every test runs with HOME (and the settings locations) in a fresh temporary folder; the
// test main installs this for each test.

#include <QString>

namespace koruvan::testing {

// The current test's home directory with a trailing separator.
QString testHome();

} // namespace koruvan::testing
