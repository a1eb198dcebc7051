// Sharing the whiteboard end to end, on the local conference server and its
// whiteboard server: the presenter shares the whiteboard (the room is told
// DataActive 10), its whiteboard window opens with a first board, a stroke
// drawn there reaches another participant's whiteboard, and closing the
// window's last board ends the share (0). A presenter with two screens picks
// one in the screen picker and the share starts.
#include <QPointer>
#include <QTest>
#include <memory>
#include <mutex>

#include "actions_join/meetingperson.h"
#include "conferencepeer.h"
#include "kvlink/isessionmanager.h"
#include "mediapeer.h"
#include "meeting/meetingui.h"
#include "meetingclient.h"
#include "meetingfixture.h"
#include "panels/floatingwindow.h"
#include "panels/sharechooseui.h"
#include "panels/tabcellform.h"
#include "panels/tabwhiteboardform.h"
#include "shell/meetingscreens.h"
#include "sketchpad/iwsketchpad.h"
#include "tools/chosesharingscreenimpl.h"
#include "tools/vlchosesharingscreenmgr.h"
#include "waitscale.h"
#include "whiteboardparticipant.h"
#include "whiteboardpeer.h"
#include "widgets/vlpushbutton.h"

using namespace meetingtest;
using joinengine::Person;
using joinengine::WaitUntil;

namespace {

using Viewer = WhiteboardParticipant;

// The fixture runs a whiteboard server, a media server and a conference server in one process and
// enters the room as alice before each test body. Tests judge the share by what the conference
// server observed, through Took(), as well as by the client's own state.
class WhiteboardShareTest : public joinengine::PeerTest {
protected:
    // An ASSERT that fails here returns early and skips the test body, but TearDown still runs.
    // That is why TearDown has to cope with members that were never created.
    void SetUp() override {
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        // The picker manager may already exist in this process, so m_madePicker records whether
        // this fixture created it.
        if (!VlChoseSharingScreenMgr::getInstance()) {
            VlChoseSharingScreenMgr::createInstance();
            m_madePicker = true;
        }
        // One screen is the default for the tests here; the picker test replaces this with two
        // screens in its own body.
        MeetingScreens::setScreensOverride({QRect(0, 0, 1280, 720)}, 0);
        m_host = joinengine::MakePluginHost(testpaths::BinDir());
        ASSERT_NE(nullptr, m_host);
        std::string error;
        ASSERT_TRUE(m_config.Parse(kConfig, &error)) << error;
        // The whiteboard and media servers start before the conference server because its options
        // carry their addresses, and the media port is read back only after Start.
        m_whiteboard = std::make_unique<whiteboardpeer::WhiteboardPeer>(m_host, m_config);
        ASSERT_TRUE(m_whiteboard->Start(whiteboardpeer::Options()));
        ASSERT_TRUE(m_media.Start(0));
        m_peer = std::make_unique<conferencepeer::ConferencePeer>(m_host, m_config);
        conferencepeer::Options options;
        options.whiteboardAddr = m_whiteboard->AddrLink();
        options.mediaAddr = "MEDIA:127.0.0.1:" + std::to_string(m_media.Port());
        // The observer receives commands with the sender's id. The barrier command marks the end
        // of the entry traffic: it empties m_seen, so a test starts from an empty list, and sets
        // m_settled, which SetUp waits for.
        options.observe = [this](DWORD sender, const TiXmlElement& cmd) {
            if (joinengine::CmdId(cmd) == kBarrierCmd) {
                std::lock_guard<std::mutex> guard(m_seenMu);
                m_seen.clear();
                m_settled = true;
                return;
            }
            // Commands without a DataActive child, or with one that has no val, are not recorded.
            const TiXmlElement* e = cmd.FirstChildElement("DataActive");
            const char* value = e ? e->Attribute("val") : nullptr;
            if (!value) return;
            std::lock_guard<std::mutex> guard(m_seenMu);
            // Sender and value are kept as one string, so value 10 from user 7 is stored as
            // "7=10".
            m_seen.push_back(std::to_string(sender) + "=" + value);
        };
        ASSERT_TRUE(m_peer->Start(options));
        m_client = std::make_unique<Client>();
        ASSERT_TRUE(m_client->engine.Init(m_host, m_peer->AddrLink(), u"alice"));
        m_client->engine.SetAccount("alice-pw");
        // The watch is created before Enter so that it is in place during the log-in. Settle then
        // holds SetUp back until the barrier has been observed; a test that began earlier could
        // have its own DataActive values cleared by it.
        DataRightWatch watch(*m_client);
        ASSERT_TRUE(m_client->Enter(kNumber)) << m_client->engine.notify.Ending();
        ASSERT_TRUE(watch.Settle([this] {
            std::lock_guard<std::mutex> guard(m_seenMu);
            return m_settled;
        }));
    }
    // The clients go first, while the host and servers they use are still there. Events they
    // posted are then delivered, and only after that do the servers stop.
    void TearDown() override {
        m_client.reset();
        m_viewer.reset();
        QCoreApplication::sendPostedEvents();
        if (m_whiteboard) m_whiteboard->Stop();
        m_whiteboard.reset();
        StopPeer();
        m_media.Stop();
        MeetingScreens::setScreensOverride({}, 0);
        if (m_madePicker) VlChoseSharingScreenMgr::destroyInstance();
        VlMeetingStatus::destroyInstance();
    }
    // Meaningful only once the client has entered the room, which SetUp ensures.
    DWORD LocalId() { return m_client->engine.container.GetUserManager()->GetLocalUserID(); }
    // The DataActive values the server took from the client, oldest first.
    std::vector<std::string> Took() {
        // The lock is held for the whole copy because the observer may append while a test polls
        // through WaitUntil.
        std::lock_guard<std::mutex> guard(m_seenMu);
        std::vector<std::string> out;
        const std::string prefix = std::to_string(LocalId()) + "=";
        // The "=" in the prefix keeps ids apart that begin alike. With local id 7, the list
        // "7=10", "70=1", "7=0" yields "10", "0".
        for (const std::string& s : m_seen)
            if (s.rfind(prefix, 0) == 0) out.push_back(s.substr(prefix.size()));
        return out;
    }

