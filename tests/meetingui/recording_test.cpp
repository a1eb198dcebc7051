// The recording bar and the meeting window's recording indicator and saved
// tip, against a recorder double: pause and continue, stop with its saved
// message and folder link, the indicator's states over light and dark
// pages, and the saved tip once per recording that left a file.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "../support/languagetext.h"
#include "devices/meetingstator.h"
#include "entry/r7meetingui.h"
#include "meetinguifixture.h"
#include "panels/qml/meetingfunction.h"
#include "shell/vlsignaler.h"
#include "tools/meetingtoolbar.h"
#include "tools/recordui.h"
#include "tools/recorduiform.h"
#include "vlclock/vldelaytimer.h"
#include "vlclock/vlmanualclock.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"

namespace {

using testsupport::text;

// A recorded file: `bytes` long (0: empty).
std::u16string recordedFile(const QTemporaryDir& dir, int bytes) {
    const QString path = dir.filePath(QStringLiteral("meeting.vrec"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(bytes, 'r'));
    file.close();
    return path.toStdU16String();
}

class RecordingTest : public MeetingUiTest {
protected:
    void SetUp() override {
        MeetingUiTest::SetUp();
        clock = std::make_unique<VLManualClock>();
        makeWindow();  // its timers on the manual clock
        bar = std::make_unique<RecordUi>();
        bar->setDataContainer(&container);
        bar->setFolderOpener([this](const QString& path) {
            opened.push_back(path);
            return folderShown;
        });
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        bar.reset();
        MeetingUiTest::TearDown();
        clock.reset();
    }
    QPushButton* pauseBtn() const { return bar->form()->btnPauseRecord; }
    VLLabel* indicator() const { return d()->m_recordeTipLabel; }

    std::unique_ptr<VLManualClock> clock;
    std::unique_ptr<RecordUi> bar;
    QTemporaryDir dir;
    std::vector<QString> opened;
    bool folderShown = true;  // what the folder opener answers
};

}  // namespace

// The bar's form and texts as the style sheet and the user see them.
TEST_F(RecordingTest, BarFormAndTexts) {
    EXPECT_EQ(bar->objectName(), QStringLiteral("RecordUi"));
    EXPECT_EQ(bar->size(), QSize(72, 62));
    EXPECT_EQ(pauseBtn()->geometry(), QRect(1, 1, 70, 30));
    EXPECT_EQ(bar->form()->btnStopRecord->geometry(), QRect(1, 31, 70, 30));
    EXPECT_EQ(bar->windowTitle(), text("VL10224", "录制"));
    EXPECT_EQ(pauseBtn()->text(), text("VL10298", "暂停"));
    EXPECT_EQ(bar->form()->btnStopRecord->text(), text("VL10124", "停止"));
    EXPECT_TRUE(bar->saveLabel()->text().startsWith(text("VL10226", "录制文件已保存,打开") + QStringLiteral("<a ")));
    EXPECT_TRUE(bar->saveLabel()->text().endsWith(text("VL10000", "  文件夹查看") + QStringLiteral("</a>")));
}

// Pause while recording, then again: 2 -> 1 -> 2, the text alternating;
// each click closes the bar and asks for the indicator.
TEST_F(RecordingTest, PauseAndContinueAlternate) {
    container.recorder.state = 2;
    QSignalSpy refreshes(VLSignaler::getInstance(), &VLSignaler::sig_flustRecordTip);
    bar->showPopup();
    pauseBtn()->click();
    EXPECT_EQ(container.recorder.state, 1);
    EXPECT_EQ(pauseBtn()->text(), text("VL10389", "继续"));
    EXPECT_FALSE(bar->isVisible());
    pauseBtn()->click();
    EXPECT_EQ(container.recorder.state, 2);
    EXPECT_EQ(pauseBtn()->text(), text("VL10298", "暂停"));
    EXPECT_EQ(refreshes.count(), 2);

    // A language switch while paused shows "Pause" again.
    pauseBtn()->click();
    bar->onLanguageChanged();
    EXPECT_EQ(pauseBtn()->text(), text("VL10298", "暂停"));

    // Without a recorder the buttons do nothing and the bar stays open.
    container.withRecorder = false;
    bar->showPopup();
    pauseBtn()->click();
    bar->form()->btnStopRecord->click();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(refreshes.count(), 3);
}

// Stop shows the saved message for 2000 ms; its link opens the folder and
// closes the message at once. A recording that left no data is not
// announced as saved.
TEST_F(RecordingTest, StopShowsTheSavedMessage) {
    container.recorder.state = 2;
    container.recorder.path = recordedFile(dir, 64);
    bar->form()->btnStopRecord->click();
    EXPECT_EQ(container.recorder.stops, 1);
    EXPECT_TRUE(bar->saveLabel()->isVisible());
    clock->advance(1999);
    EXPECT_TRUE(bar->saveLabel()->isVisible());
    clock->advance(1);
    EXPECT_FALSE(bar->saveLabel()->isVisible());

    container.recorder.state = 2;
    bar->form()->btnStopRecord->click();
    clock->advance(500);
    emit bar->saveLabel()->linkActivated(QStringLiteral("ignored"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QString::fromStdU16String(container.recorder.path));
    EXPECT_FALSE(bar->saveLabel()->isVisible());
    EXPECT_FALSE(bar->hideTimer()->isActive());

    for (int bytes : {-1, 0}) {
        SCOPED_TRACE(bytes);
        container.recorder.state = 2;
        container.recorder.path =
            bytes < 0 ? dir.filePath(QStringLiteral("missing")).toStdU16String() : recordedFile(dir, bytes);
        bar->form()->btnStopRecord->click();
        EXPECT_FALSE(bar->saveLabel()->isVisible());
    }
}

// Where no program can show the folder (no file manager), the message says
// where the file is and stays until clicked away; the next recording's
// message is the saved one again.
TEST_F(RecordingTest, WithoutAFileManagerTheSavedMessageSaysWhereTheFileIs) {
    folderShown = false;
    container.recorder.state = 2;
    container.recorder.path = recordedFile(dir, 64);
    const QString file = QDir::toNativeSeparators(QString::fromStdU16String(container.recorder.path));
    bar->form()->btnStopRecord->click();
    const QString saved = bar->saveLabel()->text();
    emit bar->saveLabel()->linkActivated(QStringLiteral("ignored"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(bar->saveLabel()->isVisible());
    EXPECT_EQ(bar->saveLabel()->text(),
              text("VL90897", "录制文件已保存到 %1，但没有程序能打开它所在的文件夹。").arg(file.toHtmlEscaped()));
    EXPECT_FALSE(bar->hideTimer()->isActive());
    clock->advance(5000);
    EXPECT_TRUE(bar->saveLabel()->isVisible());

    bar->saveLabel()->hide();
    container.recorder.state = 2;
    bar->form()->btnStopRecord->click();
    EXPECT_EQ(bar->saveLabel()->text(), saved);
}

// The indicator: the recorder's state, plus 2 over a whiteboard or a viewed
// screen; nothing while no tip is pending.
TEST_F(RecordingTest, IndicatorFollowsTheRecorder) {
    struct Case {
        int state;
        int vncState;
        bool dataShared;
        int expected;
    } cases[] = {
        {2, 0, false, 2}, {1, 0, false, 1}, {2, 2, false, 4}, {1, 2, false, 3}, {2, 0, true, 4}, {1, 0, true, 3},
    };
    MeetingToolbar toolbar;
    toolbar.setDataContainer(&container);
    window->setMeetingToolbar(&toolbar);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state * 100 + c.vncState * 10 + c.dataShared);
        container.recorder.state = c.state;
        d()->m_vncState = c.vncState;
        d()->m_dataShared = c.dataShared;
        host.recordTipPending = true;
        const int refreshes = toolbar.recordBtnRefreshes();
        window->flustRecordTip();
        EXPECT_EQ(indicator()->qssState(), c.expected);
        EXPECT_FALSE(indicator()->isHidden());
        EXPECT_TRUE(host.recordTipPending);
        EXPECT_EQ(toolbar.recordBtnRefreshes(), refreshes + 1);
        // The pause button shows continue while paused.
        EXPECT_EQ(toolbar.recordPauseBtn()->qssState(), c.state == 1 ? 1 : 0);
    }
    window->setMeetingToolbar(nullptr);

    host.recordTipPending = false;
    container.recorder.state = 2;
    d()->m_vncState = 0;
    d()->m_dataShared = false;
    indicator()->hide();
    window->flustRecordTip();
    EXPECT_TRUE(indicator()->isHidden());
}

// A recording that ended shows the saved tip once, for 2000 ms, and hides
// the indicator; a failed one (no file, or an empty one) shows no tip.
TEST_F(RecordingTest, SavedTipOncePerRecording) {
    for (int bytes : {64, 0, -1}) {
        SCOPED_TRACE(bytes);
        container.recorder.path = bytes < 0 ? std::u16string() : recordedFile(dir, bytes);
        container.recorder.state = 2;
        host.recordTipPending = true;
        window->flustRecordTip();
        EXPECT_FALSE(indicator()->isHidden());
        container.recorder.state = 0;
        window->flustRecordTip();
        EXPECT_TRUE(indicator()->isHidden());
        EXPECT_FALSE(host.recordTipPending);
        EXPECT_EQ(d()->m_recordSavedTip->isVisible(), bytes > 0);
        clock->advance(2000);
        EXPECT_FALSE(d()->m_recordSavedTip->isVisible());
        // Not pending any more: a second refresh shows nothing.
        window->flustRecordTip();
        EXPECT_FALSE(d()->m_recordSavedTip->isVisible());
    }
}

// The toolbar's start button starts a recording and marks the tip pending;
// pause and stop take its place while the recording runs.
TEST_F(RecordingTest, ToolbarButtonStartsARecording) {
    MeetingToolbar toolbar;
    MeetingFunction checks;
    toolbar.setDataContainer(&container);
    toolbar.setMeetingServices(&host, &checks);
    toolbar.setRecordUi(bar.get());
    toolbar.show();
    toolbar.recordBtn()->click();
    EXPECT_EQ(container.recorder.state, 2);
    EXPECT_TRUE(host.recordTipPending);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(toolbar.recordBtn()->isHidden());
    EXPECT_FALSE(toolbar.recordStopBtn()->isHidden());
    toolbar.recordStopBtn()->click();
    EXPECT_EQ(container.recorder.state, 0);
    EXPECT_FALSE(toolbar.recordBtn()->isHidden());
}

// Stopped from the bar, the bar's message (with its link) is the one shown:
// the window adds no second one.
TEST_F(RecordingTest, OneSavedMessageAfterTheBarsStop) {
    container.recorder.path = recordedFile(dir, 64);
    container.recorder.state = 2;
    host.recordTipPending = true;
    window->flustRecordTip();
    bar->form()->btnStopRecord->click();
    ASSERT_TRUE(bar->saveLabel()->isVisible());
    window->flustRecordTip();
    EXPECT_FALSE(d()->m_recordSavedTip->isVisible());
    EXPECT_TRUE(indicator()->isHidden());
    EXPECT_FALSE(host.recordTipPending);
    clock->advance(2000);
}

// Device mode stops a running recording and hides the recording button;
// back on the PC the button returns.
TEST_F(RecordingTest, DeviceModeStopsTheRecording) {
    container.addUser(7, 2, 0, true);
    container.users.SetLocalHostID(7);
    container.inMeeting = true;
    MeetingToolbar toolbar;
    toolbar.setDataContainer(&container);
    window->setMeetingToolbar(&toolbar);
    container.recorder.state = 1;
    toolbar.hideRecordBtn(false);
    ASSERT_FALSE(toolbar.recordStopBtn()->isHidden());
    QSignalSpy refreshes(VLSignaler::getInstance(), &VLSignaler::sig_flustRecordTip);
    R7::R7DeviceInfo device;
    device.r7id = 123456789;
    device.name = "Room A";
    device.ip = "10.0.0.7";
    MeetingStator::getInstance()->setR7DeviceInfos({device});
    MeetingStator::getInstance()->setR7Control(device.r7id);
    MeetingStator::getInstance()->setR7Meeting(device.r7id);
    window->switchToR7Mode(true);
    // The device panel names the device and its address once prefixed.
    EXPECT_EQ(QStringLiteral("IP:10.0.0.7"),
              d()->m_r7MeetingUi->findChild<QLabel*>(QStringLiteral("R7IPLabel"))->text());
    MeetingStator::getInstance()->reset();
    EXPECT_EQ(container.recorder.stops, 1);
    EXPECT_EQ(refreshes.count(), 1);
    EXPECT_TRUE(toolbar.recordStopBtn()->isHidden());
    EXPECT_TRUE(toolbar.recordPauseBtn()->isHidden());
    EXPECT_TRUE(toolbar.recordBtn()->isHidden());
    window->switchToR7Mode(false);
    EXPECT_FALSE(toolbar.recordBtn()->isHidden());
    EXPECT_EQ(container.recorder.stops, 1);
    window->setMeetingToolbar(nullptr);
}
