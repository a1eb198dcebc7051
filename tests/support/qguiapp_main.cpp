// GoogleTest on a Qt GUI event loop (offscreen), for test programs whose code
// reads screens or shows windows. The environment is made private before
// anything reads it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

#include "privateenv.h"

// Qt's offscreen platform plug-in never frees the screen it creates; full
// stacks let the leak checker tell those allocations from ours.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n";
}

int main(int argc, char** argv) {
    UsePrivateHomeOutsideCTest(argv[0]);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
