// GoogleTest on a Qt event loop, for test programs whose code posts to a
// QObject (the event sink's window, timers). The environment is made private
// before anything reads it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

#include "privateenv.h"

int main(int argc, char** argv) {
    if (OnlyListsTests(argc, argv)) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    UsePrivateHomeOutsideCTest(argv[0]);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
