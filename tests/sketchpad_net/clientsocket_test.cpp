// The network thread without a network: session events carried to the GUI
// thread and handled, received documents and changes applied to a recording
// model, and what local changes send.
#include "clientsocket.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "../support/posttoui.h"
#include "support/eventwait.h"
#include "vldrawobject.h"
#include "wbfakes.h"

namespace {

struct Heard {
    DWORD message;
    WPARAM event;
};
// The notify callbacks are plain functions, so what they hear goes into globals. SetUp empties
// both lists, because entries of an earlier test would upset the exact counts checked later.
std::vector<Heard> g_heard;

// Keeps only the message number and wParam. For a socket's state changes wParam is the new state,
// which the tests compare with ClientSocket's kState values.
HRESULT HearNotify(const void*, DWORD message, WPARAM wParam, LPARAM, DWORD, DWORD) {
    g_heard.push_back({message, wParam});
    return S_OK;
}

// Pairs of event number and board id, as passed to the callback given to SetEventCallback. A board
// closed by the other side adds one, for example {1, 7} for board 7.
std::vector<std::pair<int, uint32_t>> g_boardEvents;
void HearBoardEvent(int event, uint32_t id) { g_boardEvents.emplace_back(event, id); }

// Builds the server's answer to a login: type 0x1510, then the result, then a zero word. Result 0
// accepts the login; the tests use 1 for a refusal.
std::vector<uint8_t> LoginRep(uint16_t result) {
    std::vector<uint8_t> b;
    Put16(b, 0x1510);
    Put16(b, result);
    Put16(b, 0);
    return RawFrame(b);
}

// Binds the socket under test to scripted sessions and a recording model, and has already called
// Connect when a test body starts. The session has id 9 but is not yet established, so a test that
// needs a logged-in socket calls LogIn first.
class Socket : public ::testing::Test {
protected:
    void SetUp() override {
        g_heard.clear();
        g_boardEvents.clear();
        ASSERT_TRUE(
            cs.Bind(&sessions, &host, nullptr, MakeCallbackNotify(&HearNotify, 1128, 0), &testsupport::PostToUi));
        cs.SetResponse(&model);
        cs.SetEventCallback(&HearBoardEvent);
        const GUID guid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
        // Bind has to come first, since Connect uses the sessions it was given. The user id 1001
        // and the check code 0xCAFE return later as bytes of the login frame.
        ASSERT_TRUE(cs.Connect(guid, 1001, 0xCAFE, 30, "TCP:127.0.0.1:1"));
    }
    // A pending event of the session, announced as the session component does.
    void Deliver(DWORD kind, std::vector<uint8_t> data = {}, WORD session = 9) {
        sessions.AddEvent(kind, session, std::move(data));
        // The announcement names session 9 whatever the event itself carries. The socket therefore
        // accepts it and meets a foreign event only while draining, which is how the tests reach
        // that path.
        ASSERT_EQ(cs.OnSessionCallback(ClientSocket::kNotifyMessage, kind, 9, 0, 0), 1);
        // Handling happens in work posted to the GUI thread, so nothing can be checked until the
        // wait has run it and the queue is empty. A failed ASSERT leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return sessions.events.empty(); }));
    }
    // Runs the whole exchange, then drops the login and document request from the records, so that
    // later comparisons hold only what the test itself causes. It also works again on a socket
    // whose session failed or was lost.
    void LogIn() {
        Deliver(SESSION_EVENT_CREATED);
        Deliver(SESSION_EVENT_DATA, LoginRep(0));
        sessions.sent.clear();
        model.calls.clear();
    }

    // The socket is declared last and so destroyed first. Its destructor still closes its session
    // through the sessions object, which has to be alive at that point.
    ScriptedSessions sessions;
    AllocatorHost host;
    RecordingModel model;
    ClientSocket cs;
};

}  // namespace

