// The meeting's whiteboard end to end: the local conference server names its
// whiteboard server in the room log-in reply; a participant already in the
// room has drawn on a board; the client entering the room builds its
// whiteboard in the meeting window's host widget, logs in and shows the
// strokes.
#include <QPointer>
#include <QTest>
#include <memory>

#include "actions_join/meetingperson.h"
#include "kvlink/isessionmanager.h"
#include "meetingclient.h"
#include "meetingfixture.h"
#include "sketchpad/iwsketchpad.h"
#include "waitscale.h"
#include "whiteboardparticipant.h"
#include "whiteboardpeer.h"

using namespace meetingtest;
using joinengine::Person;
using joinengine::WaitUntil;

namespace {

using Drawer = WhiteboardParticipant;

// The page view under a point of a board's widget.
QWidget* PageAt(QWidget* board, QPoint at) { return board ? board->childAt(at) : nullptr; }

// The search goes through all descendants by object name and gives null when top is null or
// nothing matches. PageAt accepts that null, so the two calls can be nested and the caller checks
// once.
QWidget* BoardBelow(QWidget* top) {
    return top ? top->findChild<QWidget*>(QStringLiteral("WBContainerView")) : nullptr;
}

// Three parties share one component host: alice, who enters the room, the drawer, who attaches to
// the whiteboard server directly, and the client under test, who enters last.
class WhiteboardRoomTest : public joinengine::PeerTest {
protected:
    void SetUp() override {
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        m_host = joinengine::MakePluginHost(testpaths::BinDir());
        ASSERT_NE(nullptr, m_host);
        std::string error;
        ASSERT_TRUE(m_config.Parse(kConfig, &error)) << error;
        m_whiteboard = std::make_unique<whiteboardpeer::WhiteboardPeer>(m_host, m_config);
        ASSERT_TRUE(m_whiteboard->Start(whiteboardpeer::Options()));
        m_peer = std::make_unique<conferencepeer::ConferencePeer>(m_host, m_config);
        conferencepeer::Options options;
        // The address exists only once the whiteboard server has started, so that server comes
        // before the conference server.
        options.whiteboardAddr = m_whiteboard->AddrLink();
        ASSERT_TRUE(m_peer->Start(options));
        // Both are only initialised here. Entering is left to the test because the order of entry
        // is what it examines.
        m_alice = std::make_unique<Person>();
        m_client = std::make_unique<Client>();
        ASSERT_TRUE(m_alice->engine.Init(m_host, m_peer->AddrLink(), u"alice"));
        m_alice->engine.SetAccount("alice-pw");
        ASSERT_TRUE(m_client->engine.Init(m_host, m_peer->AddrLink(), u"Guest"));
    }
    void TearDown() override {
        m_client.reset();
        m_alice.reset();
        m_drawer.reset();
        // Notifications still on their way run before the host unloads the
        // module their handler lives in.
        QCoreApplication::sendPostedEvents();
        // The pointer is null when SetUp stopped before creating the server.
        if (m_whiteboard) m_whiteboard->Stop();
        m_whiteboard.reset();
        StopPeer();
        VlMeetingStatus::destroyInstance();
    }

    conferencepeer::ConferencePeerConfig m_config;
    std::unique_ptr<whiteboardpeer::WhiteboardPeer> m_whiteboard;
    std::unique_ptr<Drawer> m_drawer;
    std::unique_ptr<Person> m_alice;
    std::unique_ptr<Client> m_client;
};

}  // namespace

