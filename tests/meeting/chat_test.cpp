// The meeting chat end to end on the local conference server: the client as
// the program runs it (alice, the host, with her meeting window and its chat
// panel) and two scripted participants. What the panel sends is what the
// server sees; what others send arrives in their font and colour with
// emoticons as pictures; a private message reaches only its receiver; a live
// user's chat comes in and an answer goes out as a live-user message; a
// participant whose room has public chat off sends nothing to everyone.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "actions_join/meetingperson.h"
#include "conferencepeer.h"
#include "database/cvelmoradb.h"
#include "meeting/meetingui.h"
#include "meetingclient.h"
#include "meetingfixture.h"
#include "panels/chatui.h"
#include "tools/cchatdisplayer.h"
#include "velmora_test_paths.h"
#include "widgets/vltoast.h"

using namespace meetingtest;
using joinengine::Person;
using joinengine::WaitUntil;

namespace {

const DWORD kRoomId = 5001;

class ChatRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        ASSERT_TRUE(CVelmoraDb::getInstance()->open());
        m_factory = joinengine::MakePluginHost(testpaths::BinDir());
        ASSERT_NE(nullptr, m_factory);
        conferencepeer::ConferencePeerConfig config;
        std::string error;
        ASSERT_TRUE(config.Parse(kConfig, &error)) << error;
        m_peer = std::make_unique<conferencepeer::ConferencePeer>(m_factory, config);
        conferencepeer::Options options;
        options.observe = [this](DWORD sender, const TiXmlElement& cmd) {
            if (joinengine::CmdId(cmd) != 6512) return;
            auto val = [&cmd](const char* name) {
                const TiXmlElement* e = cmd.FirstChildElement(name);
                const char* v = e ? e->Attribute("val") : nullptr;
                return std::string(v ? v : "-");
            };
            std::lock_guard<std::mutex> guard(m_seenMu);
            m_chats.push_back(std::to_string(sender) + " to " + val("DstUserID") + " type " + val("DstUserType") +
                              " color " + val("Color"));
        };
        ASSERT_TRUE(m_peer->Start(options));
        m_host = std::make_unique<Client>();
        ASSERT_TRUE(m_host->engine.Init(m_factory, m_peer->AddrLink(), u"alice"));
        m_host->engine.SetAccount("alice-pw");
        ASSERT_TRUE(m_host->Enter(kNumber)) << m_host->engine.notify.Ending();
        for (auto* p : {&m_bob, &m_carol}) {
            *p = std::make_unique<Person>();
            ASSERT_TRUE((*p)->engine.Init(m_factory, m_peer->AddrLink(), p == &m_bob ? u"Bob" : u"Carol"));
            ASSERT_TRUE((*p)->Enter(kNumber)) << (*p)->engine.notify.Ending();
        }
        ASSERT_TRUE(WaitUntil([&] { return m_peer->RoomMembers(kRoomId).size() == 3; }));
        MeetingUI* ui = m_host->manager.getMeetingUi();
        ASSERT_NE(nullptr, ui);
        m_chat = ui->findChild<ChatUI*>();
        ASSERT_NE(nullptr, m_chat);
        ASSERT_TRUE(WaitUntil([&] { return m_chat->receivers()->count() == 3; })) << m_chat->receivers()->count();
    }
    void TearDown() override {
        m_carol.reset();
        m_bob.reset();
        m_host.reset();
        m_peer.reset();
        if (m_factory) m_factory->Release();
        VlMeetingStatus::destroyInstance();
    }
    DWORD HostId() { return m_host->engine.container.GetUserManager()->GetLocalUserID(); }
    bool Chat(const std::string& line) {
        return WaitUntil([&] {
            std::lock_guard<std::mutex> guard(m_seenMu);
            return std::find(m_chats.begin(), m_chats.end(), line) != m_chats.end();
        });
    }
    size_t ChatsFrom(DWORD sender) {
        std::lock_guard<std::mutex> guard(m_seenMu);
        return static_cast<size_t>(std::count_if(m_chats.begin(), m_chats.end(), [&](const std::string& s) {
            return s.rfind(std::to_string(sender) + " ", 0) == 0;
        }));
    }
    static void Send(ChatUI* chat, const QString& text) {
        chat->input()->setPlainText(text);
        chat->sendButton()->click();
    }
    static void Pick(ChatUI* chat, const QString& key) {
        chat->receivers()->setCurrentIndex(chat->receivers()->findData(key));
    }
    static bool Heard(Person& p, const std::string& line) {
        return WaitUntil([&] { return p.heard.Has(line); });
    }

    IComponentFactory* m_factory = nullptr;
    std::unique_ptr<conferencepeer::ConferencePeer> m_peer;
    std::unique_ptr<Client> m_host;
    std::unique_ptr<Person> m_bob;
    std::unique_ptr<Person> m_carol;
    ChatUI* m_chat = nullptr;
    std::mutex m_seenMu;
    std::vector<std::string> m_chats;  // "<sender> to <dst> type <t> color <c>"
};

