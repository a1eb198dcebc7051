// The meeting-information window's object: the title filter and limits, what
// the window reads of the running meeting, the two copies, and the saves
// against the local REST server, with the conference commands they lead to
// written through the real message writer into a session that keeps them.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <functional>
#include <vector>

#include "../support/collectedwrappers.h"
#include "../support/restpeerharness.h"
#include "../support/restsignin.h"
#include "conference/confmsgframer.h"
#include "conference/confmsgprocessor.h"
#include "conference/containerstub.h"
#include "conference/fakesessionmanager.h"
#include "conference/usermanager.h"
#include "config/confconfig.h"
#include "home/meetinginfoconfnotifyimpl.h"
#include "home/meetinginfoimpl.h"
#include "home/vlmeetinginfomgr.h"
#include "im/homerestenv.h"
#include "rest/gcdisposal.h"
#include "rest/userloginbosshttpapiaction.h"
#include "restpeer.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"

namespace {

// Upper limit for one wait, not a delay: the waits end as soon as their condition holds.
constexpr int kWaitMs = 10000;

bool waitUntil(const std::function<bool()>& done) { return testsupport::WaitUntil(done, kWaitMs); }

// U+4F1A is one UTF-16 unit but three UTF-8 bytes, so 40 of them fill 120 bytes. That separates
// limits counted in bytes from limits counted in characters.
QString ideographs(int n) { return QString(n, QChar(0x4F1A)); }

// Stands in for the running conference with a real configuration, user list and message writer.
// Only the session layer is fake: it keeps the frames, which commands() reads back. The members
// are public so that a test can change the meeting between two calls.
class InfoContainer : public ContainerStub {
public:
    static constexpr WORD kSession = 7;
    InfoContainer() {
        config.InitConfig();
        writer.Init(&sessions);
        writer.SetSessionID(kSession);
    }
    IConfConfig* GetConfig() override { return &config; }
    IUserManager* GetUserManager() override { return &users; }
    IConfMsgWriter* GetMsgWriter() override { return &writer; }
    // Returns the live member and never null. A change to room is seen at the next read, and "no
    // room" is expressed by assigning a default RoomInfo, so the code under test has to judge by
    // the contents.
    RoomInfo* GetCurrentRoomInfo() override { return &room; }

    // The conference commands written, as (id, child name, its value).
    struct Command {
        int id;
        std::string child;
        std::string value;
        bool operator==(const Command& o) const { return id == o.id && child == o.child && value == o.value; }
    };
    // Decodes the kept frames from the start on each call, with a new framer, so it can be polled
    // repeatedly. Clearing sessions.sent is what resets the result.
    std::vector<Command> commands() const {
        std::vector<Command> out;
        // Init asks for a session manager; this one only fills that place, keeping the decoding
        // apart from the frames being read.
        FakeSessionManager unused;
        CConfMsgFramer framer;
        framer.Init(&unused, 1);
        for (const auto& s : sessions.sent) {
            // Long texts travel compressed: read frames as the server does.
            TiXmlElement cmd("cmd");
            // A result of 1 means cmd now holds a whole command. For other results the frame adds
            // no entry, and the same framer goes on with the next frame.
            if (framer.Receive(reinterpret_cast<const char*>(s.frame.data()), static_cast<unsigned>(s.frame.size()),
                               cmd) != 1)
                continue;
            int id = 0;
            cmd.QueryIntAttribute("id", &id);
            const TiXmlElement* child = cmd.FirstChildElement();
            const char* val = child ? child->Attribute("val") : nullptr;
            out.push_back({id, child ? child->Value() : "", val ? val : ""});
        }
        return out;
    }

