// GoogleTest on a Qt GUI event loop (offscreen), for test programs whose code
// reads screens or shows windows. The environment is made private before
// anything reads it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

#include "privateenv.h"

int main(int argc, char** argv) {
    if (OnlyListsTests(argc, argv)) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    UsePrivateHomeOutsideCTest(argv[0]);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
