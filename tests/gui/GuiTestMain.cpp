// The GUI tests' main: the offscreen platform (no display needed, here or in CI) and one
// application object for every test.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "gui/Appearance.h"

int main(int argc, char** argv) {
    // Set before the application object exists; the programs the tests start inherit it.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    qv::gui::SetUpAppearance(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