    CConfConfig config;
    CUserManager users;
    FakeSessionManager sessions;
    // Holds a pointer to sessions from Init on. Being declared after it, the writer is destroyed
    // first.
    CConfMsgProcessor writer;
    RoomInfo room;
};

// googletest finds this by argument-dependent lookup and uses it when comparing vectors of
// commands fails, so the message shows "6527 Name=Budget 2" instead of raw bytes.
void PrintTo(const InfoContainer::Command& c, std::ostream* os) { *os << c.id << " " << c.child << "=" << c.value; }

// Builds a user whose AccessID differs from the UserID, for example 2001 for user 1001, so that
// mixing up the two would show.
RoomUserInfo participant(DWORD id, const char16_t* name, BYTE right) {
    RoomUserInfo u;
    u.UserID = id;
    u.AccessID = 1000 + id;
    u.Right = right;
    u.Name = u.DisplayName = name;
    return u;
}

class MeetingInfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start());
        HomeRestEnv::setThreadPool(s_pool);
        // Objects given to the collector are kept alive until the suite ends. One test also relies
        // on this list to find the receiver of its latest save.
        HomeRestEnv::setCollector([](VelmoraGcData* data) { s_collected.push_back(data); });
        LoginUserMgr::createInstance();
    }
    static void TearDownTestSuite() {
        // Every request has finished by now: the pool is drained first.
        resttest::RestPeerHarness::Stop();
        testgc::DisposeCollected(s_collected);
        HomeRestEnv::setThreadPool(nullptr);
        HomeRestEnv::setCollector(nullptr);
        LoginUserMgr::destroyInstance();
    }
    void SetUp() override {
        resttest::RestPeerHarness::Reset();
        ASSERT_EQ(0, signIn("alice", "alice-demo"));
        // Signing in makes requests of its own; they are dropped so that the log starts with the
        // test's.
        s_peer->ClearRequests();
        // The internal id and the number users see differ on purpose: 5001 is what the saves send
        // as roomId, 88000001 is what num() and the copied text show.
        m_container.room.RoomID = 5001;
        m_container.room.Name = u"Demo room";
        m_container.room.LoginRoomNo = 88000001;
        m_container.room.AttendUrl = u"https://demo.velmora.test/j/88000001";
        m_container.room.RoomDesc = "Open demo meeting";
        // Alice has right 3 and Bob right 2. The tests expect this to make Alice the host, both as
        // the name shown and as the one local user who may edit.
        RoomUserInfo alice = participant(1001, u"Alice Demo", 3);
        RoomUserInfo bob = participant(1002, u"Bob Demo", 2);
        m_container.users.AddUser(alice);
        m_container.users.AddUser(bob);
        // Tests run as the host unless they choose another local user.
        m_container.users.SetLocalUserID(1001);
        // Read, change and write back, so the other login fields keep their values. The display
        // name is the one an empty title is built from: "Alice Demo的会议".
        LoginParam login;
        m_container.config.ReadLoginParam(login);
        login.AccountDisplayName = u"Alice Demo";
        m_container.config.WriteLoginParam(login);
        // Points at a member of the fixture, which is destroyed after each test; TearDown
        // therefore has to clear it.
        MeetingInfoImpl::setContainerOverride(&m_container);
    }
    void TearDown() override { MeetingInfoImpl::setContainerOverride(nullptr); }

    static int signIn(const char* name, const char* password) { return resttest::SignIn(s_pool, name, password); }

    // Bodies of the update requests the server took, oldest first.
    static std::vector<QJsonObject> updates() {
        std::vector<QJsonObject> out;
        for (const auto& r : s_peer->Requests()) {
            const std::string tail = "/cli/meeting/update";
            // The length is compared first because the subtraction is unsigned: a path shorter
            // than the tail would wrap around and make compare throw. Matching the end only leaves
            // any prefix of the path open.
            if (r.path.size() >= tail.size() && r.path.compare(r.path.size() - tail.size(), tail.size(), tail) == 0)
                out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object());
        }
        return out;
    }
    // Waits for n results of this object's saves.
    static bool settled(const QSignalSpy& results, int n) {
        return waitUntil([&] { return results.count() >= n; });
    }

    // References to the harness's own pointers, not copies, so they show the peer and pool that
    // Start creates later.
    static inline restpeer::RestPeer*& s_peer = resttest::RestPeerHarness::peer;
    static inline CThreadPool*& s_pool = resttest::RestPeerHarness::pool;
    static inline std::vector<VelmoraGcData*> s_collected;
    InfoContainer m_container;
};

