#pragma once
// What the test mains share: the offscreen platform unless another was chosen, and the test
// run itself, with a fresh HOME and a fresh recording platform for each test.

namespace koruvan::testing {

// Chooses the offscreen platform when QT_QPA_PLATFORM is not set; before the application.
void chooseOffscreenPlatform();

// Runs every test (gtest's command line in argc/argv) under the application the main made.
int runTests(int argc, char **argv);

} // namespace koruvan::testing
