// The client's log categories, one a library: debug lines off unless asked
// for, info lines and warnings on, and what passes reaches the log file (and
// warnings the terminal) through the client's message handler.
#include "shell/logcategories.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>

#include "shell/logrouter.h"
#include "shell/velmoratrace.h"

namespace {

// Checks the log categories from their default levels through the filter rules to the place where
// a passing line ends up. kLibraries pairs each category function with the name it must carry, and
// the tests loop over that table. The fixture routes the message handler into two string lists,
// file and terminal. Rules and handler belong to the whole process, so SetUp begins with empty
// rules and TearDown puts both back.
struct Library {
    const QLoggingCategory& (*category)();
    const char* name;
};

// The loops below check just the categories listed here, so a new library is covered once it has a
// row.
const Library kLibraries[] = {
    {lcShell, "velmora.shell"},
    {lcWidgets, "velmora.widgets"},
    {lcDatabase, "velmora.database"},
    {lcQml, "velmora.qml"},
    {lcIm, "velmora.im"},
    {lcHome, "velmora.home"},
    {lcLogin, "velmora.login"},
    {lcVideo, "velmora.video"},
    {lcQmlPanels, "velmora.qmlpanels"},
    {lcMeeting, "velmora.meeting"},
    {lcSettings, "velmora.settings"},
    {lcUpgrade, "velmora.upgrade"},
    {lcApp, "velmora.app"},
};

class LogCategoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Rules from the environment win over those set here.
        if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")) GTEST_SKIP() << "QT_LOGGING_RULES is set";
        // Empty rules drop what an earlier test set, and the categories fall back to the levels
        // they were defined with.
        QLoggingCategory::setFilterRules(QString());
        LogRouter::install([this](const QString& line) { file << line; },
                           [this](const QString& line) { terminal << line; });
    }
    void TearDown() override {
        // The sinks hold a pointer to this fixture, so they must be gone before it is destroyed.
        // TearDown also runs after a skip in SetUp, when nothing was installed.
        LogRouter::uninstall();
        QLoggingCategory::setFilterRules(QString());
    }

    QStringList file;
    QStringList terminal;
};

TEST_F(LogCategoriesTest, EachLibraryHasItsCategoryWithDebugOffByDefault) {
    for (const Library& l : kLibraries) {
        const QLoggingCategory& c = l.category();
        EXPECT_STREQ(l.name, c.categoryName());
        EXPECT_FALSE(c.isDebugEnabled()) << l.name;
        EXPECT_TRUE(c.isInfoEnabled()) << l.name;
        EXPECT_TRUE(c.isWarningEnabled()) << l.name;
        EXPECT_TRUE(c.isCriticalEnabled()) << l.name;
    }
}

TEST_F(LogCategoriesTest, RulesTurnTheDebugLinesOfAllOrOneLibraryOn) {
    // The star stands for the rest of the name, so this one rule matches all the names in the
    // table.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.*.debug=true"));
    for (const Library& l : kLibraries) EXPECT_TRUE(l.category().isDebugEnabled()) << l.name;

    // setFilterRules replaces the earlier rules and does not add to them, so the other libraries
    // go back to having debug off.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.meeting.debug=true"));
    EXPECT_TRUE(lcMeeting().isDebugEnabled());
    EXPECT_FALSE(lcHome().isDebugEnabled());
    EXPECT_FALSE(lcApp().isDebugEnabled());
}

TEST_F(LogCategoriesTest, TheDebugSwitchTurnsOnTheLibrariesButNotTheHotPathsTrace) {
    LogRouter::enableDebugLines();
    for (const Library& l : kLibraries) EXPECT_TRUE(l.category().isDebugEnabled()) << l.name;
    // velmoraTrace needs a rule of its own: the general switch must not turn it on. The last row
    // of the table in the next test relies on this too.
    EXPECT_FALSE(velmoraTrace().isDebugEnabled());
}

TEST_F(LogCategoriesTest, EachLevelReachesTheLogFileAndTheTerminalAsBefore) {
    struct Case {
        const char* text;
        void (*write)(const char*);
        bool debugRules;
        bool inFile;
        bool onTerminal;
    };
    const Case cases[] = {
        {"a debug line", [](const char* t) { qCDebug(lcMeeting) << t; }, false, false, false},
        {"a debug line asked for", [](const char* t) { qCDebug(lcMeeting) << t; }, true, true, false},
        {"an info line", [](const char* t) { qCInfo(lcMeeting) << t; }, false, true, false},
        {"a warning line", [](const char* t) { qCWarning(lcMeeting) << t; }, false, true, true},
        {"a critical line", [](const char* t) { qCCritical(lcMeeting) << t; }, false, true, true},
        {"a hot path's line", [](const char* t) { qCDebug(velmoraTrace) << t; }, true, false, false},
    };
    for (const Case& c : cases) {
        file.clear();
        terminal.clear();
        if (c.debugRules) LogRouter::enableDebugLines();
        c.write(c.text);
        // The line has been written by now, so resetting the rules does not affect the checks, and
        // the next case starts from the defaults even after one that turned debug on.
        QLoggingCategory::setFilterRules(QString());
        // This has to be an ASSERT, as first() below must not be called on an empty list.
        ASSERT_EQ(c.inFile ? 1 : 0, file.size()) << c.text;
        EXPECT_EQ(c.onTerminal ? 1 : 0, terminal.size()) << c.text;
        if (c.inFile) {
            // The library's name leads the line, so a user's log says where it came from.
            EXPECT_TRUE(file.first().contains(QStringLiteral("velmora.meeting: %1").arg(c.text)))
                << file.first().toStdString();
        }
    }
}

}  // namespace