TEST_F(ChatRoadTest, PublicChatArrivesInTheSendersFontAndColourWithPictures) {
    // Bob writes in dark blue italic Courier 14 with an emoticon.
    LOGFONTW font = {};
    const std::u16string face = u"Courier";
    std::copy(face.begin(), face.end(), font.lfFaceName);
    font.lfItalic = 1;
    IConfMsgWriter* writer = m_bob->engine.container.GetMsgWriter();
    writer->SetSessionID(m_bob->engine.container.GetMainSessionID());
    writer->WriteChatMsg(m_bob->id, 0, 0x00996633, u"hi /:E6(WEIX) &lt;b&gt;", font, 14);
    CChatDisplayer* display = m_chat->display();
    ASSERT_TRUE(WaitUntil([&] { return display->messageCount() == 1; }));
    const ChatRecord& r = display->records().back();
    EXPECT_EQ(r.color, QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(r.font.family(), QStringLiteral("Courier"));
    EXPECT_TRUE(r.font.italic());
    EXPECT_EQ(r.font.pointSize(), 14);
    EXPECT_TRUE(r.html.contains(
        QStringLiteral("font-family:Courier;font-style: italic;font-size:16px;text-decoration:;\">hi <img "
                       "src=\":/emotion/image/expression/weix.gif\" /> &lt;b&gt;</span>")))
        << r.html.toStdString();
    EXPECT_TRUE(r.html.contains(QStringLiteral("<a href='%1 '>Bob</a>").arg(m_bob->id)));

    // Alice answers everyone in a colour of her own: both hear it; the wire
    // carries the colour as it is read (0x00BBGGRR).
    m_chat->input()->setTextColor(QColor(0x11, 0x22, 0x33));
    Send(m_chat, QStringLiteral("hello all"));
    const std::string line = "Chat " + std::to_string(HostId()) + " 0 hello all";
    EXPECT_TRUE(Heard(*m_bob, line));
    EXPECT_TRUE(Heard(*m_carol, line));
    EXPECT_TRUE(Chat(std::to_string(HostId()) + " to 0 type - color " + std::to_string(0x332211)));
    EXPECT_EQ(display->messageCount(), 2u);  // her own echo
}

TEST_F(ChatRoadTest, PrivateMessageReachesOnlyItsReceiverAndSurvivesOthersLeaving) {
    Pick(m_chat, QStringLiteral("%1 ").arg(m_bob->id));
    ASSERT_EQ(m_chat->dstUserId(), static_cast<int>(m_bob->id));
    // Carol leaving changes nothing about whom Alice writes to.
    const DWORD carolId = m_carol->id;
    m_carol->Leave();
    ASSERT_TRUE(WaitUntil([&] { return m_chat->receivers()->count() == 2; }));
    EXPECT_EQ(m_chat->dstUserId(), static_cast<int>(m_bob->id));
    Send(m_chat, QStringLiteral("secret"));
    EXPECT_TRUE(Heard(*m_bob, "Chat " + std::to_string(HostId()) + " " + std::to_string(m_bob->id) + " secret"));
    EXPECT_TRUE(
        Chat(std::to_string(HostId()) + " to " + std::to_string(m_bob->id) + " type - color " + std::to_string(0)));
    EXPECT_FALSE(m_carol->heard.HasPrefix("Chat " + std::to_string(HostId()))) << carolId;
}

TEST_F(ChatRoadTest, PrivateMessageIsNotSeenByAThirdParticipant) {
    Pick(m_chat, QStringLiteral("%1 ").arg(m_bob->id));
    Send(m_chat, QStringLiteral("for bob"));
    Pick(m_chat, QStringLiteral("0 "));
    Send(m_chat, QStringLiteral("for all"));
    // Carol has the later public one, so the private one had its chance.
    ASSERT_TRUE(Heard(*m_carol, "Chat " + std::to_string(HostId()) + " 0 for all"));
    EXPECT_FALSE(m_carol->heard.HasPrefix("Chat " + std::to_string(HostId()) + " " + std::to_string(m_bob->id)));
    EXPECT_TRUE(Heard(*m_bob, "Chat " + std::to_string(HostId()) + " " + std::to_string(m_bob->id) + " for bob"));
}

TEST_F(ChatRoadTest, LiveUserChatComesInAndTheAnswerGoesAsALiveUserMessage) {
    ASSERT_TRUE(m_peer->SendLiveUserChat(kRoomId, 900, 5, "Viewer", 0, "question from the stream"));
    CChatDisplayer* display = m_chat->display();
    ASSERT_TRUE(WaitUntil([&] { return display->messageCount() == 1; }));
    EXPECT_TRUE(display->records().back().html.contains(QStringLiteral("<a href='900 5'>Viewer</a>")));
    ASSERT_GE(m_chat->receivers()->findData(QStringLiteral("900 5")), 0);
    // A click on the name chooses the live user.
    emit display->clickUserName(QStringLiteral("900 5"));
    EXPECT_EQ(m_chat->dstLiveUserId(), 5);
    Send(m_chat, QStringLiteral("answer"));
    EXPECT_TRUE(Chat(std::to_string(HostId()) + " to 900 type 7 color 0"));
}

TEST_F(ChatRoadTest, WithPublicChatOffAParticipantsPanelRefusesAndSendsNothing) {
    // Bob's own chat panel on his engine.
    ChatUI bobChat;
    bobChat.setDataContainer(&m_bob->engine.container);
    bobChat.init(nullptr);
    m_bob->engine.container.GetMsgWriter()->SetSessionID(m_bob->engine.container.GetMainSessionID());
    // The host switches public chat off.
    IConfMsgWriter* hostWriter = m_host->engine.container.GetMsgWriter();
    ASSERT_EQ(S_OK, hostWriter->WriteRoomEnablePubChat(0));
    ASSERT_TRUE(WaitUntil([&] { return m_bob->engine.container.GetCurrentRoomInfo()->EnablePubChat == 0; }));
    Pick(&bobChat, QStringLiteral("0 "));
    Send(&bobChat, QStringLiteral("to everyone"));
    EXPECT_EQ(bobChat.input()->toPlainText(), QStringLiteral("to everyone"));
    EXPECT_FALSE(VLToast::getInstance()->visibleLabels(&bobChat).isEmpty());
    // A private message still goes; the public one never reached the server.
    const int hostIndex = bobChat.receivers()->findData(QStringLiteral("%1 ").arg(HostId()));
    ASSERT_GE(hostIndex, 0);
    bobChat.receivers()->setCurrentIndex(hostIndex);
    Send(&bobChat, QStringLiteral("to alice"));
    ASSERT_TRUE(Chat(std::to_string(m_bob->id) + " to " + std::to_string(HostId()) + " type - color 0"));
    EXPECT_EQ(ChatsFrom(m_bob->id), 1u);
}

}  // namespace
