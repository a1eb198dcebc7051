// The controller in a real meeting: the local conference server on a free
// loopback port, engines made through the real host with Kvlink32 and the
// media stand-ins. A host (scripted here) opens the room; the client joins
// with the controller as its in-meeting notification; the host asks to
// speak, opens its microphone, presents, shows a whiteboard and ends the
// meeting; the controller's signals and the window it made follow each step.
// The server also cuts the client's link for real, once taking it back and
// once refusing it.
#include <QPointer>
#include <algorithm>
#include <deque>
#include <memory>
#include <ostream>

#include "actions_join/meetingperson.h"
#include "entry/entrymessagebox.h"
#include "meeting/meetingprocess.h"
#include "meetingclient.h"
#include "meetingfixture.h"
#include "shell/cvllanguagemanager.h"
#include "shell/vlsignaler.h"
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
        EntryMessageBox::setPresenter({});
        m_client.reset();
        m_host2.reset();
        StopPeer();
        VlMeetingStatus::destroyInstance();
    }
    bool Heard(const std::string& line, int ms = 5000) {
        return WaitUntil([&] { return std::find(m_log.begin(), m_log.end(), line) != m_log.end(); }, ms);
    }
    // The scripted host enters, then the client with its signals recorded;
    // the client's meeting window, or null when either could not enter.
    QPointer<MeetingUI> HostThenClientEnter() {
        if (!m_host2->Enter(kNumber)) {
            ADD_FAILURE() << m_host2->engine.notify.Ending();
            return nullptr;
        }
        RecordSignals(m_client->manager, m_log, &m_context);
        if (!m_client->Enter(kNumber)) {
            ADD_FAILURE() << m_client->engine.notify.Ending();
            return nullptr;
        }
        return m_client->manager.getMeetingUi();
    }
    IConfMsgWriter* HostWriter() {
        IConfMsgWriter* w = m_host2->engine.container.GetMsgWriter();
        w->SetSessionID(m_host2->engine.container.GetMainSessionID());
        return w;
    }

    // The window as each reconnect signal left it.
    struct Shown {
        std::string step;
        int loadingMode;
        bool spinning;
        bool visible;
        bool operator==(const Shown& o) const {
            return step == o.step && loadingMode == o.loadingMode && spinning == o.spinning && visible == o.visible;
        }
        friend void PrintTo(const Shown& s, std::ostream* os) {
            *os << s.step << " mode " << s.loadingMode << (s.spinning ? " spinning" : "")
                << (s.visible ? " visible" : "");
        }
    };
    // Connected after the meeting process, so each entry is what the process
    // made of the signal. Also takes the message boxes.
    void ShowScreens() {
        VLSignaler* hub = VLSignaler::getInstance();
        auto note = [this](const char* step) {
            MeetingUI* ui = m_client->manager.getMeetingUi();
            m_screens.push_back(ui ? Shown{step, ui->loadingMode(), ui->loadingWidget()->isSpinning(), ui->isVisible()}
                                   : Shown{step, -9, false, false});
        };
        QObject::connect(hub, &VLSignaler::sig_meeting_reconnectRequest, &m_context, [note] { note("reconnecting"); });
        QObject::connect(hub, &VLSignaler::sig_meeting_reconnectResponse, &m_context,
                         [note](MeetingResponse r) { note(r.success ? "reconnected" : "not reconnected"); });
        QObject::connect(hub, &VLSignaler::sig_meeting_closeRequest, &m_context, [this] { ++m_closeRequests; });
        EntryMessageBox::setPresenter(
            [this](int id, const QString&, const QString& text, bool, EntryMessageBox::Reply r) {
                m_boxes.emplace_back(id, text);
                m_reply = std::move(r);
            });
    }
    static std::vector<DWORD> Sorted(std::vector<DWORD> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::unique_ptr<Person> m_host2;
    std::unique_ptr<Client> m_client;
    Log m_log;
    QObject m_context;
    std::vector<Shown> m_screens;
    std::deque<std::pair<int, QString>> m_boxes;
    EntryMessageBox::Reply m_reply;
    int m_closeRequests = 0;
};

