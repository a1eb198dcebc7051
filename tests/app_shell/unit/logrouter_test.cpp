// The client's message routing: debug and info lines reach only the log
// file, warnings and worse the log file and the terminal.
#include "shell/logrouter.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QStringList>

namespace {

// Checks where lines written with Qt's plain logging calls go once the router is installed. The
// fixture gives it two sinks that append to string lists, so a test writes a line and then reads
// what the log file and the terminal would have received. The sinks point to the fixture, which is
// why TearDown uninstalls the router before the fixture is destroyed.
class LogRouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogRouter::install([this](const QString& line) { file << line; },
                           [this](const QString& line) { terminal << line; });
    }
    void TearDown() override { LogRouter::uninstall(); }

    QStringList file;
    QStringList terminal;
};

TEST_F(LogRouterTest, EachLevelReachesItsSinks) {
    struct Case {
        const char* text;
        void (*write)(const char*);
        bool onTerminal;
    };
    const Case cases[] = {
        {"~~~~~MeetingListModel", [](const char* t) { qDebug() << t; }, false},
        {"进入会议", [](const char* t) { qDebug() << QString::fromUtf8(t); }, false},
        {"an info line", [](const char* t) { qInfo() << t; }, false},
        {"a warning line", [](const char* t) { qWarning() << t; }, true},
        {"a critical line", [](const char* t) { qCritical() << t; }, true},
    };
    for (const Case& c : cases) {
        file.clear();
        terminal.clear();
        c.write(c.text);
        const QString text = QString::fromUtf8(c.text);
        // Ends the test when no line came, since first() must not be called on an empty list.
        ASSERT_EQ(1, file.size()) << c.text;
        EXPECT_TRUE(file.first().contains(text)) << c.text;
        EXPECT_EQ(c.onTerminal ? 1 : 0, terminal.size()) << c.text;
        // The count check above does not stop the test when it fails, so the list is tested again
        // before first().
        if (c.onTerminal && !terminal.isEmpty()) {
            EXPECT_TRUE(terminal.first().contains(text)) << c.text;
        }
    }
}

TEST_F(LogRouterTest, UninstallPutsQtsHandlerBack) {
    // TearDown uninstalls once more after this, so a second uninstall has to be accepted.
    LogRouter::uninstall();
    qDebug() << "after uninstall";
    qWarning() << "warning after uninstall";
    EXPECT_TRUE(file.isEmpty());
    EXPECT_TRUE(terminal.isEmpty());
}

TEST_F(LogRouterTest, TheDebugSwitchSendsEveryLineToTheTerminal) {
    // Installs over the fixture's install, with the last argument turned on: a debug line now
    // reaches both lists.
    LogRouter::install([this](const QString& line) { file << line; }, [this](const QString& line) { terminal << line; },
                       true);
    qDebug() << "------------ is not full";
    ASSERT_EQ(1, terminal.size());
    EXPECT_TRUE(terminal.first().contains("is not full"));
    EXPECT_EQ(1, file.size());
}

TEST_F(LogRouterTest, EmptySinksDropTheirShare) {
    // This install replaces the fixture's sinks, so neither list gets a line, not even the
    // warning.
    LogRouter::install({}, {});
    qDebug() << "dropped";
    qWarning() << "dropped too";
    EXPECT_TRUE(file.isEmpty());
    EXPECT_TRUE(terminal.isEmpty());
}

}  // namespace
