// The upgrade controller: the decision on a check's answer, the relay's
// response mapping, Upgrade during a meeting, which installers may run,
// the install results, and the stale installer of an earlier version.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include "database/cvelmoradb.h"
#include "database/upgradetable.h"
#include "shell/singletonreciver.h"
#include "support/eventwait.h"
#include "upgrade/upgradeimpl.h"
#include "upgrade/upgradequit.h"

namespace {

// What PutInstaller writes, and its MD5 as a version record gives it.
const QByteArray kInstaller = "#!/bin/sh\n";
// Gives the digest as 32 lowercase hexadecimal digits, the form Offer puts into the checksum
// field.
QString Md5Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// One call of the starter hook, recorded instead of launching a process.
struct Started {
    QString program;
    QStringList arguments;
};

// Drives a real UpgradeImpl with its outside effects replaced by recorders: starting a program,
// showing a file, message boxes and quitting. Tests store an offer in the relay, put an installer
// file in place if needed, and then call OnNeedUpdate or emit the relay's signals themselves. The
// relay, the database and the data folder outlive a single test, so each test sets the stored
// values it depends on.
class UpgradeFlow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CVelmoraDb::getInstance()->open());
        // Counts quit requests, so that a successful install does not end the test process.
        upgradequit::setHandler([this] { ++quits; });
        UpgradeImpl::Hooks hooks;
        // The hooks read the fixture's flags at each call, so a test can change the meeting state
        // half-way through.
        hooks.meetingWindowVisible = [this] { return meetingWindow; };
        hooks.inMeeting = [this] { return meeting; };
        // Returns startResult as the outcome of the launch. InstallResults shows the values in
        // use: 0 is started, 3 is refused elevation and 1 is a failure.
        hooks.starter = [this](const QString& program, const QStringList& arguments) {
            started.push_back({program, arguments});
            return startResult;
        };
        hooks.showFile = [this](const QString& path) { shown << path; };
        hooks.information = [this](const MessageBoxInfo& info) { infos.push_back(info); };
        hooks.question = [this](const MessageBoxCustomInfo& info) { questions.push_back(info); };
        impl.setHooks(hooks);
        impl.action()->setNotify(&impl);
    }
    // The handler captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { upgradequit::setHandler({}); }

    // Only stores the offer in the relay; no check or download starts from here. The default
    // checksum matches what PutInstaller writes, so an installer put in place by that method
    // passes the check unless a test gives another value.
    void Offer(const QString& version, const QString& address, const QString& checksum = Md5Of(kInstaller)) {
        UpgradeData data;
        data.code = "0";
        data.versionNum = version;
        data.adress = address;
        data.upgrade = "0";
        data.checksum = checksum;
        singletonReciver::getInstance()->setUpgradeData(data);
    }
    // Writes to the client's own data folder, where the file stays after the test unless the flow
    // deletes it. It sets no execute permission; that is left to the code under test.
    static void PutInstaller(const QString& version) {
        ASSERT_TRUE(QDir().mkpath(downloadClient::dataFolder()));
        QFile f(downloadClient::installerPath(version));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kInstaller);
    }
    // Close-as-cancel is switched off before hiding, so that clearing the prompt away between rows
    // does not count as the user's Cancel.
    void HidePrompt() {
        impl.prompt()->setCloseAsCancel(false);
        impl.prompt()->hide();
    }

    UpgradeImpl impl;
    bool meetingWindow = false;
    bool meeting = false;
    // 0 by default, so a test that does not set it sees the installer start and a quit requested.
    int startResult = 0;
    int quits = 0;
    std::vector<Started> started;
    QStringList shown;
    std::vector<MessageBoxInfo> infos;
    std::vector<MessageBoxCustomInfo> questions;
    // Records the end of a check. The signal's first argument is true only when no upgrade is
    // needed, as ResponseCodesReachTheNotifyInterface shows with code 4.
    QSignalSpy finish{singletonReciver::getInstance(), &singletonReciver::sgl_checkUpgradeFinish};
};

