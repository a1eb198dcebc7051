// GoogleTest on a QApplication (offscreen), for widget tests. The environment
// is made private before anything reads it.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "privateenv.h"

int main(int argc, char** argv) {
    UsePrivateHomeOutsideCTest(argv[0]);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