TEST_F(MeetingRoadTest, ControllerFollowsAScriptedHostToTheEnd) {
    Person& host = *m_host2;
    Client& client = *m_client;
    QPointer<MeetingUI> ui = HostThenClientEnter();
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

    // The server drops the client's link and takes it back: the reconnecting
    // screen while the session reconnects by itself, then the meeting goes
    // on in the same window.
    ShowScreens();
    ASSERT_TRUE(m_peer->CutLink(localId, true));
    ASSERT_TRUE(WaitUntil([&] { return m_screens.size() >= 2; }));
    EXPECT_EQ((std::vector<Shown>{{"reconnecting", 2, true, true}, {"reconnected", 2, false, true}}), m_screens);
    EXPECT_TRUE(m_boxes.empty());
    ASSERT_EQ(std::vector<DWORD>({host.id, localId}), Sorted(m_peer->RoomMembers(5001)));
    EXPECT_FALSE(Heard("userLeave " + n(localId), 0));

    // The microphone: a participant's press asks to speak but the button
    // waits for the room, which tells the request back; it follows when the
    // host opens and closes it.
    VLPushButton* mic = ui->getAudioBtn();
    EXPECT_EQ(0, std::max(0, mic->qssState()) % 3);
    mic->click();
    EXPECT_EQ(0, std::max(0, mic->qssState()) % 3);
    ASSERT_TRUE(Heard("userAudioState " + n(localId) + " 1"));
    EXPECT_EQ(1, mic->qssState() % 3);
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

// The server drops the client's link and will not take it back: the session
// gives up reconnecting, the window says so in words and the meeting closes
// on the answer, leaving nothing behind.
TEST_F(MeetingRoadTest, ALinkTheServerWillNotTakeBackClosesTheMeeting) {
    Person& host = *m_host2;
    Client& client = *m_client;
    QPointer<MeetingUI> ui = HostThenClientEnter();
    ASSERT_FALSE(ui.isNull());
    const DWORD localId = client.engine.container.GetUserManager()->GetLocalUserID();
    ASSERT_TRUE(Heard("userEnter " + n(host.id)));
    const WORD mainSession = client.engine.container.GetMainSessionID();
    const size_t serverSessions = m_peer->SessionCount();

    ShowScreens();
    // Cut when the server owes the client nothing: it says goodbye at once
    // rather than taking the link back to deliver the rest first.
    ASSERT_TRUE(m_peer->CutLinkForGoodWhenSent(localId));
    ASSERT_TRUE(WaitUntil([&] { return !m_boxes.empty(); }));
    EXPECT_EQ((std::vector<Shown>{{"reconnecting", 2, true, true}, {"not reconnected", 2, false, true}}), m_screens);
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ(4, m_boxes[0].first);
    EXPECT_EQ(Text("VL10399", "网络重连失败!"), m_boxes[0].second);
    // The client's session is over on both sides; the host stays alone.
    SESSION_INFO info{};
    ISessionManager2* sessions = client.engine.container.GetSessionManager();
    EXPECT_TRUE(FAILED(sessions->GetSessionInfo(mainSession, &info)) || info.state == SESSION_STATE_CLOSED)
        << "the client's session still runs, state " << info.state;
    EXPECT_EQ(serverSessions - 1, m_peer->SessionCount());
    EXPECT_EQ(std::vector<DWORD>{host.id}, m_peer->RoomMembers(5001));
    EXPECT_FALSE(client.manager.isCloseRequested()) << "nothing closes before the answer";

    ASSERT_TRUE(m_reply);
    m_reply(0);
    EXPECT_TRUE(client.manager.isCloseRequested());
    EXPECT_EQ(1, m_closeRequests);
    // What the meeting process does on the close request.
    client.manager.releaseMeeting();
    EXPECT_EQ(nullptr, client.manager.getMeetingUi());
    EXPECT_TRUE(ui.isNull());
}

}  // namespace