TEST_F(UpgradeFlow, TheDecisionTable) {
    struct Case {
        const char* name;
        int result;
        bool must;
        const char* lastNoPrompt;
        bool promptFlag;
        bool manual;  // set once, never cleared: manual rows come last
        bool prompt;
        bool saysNoAnswer = false;  // the box that the service could not be reached
    };
    // The offer is always 2.0. With "1.0" stored the prompt opens although the flag is set,
    // because the versions differ; with "2.0" stored and the flag set it stays away. The same
    // stored values with must set, or with a manual check, open it again.
    const Case cases[] = {
        {"no answer", 0, false, "", false, false, false},
        {"advised, another version than the one not to prompt", 2, false, "1.0", true, false, true},
        {"advised, that version but the box was unticked", 2, false, "2.0", false, false, true},
        {"advised, that version ticked", 2, false, "2.0", true, false, false},
        {"mandatory ignores the stored box", 2, true, "2.0", true, false, true},
        {"an unknown combination", 5, false, "", false, false, false},
        {"an unknown combination with must", 0, true, "", false, false, false},
        {"advised, ticked, but asked for from the menu", 2, false, "2.0", true, true, true},
        {"no answer to a check asked for from the menu", 0, false, "", false, true, false, true},
    };
    Offer("2.0", "https://h/a.run");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hidden before the spy is cleared, so that nothing the hiding may emit is counted for
        // this row.
        HidePrompt();
        finish.clear();
        infos.clear();
        UpgradeTable::getInstance()->setLastNoPromptVersion(QString::fromLatin1(c.lastNoPrompt));
        UpgradeTable::getInstance()->setPromptUpgrade(c.promptFlag);
        if (c.manual) singletonReciver::getInstance()->setManualCheck(true);
        // True in each row, also for the combinations that lead to no prompt.
        EXPECT_TRUE(impl.OnNeedUpdate(c.result, c.must));
        EXPECT_EQ(c.must, singletonReciver::getInstance()->mustUpdate());
        EXPECT_EQ(c.prompt, impl.prompt()->isVisible());
        // A check either opens the prompt, and then has not finished yet, or finishes at once with
        // false. Doing both or neither would fail here.
        if (c.prompt) {
            EXPECT_TRUE(finish.isEmpty());
            // The do-not-prompt box is offered only for advised updates.
            EXPECT_EQ(!c.must, impl.prompt()->noPromptBox()->isVisible());
        } else {
            ASSERT_EQ(1, finish.size());
            EXPECT_FALSE(finish.at(0).at(0).toBool());
        }
        if (c.saysNoAnswer) {
            ASSERT_EQ(1u, infos.size());
            EXPECT_EQ(infos[0].text, QString::fromUtf8("连接服务器失败,请稍后重试"));
        } else {
            EXPECT_TRUE(infos.empty());
        }
    }
}

TEST_F(UpgradeFlow, ThePromptAndTheProgressOpenInTheMiddleOfTheScreen) {
    // The available area leaves out panels and docks, so this can differ from the centre of the
    // whole screen.
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Nothing listens there: the download only has to start.
    Offer("2.0", "https://127.0.0.1:1/a.run");
    impl.OnNeedUpdate(2, false);
    ASSERT_TRUE(impl.prompt()->isVisible());
    // QRect::center rounds to whole pixels, which can put each axis one off; a sum of 2 allows for
    // that.
    EXPECT_LE((impl.prompt()->frameGeometry().center() - middle).manhattanLength(), 2);
    impl.prompt()->upgradeButton()->click();
    ASSERT_TRUE(impl.progress()->isVisible());
    EXPECT_LE((impl.progress()->frameGeometry().center() - middle).manhattanLength(), 2);
    // Ends the download that the click started, so that it does not run on past the test.
    impl.progress()->cancelButton()->click();
}

