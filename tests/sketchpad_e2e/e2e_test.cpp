// Whiteboards end to end, offscreen: components made by the real host, their
// sessions through Kvlink32, against the local whiteboard server on
// loopback. Drawing with the mouse, moving, erasing and closing reach the
// other participant; a late joiner receives the document in chunks.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <memory>
#include <sstream>

#include "conferencepeerconfig.h"
#include "csketchpad.h"
#include "eventwait.h"
#include "kvlink/isessionmanager.h"
#include "nexel32/host.h"
#include "posttoui.h"
#include "qtwbview.h"
#include "velmora_test_paths.h"
#include "whiteboardpeer.h"

using namespace velmora;
using testsupport::PostToUi;
using testsupport::WaitUntil;

namespace {

std::vector<std::pair<int, uint32_t>> g_events;
void OnWBEvent(int event, uint32_t id) { g_events.push_back({event, id}); }

std::vector<DWORD> g_notified;
HRESULT OnNotify(const void*, DWORD, WPARAM wParam, LPARAM, DWORD, DWORD) {
    g_notified.push_back(static_cast<DWORD>(wParam));
    return S_OK;
}

// One participant: a host widget, a session manager and a whiteboard, all
// from the real host.
struct Participant {
    Participant(IComponentFactory* factory, DWORD user) : userId(user) {
        widget.resize(820, 640);
        widget.show();
        EXPECT_EQ(S_OK, factory->CreateComponent(CLSID_SessionManager2, IID_ISessionManager2, nullptr,
                                                 reinterpret_cast<void**>(&sessions)));
        if (sessions) {
            EXPECT_EQ(S_OK, sessions->Start(0));
        }
        EXPECT_EQ(S_OK,
                  factory->CreateComponent(CLSID_WSketchpad, IID_IWSketchpad, nullptr, reinterpret_cast<void**>(&wb)));
    }
    ~Participant() {
        if (wb) wb->Release();
        if (sessions) {
            sessions->Stop();
            sessions->Release();
        }
    }
    bool Join(const GUID& guid, DWORD checkCode, WORD appId, const std::string& addr) {
        const GRAIN_NOTIFY notify = MakeCallbackNotify(&OnNotify, 1128, userId);
        if (!wb || wb->Init(sessions, nullptr, &notify, &PostToUi) != S_OK) return false;
        wb->SetEventCallback(&OnWBEvent);
        return wb->Attach(&widget, 2, &guid, userId, checkCode, appId, addr.c_str()) == S_OK;
    }
    // The component behind the interface (the same class as linked here).
    CVLWhiteBoard& Model() { return static_cast<CSketchpad*>(wb)->Model(); }
    IPage* Page(int board, int index = 0) {
        IContainerView* v = Model().GetBoard(board);
        return v && v->GetDoc() ? v->GetDoc()->GetPage(index) : nullptr;
    }
    CQtWBView* View(int board) {
        IContainerView* v = Model().GetBoard(board);
        return v ? static_cast<CQtWBView*>(v->GetCurView()) : nullptr;
    }
    int Objects(int board) {
        IPage* p = Page(board);
        return p ? p->GetObjectCount() : -1;
    }

