// Every page's values survive a fresh process on the same private home: one
// child process saves them through the page objects, a second one loads them
// again from the stored configuration ("System", "Login", "MsgNotify",
// "Record", "UI" sections, the ini group "Meeting", the share flag and the
// Bramble camera zoom's "picGeometry", "r7VideoZoom" and "resolution").
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include "settings/audiosettingimpl.h"
#include "settings/meetingsettingimpl.h"
#include "settings/messagesettingimpl.h"
#include "settings/normalsettingimpl.h"
#include "settings/r7zoomdemo.h"
#include "settings/r7zoomimpl.h"
#include "settings/recordsettingimpl.h"
#include "settings/sharesettingimpl.h"
#include "settingsfixture.h"

namespace {

const char kPhase[] = "VELMORA_SETTINGS_PHASE";

class SettingsPersistencePhase : public SettingsFixture {};

// Run only as a child of the test below.
TEST_F(SettingsPersistencePhase, Run) {
    const QByteArray phase = qgetenv(kPhase);
    if (phase.isEmpty()) GTEST_SKIP() << "a phase of SettingsPersistence";
    container.SetUserRight(1);
    NormalSettingImpl normal;
    MessageSettingImpl message;
    RecordSettingImpl record;
    ShareSettingImpl share;
    MeetingSettingImpl meeting;
    AudioSettingImpl audio;
    R7ZoomImpl zoom;
    for (QObject* page : std::initializer_list<QObject*>{&normal, &message, &record, &share, &meeting, &audio, &zoom})
        ASSERT_TRUE(QMetaObject::invokeMethod(page, "load"));
    if (phase == "write") {
        normal.setAutoRun(true);
        normal.setAutoLogin(true);
        message.setShowNewMsg(false);
        message.setAutoSaveMsg(true);
        message.setMsgPath("/srv/velmora chat");
        record.onRecordTypeChanged(3);
        record.onRecordQuality(12);
        record.setRecordPath("/srv/velmora rec");
        share.setShareVlWin(false);
        meeting.setJoinMute(true);
        meeting.setApplyTalk(true);
        // On before, off after: the read phase sees what this phase saved.
        UIConfig ui;
        config.ReadUIConfig(ui);
        ui.ShowAVTestWizard = 1;
        config.WriteUIConfig(ui);
        audio.load();
        EXPECT_TRUE(audio.defaultTestAudio());
        audio.setDefaultTestAudio(false);
        zoom.setMaskX(23);
        zoom.setMaskWidth(115);
        zoom.saveZoomSettings(7, QStringLiteral("1920,1080"));
        for (QObject* page : std::initializer_list<QObject*>{&normal, &message, &record, &share, &meeting, &audio})
            ASSERT_TRUE(QMetaObject::invokeMethod(page, "save"));
        return;
    }
    ASSERT_EQ("read", phase);
    EXPECT_TRUE(normal.autoRun());
    EXPECT_TRUE(normal.autoLogin());
    EXPECT_FALSE(message.showNewMsg());
    EXPECT_TRUE(message.autoSaveMsg());
    EXPECT_EQ("/srv/velmora chat", message.msgPath());
    EXPECT_EQ(3, record.recordType());
    EXPECT_EQ(12, record.recordQuality());
    EXPECT_EQ("/srv/velmora rec", record.recordPath());
    EXPECT_FALSE(share.shareVlWin());
    EXPECT_TRUE(meeting.joinMute());
    EXPECT_TRUE(meeting.applyTalk());
    EXPECT_FALSE(audio.defaultTestAudio());
    EXPECT_EQ(QRect(23, 0, 115, 174), R7ZoomDemo::storedRect());
    EXPECT_EQ(7, R7ZoomDemo::storedZoom());
    EXPECT_EQ("1920*1080", zoom.savedResolution());
    EXPECT_EQ(23, zoom.maskX());
    EXPECT_EQ(7, zoom.maskZoom());
}

TEST(SettingsPersistence, ValuesSurviveAFreshProcess) {
    for (const char* phase : {"write", "read"}) {
        SCOPED_TRACE(phase);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kPhase, phase);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=SettingsPersistencePhase.Run", "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(QProcess::NormalExit, child.exitStatus());
        EXPECT_EQ(0, child.exitCode()) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
}

}  // namespace