TEST_F(UpgradeFlow, ResponseCodesReachTheNotifyInterface) {
    Offer("2.0", "https://h/a.run");
    // The table keeps values from earlier tests. A stored "2.0" with the flag set would suppress
    // the prompt that code 2 has to open.
    UpgradeTable::getInstance()->setLastNoPromptVersion("");
    struct Case {
        int code;
        bool prompt;
        int finishes;
        bool noNeed;
        bool must;
    };
    // Code 1 finishes with false and code 4 with true. Codes 2 and 3 open the prompt instead, with
    // 3 also marking the update as mandatory. The unknown code 7 does nothing: no prompt and no
    // finish.
    for (const Case& c :
         {Case{1, false, 1, false, false}, Case{2, true, 0, false, false}, Case{3, true, 0, false, true},
          Case{4, false, 1, true, false}, Case{7, false, 0, false, false}}) {
        SCOPED_TRACE(c.code);
        HidePrompt();
        // Code 3 sets this in the shared relay, and it would otherwise carry over into the rows
        // after it.
        singletonReciver::getInstance()->setMustUpdate(false);
        finish.clear();
        emit singletonReciver::getInstance()->sgl_upGradeResponse(c.code);
        EXPECT_EQ(c.prompt, impl.prompt()->isVisible());
        // Has to be an ASSERT: the lookup below reads the first recorded signal, which must exist.
        ASSERT_EQ(c.finishes, finish.size());
        if (c.finishes == 1) {
            EXPECT_EQ(c.noNeed, finish.at(0).at(0).toBool());
        }
        EXPECT_EQ(c.must, singletonReciver::getInstance()->mustUpdate());
    }
}

TEST_F(UpgradeFlow, UpgradeWithTheMeetingWindowUpOnlySaysSo) {
    Offer("2.0", "https://h/a.run");
    impl.OnNeedUpdate(2, true);
    // Set only after the prompt is up, as when a meeting opens while the user is still deciding.
    meetingWindow = true;
    // The signal the relay carries for a click on Upgrade, emitted directly.
    emit singletonReciver::getInstance()->sgl_upgradeBtnClk();
    ASSERT_EQ(1u, infos.size());
    EXPECT_EQ(4, infos[0].id);
    // Either language is accepted, so the test does not depend on which one is in force.
    EXPECT_TRUE(infos[0].text == QString::fromUtf8("会议正在进行中,暂不能升级") ||
                infos[0].text == QStringLiteral("A meeting is in progress; upgrade later"));
    EXPECT_FALSE(singletonReciver::getInstance()->isUpgrading());
    // The prompt stays, so the user can still choose Upgrade once the meeting is over.
    EXPECT_TRUE(impl.prompt()->isVisible());
    EXPECT_FALSE(impl.progress()->isVisible());
    EXPECT_TRUE(started.empty());
}