TEST_F(Socket, EstablishedSessionLogsInAndAnAcceptedLoginFetchesTheDocumentOnce) {
    Deliver(SESSION_EVENT_CREATED);
    ASSERT_EQ(sessions.Types(), std::vector<uint16_t>{0x1500});
    // The first four bytes of the body are skipped. The next eight are the user id and the check
    // code, low byte first: 1001 is 0x3E9, giving E9 03 00 00, and 0xCAFE gives FE CA 00 00.
    const auto login = sessions.Bodies()[0];
    EXPECT_EQ(std::vector<uint8_t>(login.begin() + 4, login.begin() + 12), Hex("E9030000 FECA0000"));
    Deliver(SESSION_EVENT_DATA, LoginRep(0));
    // The accepted login adds exactly one frame, the document request 0x1503. Comparing the whole
    // list also shows that the login is not sent twice.
    EXPECT_EQ(sessions.Types(), (std::vector<uint16_t>{0x1500, 0x1503}));
    EXPECT_EQ(cs.GetState(), ClientSocket::kStateLoggedIn);
    EXPECT_EQ(cs.IsLoggedIn(), 1);
    EXPECT_TRUE(g_heard.empty());  // logging in is not announced
}

TEST_F(Socket, FailuresAndLossReachTheNotifyRecord) {
    struct Case {
        const char* name;
        DWORD kind;
        std::vector<uint8_t> data;
        int state;
        int loggedIn;  // a lost session leaves the flag; a refusal or a bye clears it
    };
    // The first and last cases arrive as data on a working session, the other two as events of the
    // session itself. Only the data cases clear the logged-in flag.
    const std::vector<Case> cases = {
        {"login refused", SESSION_EVENT_DATA, LoginRep(1), ClientSocket::kStateRefused, 0},
        {"session failed", SESSION_EVENT_CREATE_FAILED, {}, ClientSocket::kStateFailed, 1},
        {"session broken", SESSION_EVENT_CLOSED, {}, ClientSocket::kStateLost, 1},
        {"server's bye", SESSION_EVENT_DATA, RawFrame(Hex("0115 0000")), ClientSocket::kStateLost, 0},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh login on the same socket. The refusal leaves the flag at 0, so
        // without this the next case, which expects 1, would fail for the wrong reason.
        LogIn();
        g_heard.clear();
        Deliver(c.kind, c.data);
        EXPECT_EQ(cs.GetState(), c.state) << c.name;
        EXPECT_EQ(cs.IsLoggedIn(), c.loggedIn) << c.name;
        ASSERT_EQ(g_heard.size(), 1u) << c.name;
        EXPECT_EQ(g_heard[0].message, 1128u) << c.name;
        EXPECT_EQ(g_heard[0].event, static_cast<WPARAM>(c.state)) << c.name;
        // Neither a loss nor the server's bye makes the socket send anything, be it an answer or a
        // new login.
        EXPECT_TRUE(sessions.sent.empty()) << c.name;
    }
}

TEST_F(Socket, LossReachesARecordOfAnotherKind) {
    platform::Event lost{true, false};
    ClientSocket other;
    ASSERT_TRUE(other.Bind(&sessions, &host, nullptr, MakeEventNotify(&lost), &testsupport::PostToUi));
    // Gives the second socket a session id different from the fixture's 9, so that the event below
    // belongs to it alone.
    sessions.nextId = 11;
    ASSERT_TRUE(other.Connect(GUID{}, 1, 2, 30, "TCP:127.0.0.1:1"));
    sessions.AddEvent(SESSION_EVENT_CLOSED, 11);
    other.OnSessionCallback(ClientSocket::kNotifyMessage, SESSION_EVENT_CLOSED, 11, 0, 0);
    // The callback only hands the event over; the state changes when the wait runs the posted
    // work. The event object is checked after that.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return other.GetState() == ClientSocket::kStateLost; }));
    EXPECT_TRUE(lost.IsSet());
}