using Command = InfoContainer::Command;

TEST(MeetingInfoTitle, TypingFiltersAndLimitsTheTitle) {
    const QString fifty = ideographs(50);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // 4 UTF-8 bytes, 2 UTF-16 units
    // The limit is 120 bytes of UTF-8, cut between characters. Fifty ideographs are 150 bytes and
    // come down to 40. After 118 letters the four-byte emoji would reach 122, so it goes entirely
    // and 118 remain; after 116 letters it ends at exactly 120 and stays.
    struct Case {
        const char* name;
        QString typed;
        QString shown;
    } cases[] = {
        {"hash, bracket and tab go", QStringLiteral("Q3#\t") + QString::fromUtf8("【") + QStringLiteral("plan"),
         QStringLiteral("Q3plan")},
        {"every ASCII filter character", QStringLiteral("a[]~!#$%^&*()+=|{}:;<>?`@\\\"\tb"), QStringLiteral("ab")},
        {"every full-width one", QString::fromUtf8("a！￥…（）—【】；：“”。，、？‘’b"), QStringLiteral("ab")},
        {"line breaks go", QStringLiteral("two\r\nlines\n"), QStringLiteral("twolines")},
        {"other punctuation stays", QStringLiteral("R&D-review_1.0, 'x' / y"),
         QStringLiteral("RD-review_1.0, 'x' / y")},
        {"fifty ideographs keep forty", fifty, ideographs(40)},
        {"exactly 120 bytes stay", QString(120, QLatin1Char('x')), QString(120, QLatin1Char('x'))},
        {"a cut never splits a character", QString(118, QLatin1Char('x')) + emoji, QString(118, QLatin1Char('x'))},
        {"a whole character fits", QString(116, QLatin1Char('x')) + emoji, QString(116, QLatin1Char('x')) + emoji},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeetingInfoImpl impl;
        QSignalSpy changed(&impl, &MeetingInfoImpl::titleChanged);
        impl.onTitleChanged(c.typed);
        EXPECT_EQ(c.shown, impl.title());
        // One signal per edit, carrying the cleaned text. This also holds for the 120-letter case,
        // where nothing is removed, so a text field can rely on the signal to refresh itself.
        ASSERT_EQ(1, changed.count());
        EXPECT_EQ(c.shown, changed.at(0).at(0).toString());
        EXPECT_LE(impl.title().toUtf8().size(), MeetingInfoImpl::kMaxTitleBytes);
    }
}

// Unlike the title, the description is limited by characters: 300 ideographs pass whole although
// they take 900 bytes.
TEST(MeetingInfoTitle, DescriptionIsCutToThreeHundredCharacters) {
    EXPECT_EQ(QString(300, QLatin1Char('d')), MeetingInfoImpl::limitDesc(QString(310, QLatin1Char('d'))));
    EXPECT_EQ(ideographs(300), MeetingInfoImpl::limitDesc(ideographs(300)));
    EXPECT_EQ(QString(), MeetingInfoImpl::limitDesc(QString()));
}

TEST(MeetingInfoTitle, SettersEmitExceptRoomId) {
    MeetingInfoImpl impl;
    QSignalSpy room(&impl, &MeetingInfoImpl::roomIdChanged);
    QSignalSpy title(&impl, &MeetingInfoImpl::titleChanged);
    QSignalSpy desc(&impl, &MeetingInfoImpl::descChanged);
    // Goes through the Qt property system as a QML binding would. The value is stored, but
    // roomIdChanged stays silent, so listeners cannot wait for it.
    EXPECT_TRUE(impl.setProperty("roomId", 42u));
    EXPECT_EQ(42u, impl.roomId());
    EXPECT_EQ(0, room.count());
    impl.setTitle(QStringLiteral("same"));
    // The title setter does not compare with the old value: setting the same text twice gives two
    // signals. Likewise the description emits although it goes from empty to empty.
    impl.setTitle(QStringLiteral("same"));
    impl.setDesc(QString());
    EXPECT_EQ(2, title.count());
    EXPECT_EQ(1, desc.count());
}