    DWORD userId;
    QWidget widget;
    ISessionManager2* sessions = nullptr;
    IWSketchpad* wb = nullptr;
};

// Every object of a board's pages: id, type, pen and points.
std::string Dump(Participant& p, int board) {
    std::ostringstream out;
    IContainerView* v = p.Model().GetBoard(board);
    if (!v || !v->GetDoc()) return "none";
    IDoc* doc = v->GetDoc();
    for (int i = 0; i < doc->GetPageCount(); ++i) {
        IPage* page = doc->GetPage(i);
        out << "page " << i << " " << page->GetPageWidth() << "x" << page->GetPageHeight() << "\n";
        for (int k = 0; k < page->GetObjectCount(); ++k) {
            IDrawObject* o = page->GetObjectAt(k);
            out << o->GetId() << " t" << o->GetType() << " w" << o->Pen()->GetLineWidth() << " c"
                << (static_cast<uint32_t>(o->Pen()->GetPenColor()) >> 8) << " s" << o->Pen()->GetLineStyle() << ":";
            if (auto* pts = o->GetPoints())
                for (const WBPoint& pt : *pts) out << " " << pt.x << "," << pt.y;
            out << "\n";
        }
    }
    return out.str();
}

// The strokes in the server's copy of a document.
int Strokes(const std::string& document) {
    int count = 0;
    for (size_t at = document.find("<Obj "); at != std::string::npos; at = document.find("<Obj ", at + 1)) ++count;
    return count;
}

void Drag(QWidget* view, QPoint from, QPoint to, int steps) {
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) {
        const QPointF at = from + (to - from) * i / steps;
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}

class WhiteboardEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(config.Load(testpaths::DemoConfig(), &error)) << error;
        ASSERT_FALSE(config.rooms.empty());
        room = config.rooms.front().id;
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        ASSERT_EQ(S_OK, nexel32::CreateComponentFactory(options, &factory));
        peer = std::make_unique<whiteboardpeer::WhiteboardPeer>(factory, config);
        ASSERT_TRUE(peer->Start(whiteboardpeer::Options()));
        g_events.clear();
        g_notified.clear();
    }
    void TearDown() override {
        people.clear();
        // Notifications still on their way run before the host unloads the
        // module their handler lives in.
        QCoreApplication::sendPostedEvents();
        if (peer) peer->Stop();
        peer.reset();
        if (factory) factory->Release();
    }
    Participant& Join(DWORD user, bool rightCode = true) {
        people.push_back(std::make_unique<Participant>(factory, user));
        Participant& p = *people.back();
        const DWORD code = config.WhiteboardCheckCode(room, user) + (rightCode ? 0 : 1);
        EXPECT_TRUE(p.Join(config.WhiteboardGuid(room), code, peer->AppId(), peer->AddrLink()));
        return p;
    }
    bool LoggedIn(Participant& p) {
        return WaitUntil([&] { return p.wb->GetState() == WB_STATE_LOGGED_IN; });
    }

    conferencepeer::ConferencePeerConfig config;
    DWORD room = 0;
    IComponentFactory* factory = nullptr;
    std::unique_ptr<whiteboardpeer::WhiteboardPeer> peer;
    std::vector<std::unique_ptr<Participant>> people;
};

}  // namespace

TEST_F(WhiteboardEndToEnd, TwoParticipantsDrawMoveEraseAndClose) {
    Participant& a = Join(501);
    Participant& b = Join(502);
    ASSERT_TRUE(LoggedIn(a));
    ASSERT_TRUE(LoggedIn(b));
    a.wb->SetPermission(65535);
    b.wb->SetPermission(65535);
    const int board = a.wb->NewBoard(0);
    ASSERT_NE(0, board);
    EXPECT_EQ(static_cast<uint32_t>(board) >> 16, 501u);
    ASSERT_TRUE(WaitUntil([&] { return b.Model().GetBoard(board) != nullptr; }));
    EXPECT_EQ(b.wb->GetCurBoard(), board);

    // Each draws a stroke with the mouse.
    a.wb->SetColor(board, 0x0000FF);
    a.wb->SetLineWidth(board, 3);
    Drag(a.View(board), {100, 100}, {300, 100}, 10);
    ASSERT_EQ(a.Objects(board), 1);
    ASSERT_TRUE(WaitUntil([&] { return b.Objects(board) == 1; }));
    Drag(b.View(board), {100, 300}, {300, 320}, 8);
    ASSERT_TRUE(WaitUntil([&] { return a.Objects(board) == 2; }));
    EXPECT_EQ(Dump(a, board), Dump(b, board));
    const int aStroke = a.Page(board)->GetObjectAt(0)->GetId();
    const int bStroke = b.Page(board)->GetObjectAt(1)->GetId();
    EXPECT_NE(aStroke, bStroke);

    // A moves its stroke with the select tool.
    a.wb->SetTool(board, WB_TOOL_SELECT);
    Drag(a.View(board), {200, 100}, {200, 160}, 3);
    const WBPoint moved = a.Page(board)->FindObject(aStroke)->GetPoints()->front();
    EXPECT_NE(moved.y, 100 * a.Page(board)->GetPageHeight() / a.View(board)->height());
    ASSERT_TRUE(WaitUntil([&] {
        IDrawObject* o = b.Page(board)->FindObject(aStroke);
        return o && o->GetPoints()->front() == moved;
    }));
    EXPECT_EQ(Dump(a, board), Dump(b, board));

    // A erases its own stroke: gone at both; B's stays.
    a.wb->SetTool(board, WB_TOOL_ERASER);
    QTest::mouseClick(a.View(board), Qt::LeftButton, {}, QPoint(200, 160));
    ASSERT_EQ(a.Objects(board), 1);
    ASSERT_TRUE(WaitUntil([&] { return b.Objects(board) == 1; }));
    EXPECT_NE(nullptr, b.Page(board)->FindObject(bStroke));
    EXPECT_EQ(Dump(a, board), Dump(b, board));

    // A closes the board: B drops it and hears of it.
    a.wb->CloseBoard(board);
    ASSERT_TRUE(WaitUntil([&] { return b.Model().GetBoard(board) == nullptr; }));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0], (std::pair<int, uint32_t>{WB_EVENT_BOARD_CLOSED, static_cast<uint32_t>(board)}));
}