TEST_F(Socket, OtherSessionsAreRefusedTheirDataIgnoredTheirStateClosed) {
    LogIn();
    // An announcement that names another session is turned away at once with -1, before any event
    // is fetched.
    EXPECT_EQ(cs.OnSessionCallback(ClientSocket::kNotifyMessage, SESSION_EVENT_DATA, 10, 0, 0), -1);
    sessions.anySession = true;
    // Events of another session met while draining this one's.
    Deliver(SESSION_EVENT_DATA, RawFrame(Hex("0415 0000")), 10);
    // The frame is type 0x1504, which clears the boards. On session 10 it must leave the model
    // untouched.
    EXPECT_TRUE(model.calls.empty());
    Deliver(SESSION_EVENT_RECONNECTING, {}, 10);
    Deliver(SESSION_EVENT_CREATED, {}, 10);
    // One close for each of the two state events. The data event before them caused none, and the
    // established session 10 was not sent a login either.
    EXPECT_EQ(sessions.closed, (std::vector<WORD>{10, 10}));
    EXPECT_TRUE(sessions.sent.empty());
    // The same data on the own session is applied.
    Deliver(SESSION_EVENT_DATA, RawFrame(Hex("0415 0000")));
    // Shows that the frame itself is valid, so the empty call list above was due to the session id
    // alone.
    EXPECT_EQ(model.calls, std::vector<std::string>{"Clear"});
}

TEST_F(Socket, WritableSessionTakesTheFramesThatWaited) {
    LogIn();
    // Only the first send is told to wait. The second frame would go through if it were tried, so
    // finding nothing sent shows that it queues behind the first and the order is kept.
    sessions.results = {E_PENDING};
    cs.CloseBoard(4);
    cs.CloseBoard(5);
    EXPECT_TRUE(sessions.sent.empty());
    Deliver(SESSION_EVENT_WRITABLE);
    ASSERT_EQ(sessions.sent.size(), 2u);
    // Board 5 comes second, so the waiting frames left in the order in which they were made.
    EXPECT_EQ(sessions.Bodies()[1], NodeBody(0x1507, {}, {"WBItem ID=5"}));
}

TEST_F(Socket, AWholeDocumentOpensItsBoardsAndSelects) {
    const char* doc =
        "<WBDoc>"
        "<WBItem ID=\"3\" Name=\"one\"><FileList><File Guid=\"g\" Link=\"l\" AppID=\"1\" CheckCode=\"2\" /></FileList>"
        "<Tool Sel=\"1\" Zoom=\"100\" /><Rotate Angle=\"0\" /><BkColor color=\"16777215\" /><Indicator X=\"0\" Y=\"0\" "
        "/>"
        "<Doc Count=\"1\" Width=\"800\" Height=\"1024\" Type=\"1\"><Page Id=\"1\" /></Doc>"
        "<Scroll ptX=\"0\" ptY=\"0\" cxRate=\"100\" cyRate=\"100\" /><Action Name=\"\" /></WBItem>"
        "<WBItem ID=\"4\" Name=\"two\"><FileList /><Tool Sel=\"2\" Zoom=\"50\" />"
        "<Doc Count=\"2\" Width=\"640\" Height=\"480\"><Page Id=\"1\" /><Page Id=\"2\">"
        "<Obj ID=\"9\" Type=\"3\" LS=\"1\" LW=\"3\" LC=\"65280\"><Pt Id=\"0\" X=\"1\" Y=\"2\" /><Pt Id=\"1\" X=\"3\" "
        "Y=\"4\" />"
        "</Obj></Page></Doc></WBItem>"
        "<WBSel Sel=\"4\" /></WBDoc>";
    EXPECT_EQ(cs.OnGetDocRep(doc, static_cast<uint32_t>(std::strlen(doc))), 1);
    // Numbers shift on the way in: Tool Sel 2 becomes tool 1, object Type 3 becomes 0 and Page Id
    // 2 becomes index 1. Colours hold red in the low byte, so LC 65280 (0x00FF00) is recorded as
    // 00FF00FF with full alpha. Objects follow once all pages of their board exist, and the
    // selection comes last, when both boards are open. Board 4 has no Scroll, Rotate or BkColor
    // and gets no such calls.
    EXPECT_EQ(model.calls,
              (std::vector<std::string>{"Open 3 1 one", "ResetDoc 3", "AddPage 3 800 1024 1", "Tool 3 0 100",
                                        "Scroll 3 0 0", "Rotate 3 0", "BackColor 3 255 255 255", "Open 4 1 two",
                                        "ResetDoc 4", "AddPage 4 640 480 1", "AddPage 4 640 480 1",
                                        "AddObject 4 1 9 0 1 3 00FF00FF (1,2) (3,4)", "Tool 4 1 50", "Select 4"}));
}