TEST_F(UpgradeFlow, WhichDownloadedInstallersRun) {
    // Runs: started silently, followed by the quit. Shown: no checksum to compare with, so the
    // file is only pointed out to the user. Removed: the checksum does not match and the file is
    // deleted.
    enum Outcome { Runs, Shown, Removed };
    const QString good = Md5Of(kInstaller);
    struct Case {
        const char* address;
        QString checksum;
        Outcome outcome;
    };
    // Whatever the address, only a file that matches its checksum runs.
    const Case cases[] = {
        {"https://h/a.run", good, Runs},
        {"https://h/a.run", " " + good.toUpper() + " ", Runs},
        {"http://h/a.run", good, Runs},
        {"https://h/a.run", "", Shown},
        {"HTTPS://h/a.run", "", Shown},
        {"http://h/a.run", "", Shown},
        {"https://h/a.run", "0123456789abcdef0123456789abcdef", Removed},
    };
    // The second row wraps the digest in spaces and upper-cases it and still runs, so the
    // comparison has to ignore both. The http row runs as well, because the matching checksum
    // decides and not the scheme.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " / " + c.checksum.toStdString());
        started.clear();
        shown.clear();
        infos.clear();
        questions.clear();
        finish.clear();
        quits = 0;
        Offer("2.0", QString::fromLatin1(c.address), c.checksum);
        // Written again for each row, so no row depends on what the one before did to the file.
        PutInstaller("2.0");
        singletonReciver::getInstance()->setUpgrading(true);
        // Stands for a completed download. Nothing is fetched; the flow goes straight to checking
        // the file that was just put in place.
        emit singletonReciver::getInstance()->sgl_downloadFinish();
        if (c.outcome == Removed) {
            // Changed since its download: gone, and the retry box offers
            // a fresh one.
            EXPECT_TRUE(started.empty());
            EXPECT_EQ(0, quits);
            EXPECT_FALSE(QFile::exists(downloadClient::installerPath("2.0")));
            ASSERT_EQ(1u, questions.size());
            EXPECT_EQ(5, questions[0].id);
        } else if (c.outcome == Runs) {
            ASSERT_EQ(1u, started.size());
            EXPECT_EQ(QDir::toNativeSeparators(downloadClient::installerPath("2.0")), started[0].program);
            EXPECT_EQ((QStringList{"/VERYSILENT", "/NORESTART"}), started[0].arguments);
            // The file was written without execute permission, so the flow must have added it
            // before calling the starter.
            EXPECT_TRUE(QFileInfo(started[0].program).isExecutable());
            EXPECT_EQ(1, quits);
            EXPECT_TRUE(shown.isEmpty());
        } else {
            EXPECT_TRUE(started.empty());
            EXPECT_EQ(0, quits);
            EXPECT_EQ(QStringList{downloadClient::installerPath("2.0")}, shown);
            ASSERT_EQ(1u, infos.size());
            // Where it is, also when no file manager opens the folder.
            EXPECT_TRUE(infos[0].text.contains(downloadClient::installerPath("2.0"))) << infos[0].text.toStdString();
            EXPECT_FALSE(singletonReciver::getInstance()->isUpgrading());
            // The check ends when the box is answered.
            EXPECT_EQ(0, finish.size());
            // Answers the box as the user would; only this lets the finish signal out.
            infos[0].callback(MessageBoxReplyYes);
            ASSERT_EQ(1, finish.size());
            // The file stays for the user to look at.
            EXPECT_TRUE(QFile::exists(downloadClient::installerPath("2.0")));
        }
    }
}

TEST_F(UpgradeFlow, InstallResults) {
    Offer("2.0", "https://h/a.run");
    PutInstaller("2.0");
    // Set to true here so that the false read back at the end must come from the successful start.
    UpgradeTable::getInstance()->setPromptUpgrade(true);

    // Refused elevation: the prompt again.
    startResult = 3;
    singletonReciver::getInstance()->setUpgrading(true);
    emit singletonReciver::getInstance()->sgl_downloadFinish();
    EXPECT_TRUE(impl.prompt()->isVisible());
    EXPECT_FALSE(singletonReciver::getInstance()->isUpgrading());
    EXPECT_EQ(0, quits);

    // Failed: the retry box; Cancel ends the check.
    startResult = 1;
    singletonReciver::getInstance()->setUpgrading(true);
    emit singletonReciver::getInstance()->sgl_downloadFinish();
    ASSERT_EQ(1u, questions.size());
    EXPECT_EQ(5, questions[0].id);
    // The upgrade still counts as running while the retry box is open; the answer No is what
    // clears it.
    EXPECT_TRUE(singletonReciver::getInstance()->isUpgrading());
    // Drops signals from the earlier steps, so the count below belongs to Cancel alone.
    finish.clear();
    questions[0].callback(MessageBoxReplyNo);
    ASSERT_EQ(1, finish.size());
    EXPECT_FALSE(singletonReciver::getInstance()->isUpgrading());
    EXPECT_FALSE(impl.prompt()->isVisible());

    // Failed again: Retry is Upgrade once more.
    singletonReciver::getInstance()->setUpgrading(true);
    emit singletonReciver::getInstance()->sgl_downloadFinish();
    ASSERT_EQ(2u, questions.size());
    // Created only now, so it sees nothing but the signal that Retry sends.
    QSignalSpy upgrade(singletonReciver::getInstance(), &singletonReciver::sgl_upgradeBtnClk);
    meetingWindow = true;  // keeps the retried Upgrade from downloading
    questions[1].callback(MessageBoxReplyYes);
    EXPECT_EQ(1, upgrade.size());
    meetingWindow = false;

    // Started: the stored prompt flag goes, and the program quits normally.
    startResult = 0;
    // Shown by hand, so that the check for a hidden prompt below proves that the start closed it.
    impl.prompt()->show();
    emit singletonReciver::getInstance()->sgl_downloadFinish();
    EXPECT_EQ(1, quits);
    EXPECT_FALSE(impl.prompt()->isVisible());
    // Starts as the opposite of the expected value, so a read that left it untouched would fail
    // the test.
    bool prompt = true;
    ASSERT_TRUE(UpgradeTable::getInstance()->promptUpgrade(prompt));
    EXPECT_FALSE(prompt);
}