    conferencepeer::ConferencePeerConfig m_config;
    mediapeer::MediaPeer m_media;
    std::unique_ptr<whiteboardpeer::WhiteboardPeer> m_whiteboard;
    std::unique_ptr<Viewer> m_viewer;
    std::unique_ptr<Client> m_client;
    // Guards m_seen and m_settled, which the observer writes and the test reads.
    std::mutex m_seenMu;
    std::vector<std::string> m_seen;
    bool m_madePicker = false;
    bool m_settled = false;
};

using Strings = std::vector<std::string>;

}  // namespace

// Took() is compared as a whole list, so a repeated or extra DataActive fails the test as surely
// as a missing one: first exactly "10", later exactly "10", "0".
TEST_F(WhiteboardShareTest, AStrokeInTheSharedBoardReachesTheRoomAndTheLastCloseEndsTheShare) {
    IWSketchpad* mine = m_client->engine.container.GetWhiteBoard();
    ASSERT_NE(nullptr, mine);
    // The permission and the share both come after the whiteboard's log-in, so the first board is
    // opened on a logged-in sketchpad.
    ASSERT_TRUE(WaitUntil([&] { return mine->GetState() == WB_STATE_LOGGED_IN; }, 10000));
    mine->SetPermission(65535);
    CMeetingManager& manager = m_client->manager;
    // The slot is called directly. The share mode must have changed by the time it returns, while
    // the server's record arrives later and is waited for.
    manager.getShareChooseUi()->shareWBbtnClicked();
    ASSERT_EQ(manager.getShareMode(), 1);
    ASSERT_TRUE(WaitUntil([&] { return Took() == Strings{"10"}; }, 5000));
    TabWhiteBoardForm* tabs = manager.getFloatingWindow()->whiteBoardTabs();
    ASSERT_TRUE(tabs->isVisible());
    ASSERT_EQ(tabs->tabs().size(), 1);
    // The tabs are keyed by board id, so the single key must equal the sketchpad's current board.
    // The same id later finds the viewer's board and the close button.
    const DWORD board = tabs->tabs().firstKey();
    EXPECT_EQ(static_cast<DWORD>(mine->GetCurBoard()), board);

    // Another participant follows the board.
    const DWORD room = 5001;
    // The viewer has its own session manager but is created from the same component host as the
    // client.
    m_viewer = std::make_unique<Viewer>(m_host);
    IWSketchpad* theirs = m_viewer->wb;
    ASSERT_NE(nullptr, theirs);
    const GRAIN_NOTIFY notify{};
    ASSERT_EQ(S_OK, theirs->Init(m_viewer->sessions, nullptr, &notify, &joinengine::PostToUi));
    // The GUID and the check code for user 1001 come from the same configuration the whiteboard
    // server was started with, so both sides agree on them.
    const GUID guid = m_config.WhiteboardGuid(room);
    ASSERT_EQ(S_OK, theirs->Attach(&m_viewer->widget, 2, &guid, 1001, m_config.WhiteboardCheckCode(room, 1001),
                                   m_whiteboard->AppId(), m_whiteboard->AddrLink().c_str()));
    // Being logged in is not enough: the viewer must also have switched to the presenter's board
    // before anything is drawn.
    ASSERT_TRUE(WaitUntil(
        [&] { return theirs->GetState() == WB_STATE_LOGGED_IN && static_cast<DWORD>(theirs->GetCurBoard()) == board; },
        10000));

    // A stroke across the page in the whiteboard window.
    QWidget* view = tabs->findChild<QWidget*>(QStringLiteral("WBContainerView"));
    ASSERT_NE(nullptr, view);
    QWidget* page = nullptr;
    // The page is looked up again on each poll, since the container may not have a child at that
    // point yet.
    ASSERT_TRUE(WaitUntil([&] {
        page = view->childAt(QPoint(200, 200));
        return page != nullptr;
    }));
    // Mouse events take coordinates of the widget they are sent to, so both ends are mapped from
    // the container to the page. The stroke is horizontal and 150 pixels long.
    const QPoint from = page->mapFrom(view, QPoint(150, 200));
    const QPoint to = page->mapFrom(view, QPoint(300, 200));
    QTest::mousePress(page, Qt::LeftButton, {}, from);
    // Steps of 10 pixels give 15 moves over the 150 pixels, the last one at the end point. The
    // events are built by hand so that they report the left button as held, which makes the moves
    // a drag.
    for (int x = from.x() + 10; x <= to.x(); x += 10) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, from.y()), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &move);
    }
    QTest::mouseRelease(page, Qt::LeftButton, {}, to);
    // The stroke travels asynchronously, so the test waits until an object appears in the server's
    // document for the room. The limit is scaled for slow runs.
    ASSERT_TRUE(m_whiteboard->WaitFor([&] { return m_whiteboard->Document(room).find("<Obj") != std::string::npos; },
                                      10000 * testsupport::kWaitScale));

    // Closing the last board ends the share.
    tabs->tabs().value(board)->closeBtn()->click();
    ASSERT_TRUE(WaitUntil([&] { return Took() == Strings({"10", "0"}); }, 5000));
    EXPECT_EQ(manager.getShareMode(), 0);
    EXPECT_FALSE(tabs->isVisible());
    EXPECT_TRUE(manager.getMeetingUi()->isVisible());
    // The whiteboard host is back in the meeting window.
    EXPECT_TRUE(manager.getMeetingUi()->isAncestorOf(view));
}