TEST_F(Socket, ReceivedElementsApplyOnlyWhatTheyHold) {
    struct Case {
        const char* name;
        const char* xml;
        std::vector<std::string> calls;
    };
    // Count limits what is read: the third page's object is dropped although it is well formed.
    // Elements that apply nothing, such as a board without Tool or an unknown root, still return
    // 1.
    const std::vector<Case> cases = {
        {"a board without Tool opens nothing",
         "<WBItem ID=\"5\" Name=\"x\"><FileList /><Doc Count=\"1\" Width=\"9\" Height=\"9\" /></WBItem>",
         {}},
        {"Count 2, three pages: objects of the first two",
         "<WBItem ID=\"5\" Name=\"x\"><FileList /><Tool Sel=\"1\" Zoom=\"0\" />"
         "<Doc Count=\"2\" Width=\"9\" Height=\"9\"><Page Id=\"1\"><Obj ID=\"1\" Type=\"3\" LS=\"0\" LW=\"1\" LC=\"0\" "
         "/>"
         "</Page><Page Id=\"2\"><Obj ID=\"2\" Type=\"3\" LS=\"0\" LW=\"1\" LC=\"0\" /></Page>"
         "<Page Id=\"3\"><Obj ID=\"3\" Type=\"3\" LS=\"0\" LW=\"1\" LC=\"0\" /></Page></Doc></WBItem>",
         {"Open 5 1 x", "ResetDoc 5", "AddPage 5 9 9 1", "AddPage 5 9 9 1", "AddObject 5 0 1 0 0 1 000000FF",
          "AddObject 5 1 2 0 0 1 000000FF", "Tool 5 0 0"}},
        {"page count and sizes are bounded",
         "<WBItem ID=\"5\" Name=\"x\"><FileList /><Tool Sel=\"1\" Zoom=\"100\" />"
         "<Doc Count=\"100000\" Width=\"0\" Height=\"99999\" /></WBItem>",
         {}},
        {"the selection", "<WBSel Sel=\"12\" />", {"Select 12"}},
        {"another root", "<Other />", {}},
    };
    for (const Case& c : cases) {
        model.calls.clear();
        EXPECT_EQ(cs.OnInsertDocNode(2, 0, nullptr, nullptr, c.xml), 1) << c.name;
        if (std::string(c.name) == "page count and sizes are bounded") {
            // Open, ResetDoc, one AddPage for each page and Tool. Count 100000 is cut to 100
            // pages, which makes 103 calls.
            ASSERT_EQ(model.calls.size(), 1u + 1u + 100u + 1u) << c.name;
            // Width 0 is raised to 1 and height 99999 lowered to 4096. The table's empty call list
            // is not compared for this case.
            EXPECT_EQ(model.calls[2], "AddPage 5 1 4096 1");
            continue;
        }
        EXPECT_EQ(model.calls, c.calls) << c.name;
    }
}