TEST_F(MeetingInfoTest, LoadReadsTheRunningMeetingAndOnlyTheHostEdits) {
    // Only the local user id varies. Id 0 matches neither participant, which is the state before
    // joining: the meeting's data is still read, but editing is off.
    struct Case {
        const char* name;
        DWORD local;
        bool editable;
    } cases[] = {{"the host", 1001, true}, {"a participant", 1002, false}, {"before joining", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_container.users.SetLocalUserID(c.local);
        MeetingInfoImpl impl;
        impl.load();
        EXPECT_EQ(c.editable, impl.titleEditable());
        EXPECT_EQ(5001u, impl.roomId());
        EXPECT_EQ(QStringLiteral("Demo room"), impl.title());
        EXPECT_EQ(QStringLiteral("88000001"), impl.num());
        // Alice is named in each case, also when Bob is the local user, so the host comes from the
        // user list and not from whoever is running the client.
        EXPECT_EQ(QStringLiteral("Alice Demo"), impl.host());
        EXPECT_EQ(QStringLiteral("https://demo.velmora.test/j/88000001"), impl.url());
        EXPECT_EQ(QStringLiteral("Open demo meeting"), impl.desc());
    }
    // Without a room only the editable flag is set; everything else keeps
    // the last load's values.
    MeetingInfoImpl impl;
    // The object has not been loaded yet, so its room id is still 0. The title set here shows
    // whether load() overwrites anything.
    impl.setTitle(QStringLiteral("kept"));
    m_container.room = RoomInfo();
    m_container.users.SetLocalUserID(1001);
    impl.load();
    EXPECT_TRUE(impl.titleEditable());
    EXPECT_EQ(0u, impl.roomId());
    EXPECT_EQ(QStringLiteral("kept"), impl.title());
}

TEST_F(MeetingInfoTest, CopiesAreExactWhateverTheValuesHold) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(nullptr, clipboard);
    const QString kLink = QStringLiteral("https://demo.velmora.test/j/88000001?t=") + QString(2048, QLatin1Char('k'));
    // The copied text has five labelled lines, each ended by CR LF including the last. An empty
    // value keeps its label and its line, so the count of line ends is 5 in each case. The "%1 and
    // %2" description would be damaged if the text were built with chained QString::arg calls,
    // which also replace markers inside values already inserted.
    struct Case {
        const char* name;
        std::string desc;
        std::u16string link;
        bool hostKnown;
        QString expected;
    } cases[] = {
        {"all values", "Open demo meeting", u"https://demo.velmora.test/j/88000001", true,
         QString::fromUtf8("会议主题：Demo room\r\n会议室号：88000001\r\n主席：Alice Demo\r\n"
                           "会议内容：Open demo meeting\r\n会议链接：https://demo.velmora.test/j/88000001\r\n")},
        {"place markers stay as typed", "%1 and %2", u"l", true,
         QString::fromUtf8("会议主题：Demo room\r\n会议室号：88000001\r\n主席：Alice Demo\r\n"
                           "会议内容：%1 and %2\r\n会议链接：l\r\n")},
        {"a 2 KB link", "", kLink.toStdU16String(), true,
         QString::fromUtf8(
             "会议主题：Demo room\r\n会议室号：88000001\r\n主席：Alice Demo\r\n会议内容：\r\n会议链接：") +
             kLink + QStringLiteral("\r\n")},
        // Last: it takes the host out of the meeting.
        {"empty description and unknown host", "", u"https://demo.velmora.test/j/88000001", false,
         QString::fromUtf8("会议主题：Demo room\r\n会议室号：88000001\r\n主席：\r\n"
                           "会议内容：\r\n会议链接：https://demo.velmora.test/j/88000001\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_container.room.RoomDesc = c.desc;
        m_container.room.AttendUrl = c.link;
        // With Alice removed there is no host to name, and the line keeps only its label.
        if (!c.hostKnown) m_container.users.RemoveUser(1001);
        MeetingInfoImpl impl;
        // load() is not called first, so copying must work from the current room and not depend on
        // the properties having been filled.
        impl.copyMeetingInfo();
        EXPECT_EQ(c.expected, clipboard->text());
        EXPECT_EQ(5, clipboard->text().count(QStringLiteral("\r\n")));
        // Replaces the whole clipboard with the bare link, without label or line break.
        impl.copyMeetingUrl();
        EXPECT_EQ(QString::fromStdU16String(c.link), clipboard->text());
    }
    // Nothing without a room.
    clipboard->setText(QStringLiteral("before"));
    m_container.room = RoomInfo();
    MeetingInfoImpl impl;
    // The clipboard keeps the user's earlier text; a copy without a room must not empty it either.
    impl.copyMeetingInfo();
    impl.copyMeetingUrl();
    EXPECT_EQ(QStringLiteral("before"), clipboard->text());
}

TEST_F(MeetingInfoTest, UnchangedSavesAndSavesWithoutARoomSendNothing) {
    MeetingInfoImpl impl;
    impl.load();
    // Title and description still equal the room's, so neither save has anything to send.
    impl.saveMeetingTitle();
    impl.saveMeetingDesc();
    // A description cut back to the room's own is unchanged too.
    impl.setDesc(QString::fromStdString(m_container.room.RoomDesc));
    impl.saveMeetingDesc();
    m_container.room = RoomInfo();
    // These values do differ from the loaded ones; what holds the saves back now is the absence of
    // a room.
    impl.setTitle(QStringLiteral("Renamed"));
    impl.setDesc(QStringLiteral("Other"));
    impl.saveMeetingTitle();
    impl.saveMeetingDesc();
    // A save that does send is the barrier: everything before it was sent first.
    m_container.room.RoomID = 5001;
    // Restoring the room is enough for the next save: the object still holds "Renamed", which
    // differs from "Demo room".
    m_container.room.Name = u"Demo room";
    QSignalSpy failed(&impl, &MeetingInfoImpl::saveFailed);
    impl.saveMeetingTitle();
    // Conference commands are written only after the server has accepted an update, so once one
    // appears the request log includes this save. Exactly one update then shows that the earlier
    // six saves sent nothing.
    ASSERT_TRUE(waitUntil([&] { return !m_container.commands().empty(); }));
    ASSERT_EQ(1u, updates().size());
    EXPECT_EQ(QStringLiteral("Renamed"), updates()[0].value("roomName").toString());
    EXPECT_EQ(0, failed.count());
}

TEST_F(MeetingInfoTest, SavesSendTheirBodiesAndThenTheConferenceCommands) {
    // Each edit changes a loaded object and saves it; body is the complete JSON expected and
    // commands the conference messages that must follow, in order. A title save sends the
    // description along and leads to both commands, while a description save leaves roomName out
    // and leads to 6528 alone.
    struct Case {
        const char* name;
        std::function<void(MeetingInfoImpl&)> edit;
        QJsonObject body;
        std::vector<Command> commands;
    } cases[] = {
        {"a new title with the current description",
         [](MeetingInfoImpl& impl) {
             // The filter removes "#" and leaves the space, giving "Budget 2" in the request and
             // in the command.
             impl.onTitleChanged(QStringLiteral("Budget #2"));
             impl.saveMeetingTitle();
         },
         QJsonObject{{"roomId", 5001},
                     {"roomName", "Budget 2"},
                     {"roomDesc", "Open demo meeting"},
                     {"isRepeatRule", "1"},
                     {"repeatRule", ""}},
         {{6527, "Name", "Budget 2"}, {6528, "RoomDesc", "Open demo meeting"}}},
        {"an empty title becomes the user's meeting",
         [](MeetingInfoImpl& impl) {
             // Sending the empty title is not allowed; the save puts the account's display name
             // followed by "的会议" in its place.
             impl.onTitleChanged(QString());
             impl.saveMeetingTitle();
         },
         QJsonObject{{"roomId", 5001},
                     {"roomName", QString::fromUtf8("Alice Demo的会议")},
                     {"roomDesc", "Open demo meeting"},
                     {"isRepeatRule", "1"},
                     {"repeatRule", ""}},
         {{6527, "Name", "Alice Demo的会议"}, {6528, "RoomDesc", "Open demo meeting"}}},
        {"a description sends no name",
         [](MeetingInfoImpl& impl) {
             impl.setDesc(QStringLiteral("Agenda: budget"));
             impl.saveMeetingDesc();
         },
         QJsonObject{{"roomId", 5001}, {"roomDesc", "Agenda: budget"}, {"isRepeatRule", "1"}, {"repeatRule", ""}},
         {{6528, "RoomDesc", "Agenda: budget"}}},
        {"a long description is cut before it is sent",
         [](MeetingInfoImpl& impl) {
             impl.setDesc(ideographs(310));
             impl.saveMeetingDesc();
             // The cut also reaches the object's own property, so the window shows the 300
             // characters that were sent and not the 310 typed.
             EXPECT_EQ(ideographs(300), impl.desc());
         },
         QJsonObject{{"roomId", 5001}, {"roomDesc", ideographs(300)}, {"isRepeatRule", "1"}, {"repeatRule", ""}},
         {{6528, "RoomDesc", ideographs(300).toStdString()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_peer->ClearRequests();
        // The container is shared by the cases, so frames of the previous one would count towards
        // the next wait.
        m_container.sessions.sent.clear();
        MeetingInfoImpl impl;
        impl.load();
        QSignalSpy failed(&impl, &MeetingInfoImpl::saveFailed);
        c.edit(impl);
        // Waits for at least the expected number; the equality checks below then catch surplus
        // commands, wrong order and extra keys in the body.
        ASSERT_TRUE(waitUntil([&] { return m_container.commands().size() >= c.commands.size(); }));
        ASSERT_EQ(1u, updates().size());
        EXPECT_EQ(c.body, updates()[0]);
        EXPECT_EQ(c.commands, m_container.commands());
        EXPECT_EQ(InfoContainer::kSession, m_container.sessions.sent.back().session);
        EXPECT_EQ(0, failed.count());
    }
}

TEST_F(MeetingInfoTest, AResultOnlyConcernsItsOwnRoomAndLogin) {
    // The meeting changes, or the user signs in again, while the request is
    // under way: the late result writes into no meeting and puts nothing back.
    struct Case {
        const char* name;
        restpeer::Fault fault;
        std::function<void(InfoContainer&)> meanwhile;
    } cases[] = {
        {"another room is current now", restpeer::Fault::None,
         [](InfoContainer& c) {
             c.room.RoomID = 5002;
             c.room.Name = u"Demo room with password";
         }},
        {"no room is current now", restpeer::Fault::None, [](InfoContainer& c) { c.room = RoomInfo(); }},
        {"a refusal for another room", restpeer::Fault::Status500,
         [](InfoContainer& c) {
             c.room.RoomID = 5002;
             c.room.Name = u"Demo room with password";
         }},
        {"another login", restpeer::Fault::Status500,
         [](InfoContainer&) { LoginUserMgr::getInstance()->loginUser()->setKeyCode(QStringLiteral("another")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in again and resetting the room undo what an earlier case changed. The fault is
        // set only afterwards, so the sign-in itself is not refused.
        ASSERT_EQ(0, signIn("alice", "alice-demo"));
        s_peer->ClearRequests();
        m_container.sessions.sent.clear();
        m_container.room.RoomID = 5001;
        m_container.room.Name = u"Demo room";
        s_peer->SetFault(c.fault);
        MeetingInfoImpl impl;
        impl.load();
        QSignalSpy failed(&impl, &MeetingInfoImpl::saveFailed);
        QSignalSpy titles(&impl, &MeetingInfoImpl::titleChanged);
        impl.setTitle(QStringLiteral("Late"));
        impl.saveMeetingTitle();
        // The receiver made by this save; its signal is connected to the
        // object first, so once the spy has it the object has handled it.
        ASSERT_FALSE(s_collected.empty());
        // The collector is called while the save is being started, so the newest entry belongs to
        // it. The cast confirms that it is the expected kind of receiver before a spy is attached.
        auto* notify = dynamic_cast<MeetingInfoConfNotifyImpl*>(s_collected.back());
        ASSERT_NE(nullptr, notify);
        QSignalSpy handled(notify, &MeetingInfoConfNotifyImpl::updateResult);
        // The change has to come before wait(), which runs the event loop. wait() counts only a
        // signal that arrives while it is waiting, so the test depends on the result not being
        // delivered earlier.
        c.meanwhile(m_container);
        ASSERT_TRUE(handled.wait(kWaitMs));
        ASSERT_EQ(1u, updates().size());
        EXPECT_TRUE(m_container.commands().empty());
        EXPECT_EQ(0, failed.count());
        EXPECT_EQ(QStringLiteral("Late"), impl.title());
        // The one signal is from setTitle above. A late failure that restored the old title would
        // emit a second.
        EXPECT_EQ(1, titles.count());
        s_peer->SetFault(restpeer::Fault::None);
    }
}

TEST_F(MeetingInfoTest, AFailedSavePutsTheValuesBackAndSaysSo) {
    // Two ways to be refused: an error from the server, and an account that does not own the
    // meeting. For the second only the REST login becomes Bob's; the conference's local user is
    // still 1001, so the refusal comes from the server and not from the editing check.
    struct Case {
        const char* name;
        restpeer::Fault fault;
        const char* account;
        const char* password;
    } cases[] = {
        {"the server fails", restpeer::Fault::Status500, "alice", "alice-demo"},
        {"not the owner of the meeting", restpeer::Fault::None, "bob", "bob-demo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, signIn(c.account, c.password));
        s_peer->ClearRequests();
        m_container.sessions.sent.clear();
        s_peer->SetFault(c.fault);
        MeetingInfoImpl impl;
        impl.load();
        QSignalSpy failed(&impl, &MeetingInfoImpl::saveFailed);
        impl.onTitleChanged(QStringLiteral("Refused title"));
        // Only the title is saved, yet the description is edited too: a refusal is expected to
        // return both properties to the room's values, so an unsaved description is lost with it.
        impl.setDesc(QStringLiteral("Refused description"));
        impl.saveMeetingTitle();
        ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
        // The signal carries a message for the user. Its wording is left open; it just may not be
        // empty.
        EXPECT_FALSE(failed.at(0).at(0).toString().isEmpty());
        EXPECT_EQ(QStringLiteral("Demo room"), impl.title());
        EXPECT_EQ(QStringLiteral("Open demo meeting"), impl.desc());
        // A refused update must not be announced to the conference, or participants would see a
        // name the server never stored.
        EXPECT_TRUE(m_container.commands().empty());
        s_peer->SetFault(restpeer::Fault::None);
    }
}

TEST_F(MeetingInfoTest, TheManagerOwnsOneObjectForTheWindow) {
    VlMeetingInfoMgr* mgr = VlMeetingInfoMgr::createInstance();
    ASSERT_NE(nullptr, mgr);
    MeetingInfoImpl* impl = mgr->getImpl();
    ASSERT_NE(nullptr, impl);
    // The manager is the object's Qt parent, so destroyInstance() deletes both and impl must not
    // be used after it. Until then getImpl() keeps returning the same object.
    EXPECT_EQ(mgr, impl->parent());
    EXPECT_EQ(impl, VlMeetingInfoMgr::getInstance()->getImpl());
    VlMeetingInfoMgr::destroyInstance();
    // After destruction the accessor gives null and does not create a new manager, so callers have
    // to go through createInstance() again.
    EXPECT_EQ(nullptr, VlMeetingInfoMgr::getInstance());
}

}  // namespace