TEST_F(WhiteboardEndToEnd, LateJoinerReceivesTheDocumentInChunks) {
    Participant& a = Join(601);
    ASSERT_TRUE(LoggedIn(a));
    a.wb->SetPermission(65535);
    const int board = a.wb->NewBoard(0);
    ASSERT_NE(0, board);
    IPage* page = a.Page(board);
    // Five long strokes drawn on the page: a document of well over 120 KB.
    for (int s = 0; s < 5; ++s) {
        page->OnMouseDown(10, 10 + s);
        for (int i = 1; i < 1000; ++i) page->OnMouseMove(100 + i % 700, 100 + (i * 13 + s) % 900);
        page->OnMouseUp(20, 20);
    }
    // The server holds all five before the late joiner asks: four alone
    // already pass 120 KB, and a fifth still on its way would reach the late
    // joiner as a change of its own, not in the document's chunks.
    ASSERT_TRUE(peer->WaitFor([&] { return Strokes(peer->Document(room)) == 5; }, 20000))
        << Strokes(peer->Document(room));
    ASSERT_GT(peer->Document(room).size(), 120000u);

    Participant& late = Join(602);
    ASSERT_TRUE(LoggedIn(late));
    ASSERT_TRUE(WaitUntil([&] { return late.Objects(board) == 5; }));
    EXPECT_EQ(Dump(a, board), Dump(late, board));
    const std::vector<size_t> chunks = peer->ChunksSent();
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks[chunks.size() - 3], 40000u);
    EXPECT_EQ(chunks[chunks.size() - 2], 40000u);
}

TEST_F(WhiteboardEndToEnd, RefusedAndEndedSessionsReachTheNotifyRecord) {
    Participant& wrong = Join(701, false);
    ASSERT_TRUE(WaitUntil([&] { return wrong.wb->GetState() == WB_STATE_LOGIN_REFUSED; }));
    EXPECT_EQ(0, wrong.wb->NewBoard(0));
    Participant& ended = Join(702);
    ASSERT_TRUE(LoggedIn(ended));
    ASSERT_TRUE(peer->EndSession(room, 702));
    ASSERT_TRUE(WaitUntil([&] { return ended.wb->GetState() == WB_STATE_LOST; }));
    EXPECT_NE(std::find(g_notified.begin(), g_notified.end(), WB_STATE_LOGIN_REFUSED), g_notified.end());
    EXPECT_NE(std::find(g_notified.begin(), g_notified.end(), WB_STATE_LOST), g_notified.end());
}