TEST_F(Socket, ObjectsOfOtherTypesAreIgnoredAndMarkersKeepFullColourAlpha) {
    const char* path = "WBItem ID=7/Doc/Page Id=2";
    EXPECT_EQ(cs.OnInsertDocNode(2, 0, path, nullptr,
                                 "<Obj ID=\"1\" Type=\"5\" LS=\"0\" LW=\"1\" LC=\"255\" />"
                                 "<Obj ID=\"2\" Type=\"4\" LS=\"2\" LW=\"6\" LC=\"255\"><Pt Id=\"0\" X=\"5\" Y=\"6\" />"
                                 "<Pt Id=\"1\" X=\"7\" /><Pt Id=\"2\" X=\"8\" Y=\"9\" /></Obj>"),
              1);
    // Type 5 is skipped without ending the sequence, and marker type 4 becomes 3. The point
    // without Y ends the point list, so (8,9) is not read even though it is complete. LC 255 is
    // pure red and gains alpha FF.
    EXPECT_EQ(model.calls, std::vector<std::string>{"AddObject 7 1 2 3 2 6 FF0000FF (5,6)"});
    model.calls.clear();
    // An Obj without ID or Type ends the sequence with 0.
    EXPECT_EQ(cs.OnInsertDocNode(2, 0, path, nullptr, "<Obj Type=\"3\" />"), 0);
    EXPECT_EQ(cs.OnModifyDocNode("WBItem ID=7/Doc/Page Id=1/Obj ID=2",
                                 "<Obj ID=\"2\" Type=\"3\" LS=\"0\" LW=\"2\" LC=\"16711680\" />"),
              1);
    // LC 16711680 is 0xFF0000, blue in the high byte, so the recorded colour is 0000FFFF. Page Id
    // 1 becomes index 0.
    EXPECT_EQ(model.calls, std::vector<std::string>{"UpdateObject 7 0 2 0 0 2 0000FFFF"});
}

TEST_F(Socket, PathsAddressBoardsPagesAndObjects) {
    struct Case {
        const char* name;
        std::function<int()> call;
        int result;
        std::vector<std::string> calls;
    };
    // Page Id in a path counts from 1 and the model from 0, so Page Id=3 reaches page 2. A result
    // of 1 does not mean that something was applied: XML that does not parse returns 1 with no
    // call. Missing or malformed ids return 0. BkColor 1193046 is 0x123456, read from the low byte
    // up as 86, 52, 18.
    const std::vector<Case> cases = {
        {"close a board", [&] { return cs.OnDelDocNode("WBItem ID=7"); }, 1, {"Close 7"}},
        {"delete an object",
         [&] { return cs.OnDelDocNode("WBItem ID=7/Doc/Page Id=3/Obj ID=44"); },
         1,
         {"DeleteObject 7 2 44"}},
        {"delete under FileList", [&] { return cs.OnDelDocNode("WBItem ID=7/FileList"); }, 0, {}},
        {"delete under another step", [&] { return cs.OnDelDocNode("WBItem ID=7/Tool"); }, 1, {}},
        {"delete without a board id", [&] { return cs.OnDelDocNode("WBItem/Doc"); }, 0, {}},
        {"delete with a board id that is no number", [&] { return cs.OnDelDocNode("WBItem ID=7x"); }, 0, {}},
        {"insert under FileList",
         [&] { return cs.OnInsertDocNode(2, 0, "WBItem ID=7/FileList", nullptr, "<File />"); },
         1,
         {}},
        {"insert a Tool under a board",
         [&] { return cs.OnInsertDocNode(2, 0, "WBItem ID=7", nullptr, "<Tool Sel=\"3\" Zoom=\"-1\" />"); },
         1,
         {"Tool 7 2 -1"}},
        {"insert without XML", [&] { return cs.OnInsertDocNode(2, 0, "WBItem ID=7", nullptr, nullptr); }, 0, {}},
        {"modify the selection", [&] { return cs.OnModifyDocNode("WBSel", "<WBSel Sel=\"8\" />"); }, 1, {"Select 8"}},
        {"modify the selection without Sel", [&] { return cs.OnModifyDocNode("WBSel", "<WBSel />"); }, 0, {}},
        {"modify the indicator",
         [&] { return cs.OnModifyDocNode("WBItem ID=7/Indicator", "<Indicator X=\"4\" Y=\"5\" />"); },
         1,
         {"Indicator 7 4 5"}},
        {"modify the scroll without ptY",
         [&] { return cs.OnModifyDocNode("WBItem ID=7/Scroll", "<Scroll ptX=\"4\" cxRate=\"1\" cyRate=\"1\" />"); },
         1,
         {"Scroll 7 4 0"}},
        {"modify the background",
         [&] { return cs.OnModifyDocNode("WBItem ID=7/BkColor", "<BkColor color=\"1193046\" />"); },
         1,
         {"BackColor 7 86 52 18"}},
        {"modify a board without a step", [&] { return cs.OnModifyDocNode("WBItem ID=7", "<Tool />"); }, 0, {}},
        {"modify an object without its id",
         [&] { return cs.OnModifyDocNode("WBItem ID=7/Doc/Page Id=1/Obj", "<Obj />"); },
         0,
         {}},
        {"modify with XML that does not parse",
         [&] { return cs.OnModifyDocNode("WBItem ID=7/Rotate", "<Rotate Angle="); },
         1,
         {}},
    };
    for (const Case& c : cases) {
        model.calls.clear();
        g_boardEvents.clear();
        EXPECT_EQ(c.call(), c.result) << c.name;
        EXPECT_EQ(model.calls, c.calls) << c.name;
    }
    // The table compares model calls only, so a board is closed once more to see its event. The
    // last case leaves the event list empty, which makes the count exact.
    cs.OnDelDocNode("WBItem ID=7");
    EXPECT_EQ(g_boardEvents, (std::vector<std::pair<int, uint32_t>>{{1, 7}}));
}

