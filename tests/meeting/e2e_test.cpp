// The controller in a real meeting: the local conference server on a free
// loopback port, engines made through the real host with Kvlink32 and the
// media stand-ins. A host (scripted here) opens the room; the client joins
// with the controller as its in-meeting notification; the host asks to
// speak, opens its microphone, presents, shows a whiteboard and ends the
// meeting; the controller's signals and the window it made follow each step.
#include <QPointer>
#include <algorithm>
#include <memory>

#include "actions_join/meetingperson.h"
#include "entry/meetingprocess.h"
#include "meetingclient.h"
#include "meetingfixture.h"
#include "shell/cvllanguagemanager.h"
#include "widgets/vllabel.h"
#include "widgets/vlloadingwidget.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

using namespace meetingtest;
using joinengine::JoinEngine;
using joinengine::Person;
using joinengine::WaitUntil;

namespace {

QString Text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

class MeetingRoadTest : public joinengine::PeerTest {
protected:
    void SetUp() override {
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        StartPeer(kConfig);
        m_host2 = std::make_unique<Person>();
        m_client = std::make_unique<Client>();
        ASSERT_TRUE(m_host2->engine.Init(m_host, m_peer->AddrLink(), u"alice"));
        m_host2->engine.SetAccount("alice-pw");
        ASSERT_TRUE(m_client->engine.Init(m_host, m_peer->AddrLink(), u"Guest"));
    }
    void TearDown() override {
        m_client.reset();
        m_host2.reset();
        StopPeer();
        VlMeetingStatus::destroyInstance();
    }
    bool Heard(const std::string& line) {
        return WaitUntil([&] { return std::find(m_log.begin(), m_log.end(), line) != m_log.end(); });
    }
    IConfMsgWriter* HostWriter() {
        IConfMsgWriter* w = m_host2->engine.container.GetMsgWriter();
        w->SetSessionID(m_host2->engine.container.GetMainSessionID());
        return w;
    }

    std::unique_ptr<Person> m_host2;
    std::unique_ptr<Client> m_client;
    Log m_log;
    QObject m_context;
};

TEST_F(MeetingRoadTest, ControllerFollowsAScriptedHostToTheEnd) {
    Person& host = *m_host2;
    Client& client = *m_client;
    ASSERT_TRUE(host.Enter(kNumber)) << host.engine.notify.Ending();
    RecordSignals(client.manager, m_log, &m_context);
    ASSERT_TRUE(client.Enter(kNumber)) << client.engine.notify.Ending();
    QPointer<MeetingUI> ui = client.manager.getMeetingUi();
    ASSERT_FALSE(ui.isNull());
    EXPECT_TRUE(client.engine.container.IsInMeeting());
    const std::string hostId = n(host.id);
    const DWORD localId = client.engine.container.GetUserManager()->GetLocalUserID();

    // The window is up with the number grouped 3-3-rest and the room's title.
    EXPECT_TRUE(ui->isVisible());
    EXPECT_EQ(Text("VL10077", "会议 ID:") + QStringLiteral("123-456-789"), ui->titleBar()->logoLabel()->text());
    EXPECT_EQ(QStringLiteral("Weekly"), ui->meetingTitle());

    ASSERT_TRUE(Heard("userEnter " + n(localId)));
    ASSERT_TRUE(Heard("userEnter " + hostId));
    EXPECT_FALSE(VlMeetingStatus::getInstance()->isHost());

    // A dropped link: the reconnecting screen until the session is back,
    // then the meeting goes on in the same window.
    const WORD mainSession = client.engine.container.GetMainSessionID();
    client.main.OnSessionReconnecting(mainSession);
    EXPECT_EQ(2, ui->loadingMode());
    EXPECT_TRUE(ui->loadingWidget()->isSpinning());
    EXPECT_TRUE(ui->isVisible());
    client.main.OnSessionReconnected(mainSession);
    EXPECT_FALSE(ui->loadingWidget()->isSpinning());
    EXPECT_TRUE(ui->isVisible());

    // The microphone: a participant's press asks to speak but the button
    // waits for the room; it follows when the host opens and closes it.
    VLPushButton* mic = ui->getAudioBtn();
    EXPECT_EQ(0, std::max(0, mic->qssState()) % 3);
    mic->click();
    EXPECT_EQ(0, std::max(0, mic->qssState()) % 3);
    HostWriter()->WriteUserAudioState(localId, 0, 2);
    ASSERT_TRUE(Heard("userAudioState " + n(localId) + " 2"));
    EXPECT_EQ(2, mic->qssState() % 3);
    HostWriter()->WriteUserAudioState(localId, 0, 0);
    ASSERT_TRUE(Heard("userAudioState " + n(localId) + " 0"));
    EXPECT_EQ(0, mic->qssState() % 3);

    HostWriter()->WriteUserAudioState(host.id, 0, 1);
    ASSERT_TRUE(Heard("userAudioState " + hostId + " 1"));
    HostWriter()->WriteUserAudioState(host.id, 0, 2);
    ASSERT_TRUE(Heard("userAudioState " + hostId + " 2"));

    HostWriter()->WriteUserDataState(host.id, 2);
    ASSERT_TRUE(Heard("userDataState " + hostId + " 2"));
    EXPECT_TRUE(Heard("hostNotifySignal " + hostId));

    RoomWndState board;
    board.DataActive = 10;
    HostWriter()->WriteWndState(board, {}, 0);
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& l : m_log)
            if (l.rfind("wndState 1 10", 0) == 0) return true;
        return false;
    }));
    // Not the presenter: the whiteboard page and its save button show.
    EXPECT_TRUE(ui->isDataShown());
    EXPECT_TRUE(ui->whiteboardPage()->isVisible());
    EXPECT_TRUE(ui->clientSaveWBBtn()->isVisible());

    HostWriter()->WriteCloseRoom(0, "Host close the room");
    ASSERT_TRUE(Heard("closeRequest roomClosed=1"));
    EXPECT_TRUE(client.manager.isRoomClosed());

    // What the meeting process does on the close request.
    client.manager.releaseMeeting();
    EXPECT_EQ(nullptr, client.manager.getMeetingUi());
    EXPECT_TRUE(ui.isNull());
}

}  // namespace