// Two screens: the share waits for the picker; its OK starts the share.
TEST_F(WhiteboardShareTest, WithTwoScreensThePickersChoiceStartsTheShare) {
    // The second screen lies directly to the right of the first, starting at x 1280.
    MeetingScreens::setScreensOverride({QRect(0, 0, 1280, 720), QRect(1280, 0, 1280, 720)}, 0);
    CMeetingManager& manager = m_client->manager;
    manager.getShareChooseUi()->shareScreenBtnClicked();
    EXPECT_EQ(manager.getShareMode(), 0);
    EXPECT_TRUE(Took().empty());
    // The picker's implementation is driven directly with index 0. The share mode becomes 2 before
    // the call returns, and the server then takes the value 1.
    VlChoseSharingScreenMgr::getInstance()->getImpl()->ok(0);
    ASSERT_EQ(manager.getShareMode(), 2);
    ASSERT_TRUE(WaitUntil([&] { return Took() == Strings{"1"}; }, 5000));
    manager.getFloatingWindow()->stopBtnClicked();
    ASSERT_TRUE(WaitUntil([&] { return Took() == Strings({"1", "0"}); }, 5000));
}

// The floating toolbar's camera and microphone buttons show what the meeting
// window's show.
TEST_F(WhiteboardShareTest, TheFloatingToolbarMirrorsTheCameraAndMicrophone) {
    CMeetingManager& manager = m_client->manager;
    MeetingUI* ui = manager.getMeetingUi();
    FloatingWindow* bar = manager.getFloatingWindow();
    // From the start, before any change.
    EXPECT_EQ(bar->getCameraBtn()->qssState(), ui->getCameraBtn()->qssState());
    EXPECT_EQ(bar->getAudioBtn()->qssState(), ui->getAudioBtn()->qssState()) << ui->getAudioBtn()->qssState();
    // Each button gets two different states in turn, so a value left over from the case before
    // cannot pass for the new one.
    const struct {
        VLPushButton* from;
        VLPushButton* to;
        int state;
    } cases[] = {
        {ui->getCameraBtn(), bar->getCameraBtn(), 2},
        {ui->getCameraBtn(), bar->getCameraBtn(), 0},
        {ui->getAudioBtn(), bar->getAudioBtn(), 1},
        {ui->getAudioBtn(), bar->getAudioBtn(), 4},
    };
    for (const auto& c : cases) {
        // Only the signal is emitted; the meeting window's button is not set itself. The check
        // follows at once, so the toolbar has to update within the emit.
        emit c.from->qssStateChanged(c.state);
        EXPECT_EQ(c.to->qssState(), c.state);
    }
}