TEST_F(Socket, XmlNestedDeeperThanSixteenIsNotParsed) {
    // The WBSel element counts as the first level, so depth 16 means fifteen nested elements
    // inside it.
    auto nested = [](int depth) {
        std::string s = "<WBSel Sel=\"1\">";
        for (int i = 1; i < depth; ++i) s += "<a>";
        for (int i = 1; i < depth; ++i) s += "</a>";
        return s + "</WBSel>";
    };
    EXPECT_EQ(cs.OnInsertDocNode(2, 0, nullptr, nullptr, nested(16).c_str()), 1);
    // Sixteen levels are still read and applied; one more, below, gives 0 and no call.
    EXPECT_EQ(model.calls, std::vector<std::string>{"Select 1"});
    model.calls.clear();
    EXPECT_EQ(cs.OnInsertDocNode(2, 0, nullptr, nullptr, nested(17).c_str()), 0);
    // A long run of opening brackets without any tag names. It has to be refused with 0 as well,
    // however long the input is.
    const std::string deep = "<WBDoc>" + std::string(100000, '<') + "<WBSel Sel=\"1\" /></WBDoc>";
    EXPECT_EQ(cs.OnGetDocRep(deep.c_str(), static_cast<uint32_t>(deep.size())), 0);
    std::string bomb;
    // The bracket inside the quotes belongs to the attribute value and does not end the tag. The
    // 5000 elements are never closed, so each one adds a level.
    for (int i = 0; i < 5000; ++i) bomb += "<a x='>'>";
    EXPECT_EQ(cs.OnGetDocRep(bomb.c_str(), static_cast<uint32_t>(bomb.size())), 0);
    EXPECT_TRUE(model.calls.empty());
}

TEST_F(Socket, TheSelectionGoesWithTheFirstBoardAfterLoginOrClear) {
    LogIn();
    // Only the id, name, size and one page are set. The tool, zoom, colour and scroll values in
    // the XML expected at the end are the record's defaults.
    wbxml::BoardRecord board;
    board.id = 5;
    board.nameUtf8 = "b";
    board.width = 800;
    board.height = 1024;
    board.pages.resize(1);
    cs.SendNewBoard(board);
    cs.SendNewBoard(board);
    // Three frames for two boards: the first board after login brings its selection along, the
    // second goes alone.
    EXPECT_EQ(sessions.Types(), (std::vector<uint16_t>{0x1505, 0x1505, 0x1505}));
    // Clearing the document starts this over, so the next board carries a selection again and the
    // total becomes five.
    cs.OnClearDoc();
    cs.SendNewBoard(board);
    ASSERT_EQ(sessions.sent.size(), 5u);
    const auto sel = sessions.Bodies()[4];
    EXPECT_EQ(sel, NodeBody(0x1505, {2, 1}, {nullptr, nullptr, "<WBSel Sel=\"5\" />"}));
    EXPECT_EQ(sessions.Bodies()[0],
              NodeBody(0x1505, {2, 0},
                       {nullptr, nullptr,
                        "<WBItem ID=\"5\" Name=\"b\"><FileList /><Tool Sel=\"1\" Zoom=\"100\" /><Rotate Angle=\"0\" />"
                        "<BkColor color=\"16777215\" /><Indicator X=\"0\" Y=\"0\" />"
                        "<Doc Count=\"1\" Width=\"800\" Height=\"1024\" Type=\"1\"><Page Id=\"1\" /></Doc>"
                        "<Scroll ptX=\"0\" ptY=\"0\" cxRate=\"100\" cyRate=\"100\" /><Action Name=\"\" /></WBItem>"}));
}