TEST_F(UpgradeFlow, InAMeetingOnlyTheFirstButtonInstalls) {
    Offer("2.0", "https://h/a.run");
    PutInstaller("2.0");
    meeting = true;
    emit singletonReciver::getInstance()->sgl_downloadFinish();
    // In a meeting the finished download leads to a question instead of a start. No ends the check
    // without running anything; Yes runs the installer and quits.
    ASSERT_EQ(1u, questions.size());
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(questions[0].okText.isEmpty());
    EXPECT_FALSE(questions[0].cancelText.isEmpty());
    finish.clear();
    questions[0].callback(MessageBoxReplyNo);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(1, finish.size());

    // Declining left the installer in place, so the same signal can ask again. The questions add
    // up, which makes the second box index 1.
    emit singletonReciver::getInstance()->sgl_downloadFinish();
    ASSERT_EQ(2u, questions.size());
    questions[1].callback(MessageBoxReplyYes);
    EXPECT_EQ(1u, started.size());
    EXPECT_EQ(1, quits);
}

TEST_F(UpgradeFlow, AnEarlierVersionsInstallerGoesWhenTheNewOneIsThere) {
    startResult = 1;  // stay in the flow
    PutInstaller("1.0");
    PutInstaller("2.0");
    // Lies one level above the data folder, where a stored version of "../keep" could lead if it
    // were used in a path unchecked.
    const QString outside = QDir(downloadClient::dataFolder()).filePath("../keep.run");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    UpgradeTable::getInstance()->setLastVersion("1.0");
    Offer("2.0", "https://h/a.run");
    emit singletonReciver::getInstance()->sgl_downloadFinish();
    // The old file goes although the start of the new one fails, so the clean-up does not depend
    // on a successful install.
    EXPECT_FALSE(QFile::exists(downloadClient::installerPath("1.0")));
    EXPECT_TRUE(QFile::exists(downloadClient::installerPath("2.0")));
    QString last;
    ASSERT_TRUE(UpgradeTable::getInstance()->lastVersion(last));
    // The offered version has replaced the stored one, ready for the next clean-up.
    EXPECT_EQ(QStringLiteral("2.0"), last);

    // A stored version that is not a version names no file to delete.
    UpgradeTable::getInstance()->setLastVersion("../keep");
    emit singletonReciver::getInstance()->sgl_downloadFinish();
    // Only the outside file is checked here: the signal was handled with the malformed version
    // stored, and the file is still there.
    EXPECT_TRUE(QFile::exists(outside));
}

// The relay is shared by the whole process, so the empty state holds only where no earlier test
// has stored an offer or flag in it. Run this one in a fresh process.
TEST(UpgradeRelay, StartsEmptyAndManualCheckSticks) {
    singletonReciver* relay = singletonReciver::getInstance();
    const UpgradeData data = relay->upgradeData();
    for (const QString& field : {data.code, data.versionNum, data.adress, data.upgrade, data.explains, data.checksum})
        EXPECT_TRUE(field.isEmpty());
    EXPECT_FALSE(relay->mustUpdate());
    EXPECT_FALSE(relay->manualCheck());
    EXPECT_FALSE(relay->isUpgrading());
    relay->setManualCheck(true);
    // Clearing has no effect once the flag is set. This is why the decision table puts its manual
    // rows last.
    relay->setManualCheck(false);
    EXPECT_TRUE(relay->manualCheck());
}

}  // namespace