// The order matters: the stroke must be stored on the server before the client enters, so that the
// client can get it only from the room's existing content.
TEST_F(WhiteboardRoomTest, AClientEnteringTheRoomHasItsStrokes) {
    ASSERT_TRUE(m_alice->Enter(kNumber)) << m_alice->engine.notify.Ending();
    const DWORD room = 5001;
    m_drawer = std::make_unique<Drawer>(m_host);
    IWSketchpad* wb = m_drawer->wb;
    ASSERT_NE(nullptr, wb);
    const GRAIN_NOTIFY notify{};
    ASSERT_EQ(S_OK, wb->Init(m_drawer->sessions, nullptr, &notify, &joinengine::PostToUi));
    const GUID guid = m_config.WhiteboardGuid(room);
    ASSERT_EQ(S_OK, wb->Attach(&m_drawer->widget, 2, &guid, 1001, m_config.WhiteboardCheckCode(room, 1001),
                               m_whiteboard->AppId(), m_whiteboard->AddrLink().c_str()));
    // The drawer's permission, pen and board are set only after its log-in has completed.
    ASSERT_TRUE(WaitUntil([&] { return wb->GetState() == WB_STATE_LOGGED_IN; }, 10000));
    wb->SetPermission(65535);
    // The colour has red in its lowest byte, the reverse of Qt's RGB order, so 0x0000FF
    // corresponds to QColor(255, 0, 0) in the check below.
    wb->SetColor(0, 0x0000FF);  // red
    wb->SetLineWidth(0, 4);
    // The id returned here is the one the client's current board must reach later; zero means no
    // board was made.
    const int board = wb->NewBoard(0);
    ASSERT_NE(0, board);
    QWidget* page = PageAt(BoardBelow(&m_drawer->widget), QPoint(200, 200));
    ASSERT_NE(nullptr, page);
    // Both ends are mapped into page coordinates. They are used again below to find the stroke in
    // the client's page.
    const QPoint from = page->mapFrom(&m_drawer->widget, QPoint(150, 200));
    const QPoint to = page->mapFrom(&m_drawer->widget, QPoint(400, 200));
    QTest::mousePress(page, Qt::LeftButton, {}, from);
    // From 150 to 400 in steps of 10 makes 25 moves, each reporting the left button as held.
    for (int x = from.x() + 10; x <= to.x(); x += 10) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, from.y()), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &move);
    }
    QTest::mouseRelease(page, Qt::LeftButton, {}, to);
    // Without this wait the client could enter first and receive the stroke live.
    ASSERT_TRUE(m_whiteboard->WaitFor([&] { return m_whiteboard->Document(room).find("<Obj") != std::string::npos; },
                                      10000 * testsupport::kWaitScale));

    ASSERT_TRUE(m_client->Enter(kNumber)) << m_client->engine.notify.Ending();
    IWSketchpad* mine = m_client->engine.container.GetWhiteBoard();
    ASSERT_NE(nullptr, mine);
    // The client must be logged in and have followed the room to the drawer's board; the log-in
    // alone does not show that.
    ASSERT_TRUE(
        WaitUntil([&] { return mine->GetState() == WB_STATE_LOGGED_IN && mine->GetCurBoard() == board; }, 10000));
    // The client's board, drawn: the red stroke where it was drawn.
    QWidget* clientBoard = nullptr;
    // Both whiteboards live in this process and their containers share an object name, so the one
    // inside the drawer's widget is left out.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("WBContainerView") && !m_drawer->widget.isAncestorOf(w)) clientBoard = w;
    ASSERT_NE(nullptr, clientBoard);
    QWidget* clientPage = nullptr;
    // The page is recognised by its size, 800 by 1024, and by not being hidden. The pointer is
    // reset on each poll so that a page found earlier is not kept.
    ASSERT_TRUE(WaitUntil([&] {
        clientPage = nullptr;
        for (QWidget* w : clientBoard->findChildren<QWidget*>())
            if (w->width() == 800 && w->height() == 1024 && !w->isHidden()) clientPage = w;
        return clientPage != nullptr;
    }));
    const QImage shown = clientPage->grab().toImage();
    // Halfway along the stroke, away from its ends: 150 and 400 give 275, before the shift into
    // page coordinates. The drawer's coordinates serve for the client's page as well, so both must
    // show the board at the same scale and origin.
    const QPoint mid((from.x() + to.x()) / 2, from.y());
    EXPECT_EQ(QColor(shown.pixel(mid)), QColor(255, 0, 0)) << mid.x() << "," << mid.y();
    // A point 40 pixels lower is far outside a line of width 4, so white there shows that the page
    // is not simply filled with red.
    EXPECT_EQ(QColor(shown.pixel(mid + QPoint(0, 40))), QColor(Qt::white));
}