TEST_F(Socket, LocalChangesTravelUnderTheirPaths) {
    LogIn();
    velmora::CDrawMarkPath marker;
    // Written in decimal on the wire: 0x00050001 is the 327681 in the expected ID and in the
    // update's path.
    marker.SetId(0x00050001);
    marker.SetPenColor(255, 0, 0, 255);
    marker.SetLineWidth(4);
    marker.OnMouseDown(1, 2);
    marker.OnMouseMove(3, 4);
    cs.AddObject(5, 0, &marker);
    cs.UpdateObject(5, 1, &marker);
    cs.SelectBoard(5);
    cs.ChangeTool(5, 2, 150);
    cs.MoveIndicator(5, 10, 20);
    cs.Scroll(5, 30, 40);
    cs.Rotate(5, 90);
    // Red is the top byte here and alpha the lowest. Alpha is dropped and the rest reversed, so
    // 0x11223344 is sent as 0x332211, which is 3351057.
    cs.SetBackColor(5, static_cast<int>(0x11223344u));
    cs.CloseBoard(5);
    cs.ClearBoards();
    cs.DeleteObject(5, 0, 77);
    // The points are read back from the marker, so the test does not depend on which points it
    // keeps for the mouse moves.
    const std::string obj = "<Obj ID=\"327681\" Type=\"4\" LS=\"0\" LW=\"4\" LC=\"255\">" + [&] {
        std::string pts;
        int i = 0;
        for (const auto& p : *marker.GetPoints())
            pts += "<Pt Id=\"" + std::to_string(i++) + "\" X=\"" + std::to_string(p.x) + "\" Y=\"" +
                   std::to_string(p.y) + "\" />";
        return pts;
    }() + "</Obj>";
    // One frame for each call, in call order. Additions go as 0x1505, changes as 0x1506 and
    // deletions as 0x1507, while clearing has no path at all. Page index 0 is written as Page
    // Id=1.
    const std::vector<std::vector<uint8_t>> want = {
        NodeBody(0x1505, {2, 0}, {"WBItem ID=5/Doc/Page Id=1", nullptr, obj.c_str()}),
        NodeBody(0x1506, {}, {"WBItem ID=5/Doc/Page Id=2/Obj ID=327681", obj.c_str()}),
        NodeBody(0x1506, {}, {"WBSel", "<WBSel Sel=\"5\" />"}),
        NodeBody(0x1506, {}, {"WBItem ID=5/Tool", "<Tool Sel=\"2\" Zoom=\"150\" />"}),
        NodeBody(0x1506, {}, {"WBItem ID=5/Indicator", "<Indicator X=\"10\" Y=\"20\" />"}),
        NodeBody(0x1506, {}, {"WBItem ID=5/Scroll", "<Scroll ptX=\"30\" ptY=\"40\" cxRate=\"100\" cyRate=\"100\" />"}),
        NodeBody(0x1506, {}, {"WBItem ID=5/Rotate", "<Rotate Angle=\"90\" />"}),
        NodeBody(0x1506, {}, {"WBItem ID=5/BkColor", "<BkColor color=\"3351057\" />"}),
        NodeBody(0x1507, {}, {"WBItem ID=5"}),
        Hex("0415 0000"),
        NodeBody(0x1507, {}, {"WBItem ID=5/Doc/Page Id=1/Obj ID=77"}),
    };
    // With no points the expected object would hold none either, and the comparison below would
    // pass without testing them.
    EXPECT_FALSE(marker.GetPoints()->empty());
    EXPECT_EQ(sessions.Bodies(), want);
}

