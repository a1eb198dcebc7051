// GoogleTest on a QApplication (offscreen), for widget tests. The environment
// is made private before anything reads it.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "privateenv.h"

int main(int argc, char** argv) {
    if (OnlyListsTests(argc, argv)) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    UsePrivateHomeOutsideCTest(argv[0]);
    // Offscreen unless a test asks for a real display (runs under xvfb-run).
    const char* qpa = std::getenv("VELMORA_TEST_QPA");
    setenv("QT_QPA_PLATFORM", qpa && *qpa ? qpa : "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