TEST_F(Socket, ClosingClearsTheSessionNotifyFirst) {
    {
        ClientSocket other;
        ASSERT_TRUE(
            other.Bind(&sessions, &host, nullptr, MakeCallbackNotify(&HearNotify, 1128, 0), &testsupport::PostToUi));
        sessions.nextId = 12;
        ASSERT_TRUE(other.Connect(GUID{}, 1, 2, 30, "TCP:127.0.0.1:1"));
        // Connect has just registered a notify of its own. Dropping it leaves only what the
        // destructor does at the end of this block.
        sessions.notifies.clear();
        // A notification still on its way to this thread when the object goes.
        sessions.AddEvent(SESSION_EVENT_DATA, 12, RawFrame(Hex("0415 0000")));
        other.OnSessionCallback(ClientSocket::kNotifyMessage, SESSION_EVENT_DATA, 12, 0, 0);
    }
    // A record of kind 0 replaces the callback, so the session no longer holds a pointer into the
    // destroyed socket.
    ASSERT_EQ(sessions.notifies.size(), 1u);
    EXPECT_EQ(sessions.notifies[0].kind, 0u);
    EXPECT_EQ(sessions.closed, std::vector<WORD>{12});
    // The node in flight is given back without its object.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The event is still queued: the posted work ran after the socket was gone and fetched nothing
    // through it.
    EXPECT_EQ(sessions.events.size(), 1u);
}

TEST_F(Socket, ASecondConnectClosesTheFirstSession) {
    // The new session needs an id other than 9, or the closed list could not tell the old one from
    // the new.
    sessions.nextId = 15;
    sessions.notifies.clear();
    ASSERT_TRUE(cs.Connect(GUID{}, 1001, 0xCAFE, 30, "TCP:127.0.0.1:1"));
    EXPECT_EQ(sessions.closed, std::vector<WORD>{9});
    ASSERT_EQ(sessions.notifies.size(), 2u);  // the old one's cleared, the new one's given
    EXPECT_EQ(sessions.notifies[0].kind, 0u);
    EXPECT_EQ(sessions.notifies[1].kind, static_cast<DWORD>(GRAIN_NOTIFY_CALLBACK));
    // The socket goes on with the new session; its id replaces the old one.
    EXPECT_EQ(cs.SessionId(), 15);
}

TEST(SocketBind, WithoutAnAllocatorOrSessionsNothingOpens) {
    AllocatorHost host;
    // The host refuses the allocator, so Bind fails, and a later Connect fails too and leaves the
    // state at none.
    host.give = false;
    ScriptedSessions sessions;
    ClientSocket cs;
    EXPECT_FALSE(cs.Bind(&sessions, &host, nullptr, GRAIN_NOTIFY{}, &testsupport::PostToUi));
    EXPECT_FALSE(cs.Connect(GUID{}, 1, 2, 30, "TCP:127.0.0.1:1"));
    EXPECT_EQ(cs.GetState(), ClientSocket::kStateNone);
    // Missing sessions do not fail Bind; they show only when Connect needs them.
    ClientSocket cs2;
    host.give = true;
    EXPECT_TRUE(cs2.Bind(nullptr, &host, nullptr, GRAIN_NOTIFY{}, &testsupport::PostToUi));
    EXPECT_FALSE(cs2.Connect(GUID{}, 1, 2, 30, "TCP:127.0.0.1:1"));
    // A session id of 0 means that none was created, so Connect has to report failure although
    // Bind succeeded.
    sessions.nextId = 0;
    ClientSocket cs3;
    EXPECT_TRUE(cs3.Bind(&sessions, &host, nullptr, GRAIN_NOTIFY{}, &testsupport::PostToUi));
    EXPECT_FALSE(cs3.Connect(GUID{}, 1, 2, 30, "TCP:127.0.0.1:1"));
}
