// The model root, documents and the toolkit-independent views: boards made,
// selected, closed, saved; received changes applied; pen values carried down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakeboard.h"
#include "vldoc.h"
#include "vlwhiteboard.h"

using namespace velmora;
using namespace wbtest;

namespace {

// The root is given pointers to the delegate and the request. Both are declared before it and so
// are destroyed after it; keep that order when adding members.
struct RootFixture : ::testing::Test {
    void SetUp() override {
        root.Init(&delegate, nullptr, 640, 480);
        root.SetNetWorkRequest(&request);
    }
    // The cast holds because FakeDelegate makes each container view as a FakeBoard.
    FakeBoard* Board(int id) { return static_cast<FakeBoard*>(root.GetBoard(id)); }
    IPage* Page(int id, int index) { return root.GetBoard(id)->GetDoc()->GetPage(index); }
    FakeDelegate delegate;
    RecordingRequest request;
    CVLWhiteBoard root;
};

// Points run down a diagonal from (x0, 20): Stroke(3) is (10, 20), (11, 21), (12, 22). A different
// x0 lets a test tell which stroke an object now holds.
std::vector<WBPoint> Stroke(int n, int x0 = 10) {
    std::vector<WBPoint> pts;
    for (int i = 0; i < n; ++i) pts.push_back({x0 + i, 20 + i});
    return pts;
}

}  // namespace

// The delegate hands out 1 and then 2. Making the second board does not hide the first; hiding the
// others belongs to SetCurBoard, tested below.
TEST_F(RootFixture, NewBoardsAreDistinctAnnouncedAndBothVisible) {
    const int a = root.NewBoard();
    const int b = root.NewBoard();
    EXPECT_NE(a, b);
    EXPECT_EQ(root.GetCurBoard(), b);
    EXPECT_TRUE(Board(a)->visible);
    EXPECT_TRUE(Board(b)->visible);
    // Each board is announced before it is selected, so the selection names a board the receiver
    // has already been told of.
    EXPECT_EQ(request.log, (std::vector<std::string>{"NewBoard 1", "SelectBoard 1", "NewBoard 2", "SelectBoard 2"}));
    EXPECT_EQ(root.GetPageCount(a), 1);
    EXPECT_EQ(Page(a, 0)->GetPageWidth(), 800);
    EXPECT_EQ(Page(a, 0)->GetPermission(), 65535);
    EXPECT_EQ(Page(a, 0)->GetCurTool(), WBTool_Pen);
}

// The first board takes 5. The second draws 5 and 5 again, finds both in use, and settles on 6. A
// root without Init has no delegate, so both ways of making a board return -1.
TEST_F(RootFixture, NewBoardRetriesIdsInUseAndFailsWithoutDelegate) {
    delegate.ids = {5, 5, 5, 6};
    EXPECT_EQ(root.NewBoard(), 5);
    EXPECT_EQ(root.NewBoard(), 6);
    CVLWhiteBoard bare;
    EXPECT_EQ(bare.NewBoard(), -1);
    EXPECT_EQ(bare.OpenBoard(3), -1);
    // The current id is set even though opening failed, so a current id does not prove that the
    // board exists.
    EXPECT_EQ(bare.GetCurBoard(), 3);
}

// A local selection is sent, while a received one through OnSelectBoard is only applied. Sending
// it again would echo each selection back to the others.
TEST_F(RootFixture, SelectionTable) {
    const int a = root.NewBoard();
    const int b = root.NewBoard();
    request.log.clear();
    root.SetCurBoard(a);
    EXPECT_TRUE(Board(a)->visible);
    EXPECT_FALSE(Board(b)->visible);
    EXPECT_EQ(request.log, (std::vector<std::string>{"SelectBoard 1"}));
    request.log.clear();
    root.SetCurBoard(99);  // not open: everything hidden, nothing sent
    EXPECT_FALSE(Board(a)->visible);
    EXPECT_FALSE(Board(b)->visible);
    EXPECT_TRUE(request.log.empty());
    EXPECT_EQ(root.GetCurBoard(), 99);
    root.OnSelectBoard(b);
    EXPECT_TRUE(Board(b)->visible);
    EXPECT_TRUE(request.log.empty());
}

// CloseBoard returns 1 for a board it closed and 0 for an unknown id, for which nothing is sent.
TEST_F(RootFixture, CloseAndClear) {
    const int a = root.NewBoard();
    FakeBoard* board = Board(a);
    request.log.clear();
    EXPECT_EQ(root.CloseBoard(42), 0);
    EXPECT_TRUE(request.log.empty());
    EXPECT_EQ(root.CloseBoard(a), 1);
    // The pointer is read after the close, so this check depends on a closed board not being freed
    // straight away.
    EXPECT_FALSE(board->visible);
    EXPECT_EQ(request.log, (std::vector<std::string>{"CloseBoard 1"}));
    EXPECT_EQ(root.GetBoardCount(), 0);
    const int b = root.NewBoard();
    root.ClearBoards();  // nothing hidden or sent
    EXPECT_EQ(root.GetBoardCount(), 0);
    // Clearing empties the list but leaves the last current id in place.
    EXPECT_EQ(root.GetCurBoard(), b);
}

// Positive zooms are held within 10 to 400, while -1 and -2 pass through unchanged. The request
// must carry the kept value, not the asked one: asking for 5 logs "ChangeTool 1 0 10", so both
// ends show the same zoom.
TEST_F(RootFixture, ZoomIsSentAndClampedAlike) {
    const int a = root.NewBoard();
    request.log.clear();
    struct {
        int asked, kept;
    } cases[] = {{150, 150}, {5, 10}, {100000, 400}, {-1, -1}, {-2, -2}};
    for (auto& c : cases) {
        root.SetZoom(a, c.asked);
        EXPECT_EQ(root.GetZoom(a), c.kept) << c.asked;
        EXPECT_EQ(request.log.back(), RecordingRequest::Fmt("ChangeTool", a, 0, c.kept)) << c.asked;
    }
    // An unknown board also answers -1, a value that an open board can hold, so -1 alone does not
    // mean that the board is missing.
    EXPECT_EQ(root.GetZoom(12345), -1);
    // Received: zoom 0 changes nothing, not even the page.
    Board(a)->AddPage(800, 1024);
    // AddPage made the second page current. Going back to the first lets the next calls show
    // whether the received page index was applied.
    Board(a)->SetCurView(0);
    root.OnToolChanged(a, 1, 0);
    EXPECT_EQ(Board(a)->GetCurView(), Board(a)->owned[0]);
    // A non-zero zoom applies both parts: the view moves to page 1 and 9999 is clamped to 400.
    root.OnToolChanged(a, 1, 9999);
    EXPECT_EQ(Board(a)->GetCurView(), Board(a)->owned[1]);
    EXPECT_EQ(root.GetZoom(a), 400);
}

// With a request set, these three types are turned into network calls and go no further, so tail
// stays empty. Once the request is removed, the same pointer message reaches the listener instead.
TEST_F(RootFixture, NotificationsBecomeRequestsOnlyWithARequest) {
    const int a = root.NewBoard();
    RecordingListener tail;
    root.AddNotifyListener(&tail);
    request.log.clear();
    struct {
        int type;
        const char* sent;
    } cases[] = {{WBNotify_Pointer, "MoveIndicator 1 3 4"},
                 {WBNotify_ScrollRate, "Scroll 1 3 4"},
                 {WBNotify_ObjectErased, "DeleteObject 1 3 4"}};
    for (auto& c : cases) {
        root.PostNotify(a, c.type, 3, 4);
        EXPECT_EQ(request.log.back(), c.sent);
    }
    EXPECT_TRUE(tail.got.empty());
    // ScrollBy passes the root and reaches the listeners.
    root.PostNotify(a, WBNotify_ScrollBy, 1, 1);
    EXPECT_EQ(tail.got.size(), 1u);
    root.SetNetWorkRequest(nullptr);
    root.PostNotify(a, WBNotify_Pointer, 1, 1);
    EXPECT_EQ(tail.got.size(), 2u);
    // The listener is local to this test while the root lives in the fixture, so it has to be
    // taken off before it goes out of scope.
    root.RemoveNotifyListener(&tail);
}

// The step is added to the current position and the sum is held between 0 and the maximum: 200 -
// 500 gives 0, 200 + 10000 gives 400, and 200 + 50 gives 250.
TEST_F(RootFixture, ScrollByClampsAndIgnoresOtherDocuments) {
    const int a = root.NewBoard();
    const int b = root.NewBoard();
    FakeBoard* fa = Board(a);
    FakeBoard* fb = Board(b);
    fa->hmax = 400;
    fa->vmax = 900;
    fa->hpos = 200;
    struct {
        int64_t p1;
        int h;
    } cases[] = {{-500, 0}, {10000, 400}, {50, 250}, {-199, 1}, {-200, 0}};
    for (auto& c : cases) {
        // Steps are relative, so each case starts again from 200.
        fa->hpos = 200;
        root.PostNotify(a, WBNotify_ScrollBy, c.p1, 0);
        EXPECT_EQ(fa->hpos, c.h) << c.p1;
    }
    fb->hpos = 3;
    // No board has this id. Position 3 with a maximum of 0 is a sensitive check: a step wrongly
    // applied to this board would be clamped to 0 and show up.
    root.PostNotify(b + 1000, WBNotify_ScrollBy, 50, 50);
    EXPECT_EQ(fb->hpos, 3);
}

// Packed colours hold red in the top byte and alpha in the lowest, so opaque red is 0xFF0000FF. It
// comes back as a signed int, hence the cast before comparing.
TEST_F(RootFixture, PenValuesFlowDownButTheDocumentKeepsDefaults) {
    root.SetPenColor(255, 0, 0, 255);
    EXPECT_EQ(static_cast<uint32_t>(root.GetPenColor()), 0xFF0000FFu);
    const int a = root.NewBoard();
    FakeBoard* board = Board(a);
    board->AddPage(800, 1024);
    board->SetLineWidth(4);
    IDoc* doc = board->GetDoc();
    for (int i = 0; i < doc->GetPageCount(); ++i) EXPECT_EQ(doc->GetPage(i)->Pen()->GetLineWidth(), 4);
    // The width set on the board reaches the pens of both pages, but the document's own values
    // stay at width 10 and colour 255, which is black at full alpha.
    EXPECT_EQ(doc->GetLineWidth(), 10);
    EXPECT_EQ(doc->GetPenColor(), 255);
    FakeBoard fresh;
    EXPECT_EQ(fresh.GetZoom(), 100);
    EXPECT_EQ(fresh.GetPenColor(), 0);
}

// Both objects carry id 77. Update and delete act on the first match in page order, the older one,
// so after the delete the marker path is what remains.
TEST_F(RootFixture, ReceivedObjectsAddUpdateAndDeleteTheOlderTwin) {
    const int a = root.NewBoard();
    root.OnAddObject(a, 0, 77, WBObject_Path, 1, 6, static_cast<int>(0x00FF00FFu), Stroke(3));
    root.OnAddObject(a, 0, 77, WBObject_MarkPath, 0, 4, static_cast<int>(0xFF0000FFu), Stroke(2, 500));
    IPage* page = Page(a, 0);
    ASSERT_EQ(page->GetObjectCount(), 2);
    IDrawObject* older = page->GetObjectAt(0);
    EXPECT_EQ(older->Pen()->GetLineWidth(), 6);
    EXPECT_EQ(older->Pen()->GetLineStyle(), 1);
    EXPECT_EQ(WBColor::FromPacked(page->GetObjectAt(1)->Pen()->GetPenColor()).alpha, 60);
    root.OnUpdateObject(a, 0, 77, WBObject_Path, 0, 2, static_cast<int>(0x000000FFu), Stroke(5, 300));
    EXPECT_EQ(older->GetPoints()->size(), 5u);
    // The leftmost point is at 300 and the bounds add a margin of 10, giving 290.
    EXPECT_EQ(older->GetBounds()->x, 290);
    root.OnDeleteObject(a, 0, 77);
    ASSERT_EQ(page->GetObjectCount(), 1);
    EXPECT_EQ(page->GetObjectAt(0)->GetType(), WBObject_MarkPath);
    // Points at the ends of the range keep sane bounds.
    root.OnAddObject(a, 0, 78, WBObject_Path, 0, 1, 255, {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}});
    const WBRect* wide = page->FindObject(78)->GetBounds();
    // The margin cannot be subtracted from INT32_MIN and the true span does not fit in an int, so
    // both values stop at the ends of the range.
    EXPECT_EQ(wide->x, INT32_MIN);
    EXPECT_EQ(wide->width, INT32_MAX);
    // INT32_MIN plus INT32_MAX is -1, so the limited rectangle ends at -1 and this point is just
    // inside it.
    const WBPoint mid{-5, -5};
    EXPECT_TRUE(page->FindObject(78)->ContainsPoint(&mid));
    // Taken off again so that the final count covers the marker path alone.
    page->RemoveObject(78);
    // Missing board, page or object: dropped quietly.
    root.OnAddObject(a + 1, 0, 1, 0, 0, 1, 0, Stroke(2));
    root.OnAddObject(a, 3, 1, 0, 0, 1, 0, Stroke(2));
    root.OnUpdateObject(a, 0, 12345, 0, 0, 1, 0, Stroke(2));
    root.OnDeleteObject(a, 9, 1);
    EXPECT_EQ(page->GetObjectCount(), 1);
}

// The board arrives from outside, so opening it sends nothing. The reset must drop the views along
// with the pages, or views would be left showing pages that are gone.
TEST_F(RootFixture, ReceivedBoardArrivesResetAndPaged) {
    root.SetPermission(1);
    root.OnOpenBoard(30, 1, "x");
    EXPECT_EQ(root.GetCurBoard(), 30);
    EXPECT_TRUE(request.log.empty());
    root.OnAddPage(30, 800, 1024, 1);
    root.OnAddPage(30, 800, 1024, 1);
    root.OnResetDoc(30);
    EXPECT_EQ(root.GetPageCount(30), 0);
    EXPECT_EQ(Board(30)->GetViewCount(), 0);
    // Sizes clamped to 1-4096; at most 100 pages.
    struct {
        int w, h, kw, kh;
    } cases[] = {{0, 0, 1, 1}, {-7, 5000, 1, 4096}, {640, 480, 640, 480}};
    for (auto& c : cases) {
        root.OnAddPage(30, c.w, c.h, 1);
        IPage* p = Page(30, root.GetPageCount(30) - 1);
        EXPECT_EQ(p->GetPageWidth(), c.kw);
        EXPECT_EQ(p->GetPageHeight(), c.kh);
        // The permission set on the root before the board was opened is passed on to pages added
        // later.
        EXPECT_EQ(p->GetPermission(), 1);
    }
    // Three pages exist already, so this asks for 203; those beyond the limit are dropped.
    for (int i = 0; i < 200; ++i) root.OnAddPage(30, 10, 10, 1);
    EXPECT_EQ(root.GetPageCount(30), kWBMaxPages);
}

// The old board is hidden and replaced, not kept beside the new one. It is compared and read after
// the replacement, so it must still be allocated; a freed board's address could be given to the
// new one.
TEST_F(RootFixture, OpeningOverAnOpenIdReplacesTheOldBoard) {
    root.OnOpenBoard(30, 1, "x");
    FakeBoard* old = Board(30);
    root.OnOpenBoard(30, 1, "x");
    EXPECT_NE(Board(30), old);
    EXPECT_FALSE(old->visible);
    EXPECT_TRUE(Board(30)->visible);
    EXPECT_EQ(root.GetBoardCount(), 1);
}

// After page 0 is removed, the remaining page moves from index 1 to 0 and the next one added gets
// 1. Without renumbering, both could claim index 1. Indexes out of range give no page and a width
// of 0.
TEST(Documents, RemovedPagesRenumberTheRest) {
    CVLDoc doc;
    doc.AddPage(800, 1024);
    doc.AddPage(800, 1024);
    doc.RemovePage(0);
    doc.AddPage(800, 1024);
    EXPECT_EQ(doc.GetPage(0)->GetIndex(), 0);
    EXPECT_EQ(doc.GetPage(1)->GetIndex(), 1);
    struct {
        int index;
        bool present;
    } cases[] = {{-1, false}, {0, true}, {1, true}, {2, false}};
    for (auto& c : cases) {
        EXPECT_EQ(doc.GetPage(c.index) != nullptr, c.present) << c.index;
        EXPECT_EQ(doc.GetPageWidth(c.index), c.present ? 800 : 0) << c.index;
    }
    doc.RemovePage(5);
    EXPECT_EQ(doc.GetPageCount(), 2);
}

// Removing a view takes it off the list but does not pick a new current view. The pointer stays
// valid because FakeBoard keeps its views in owned.
TEST(Documents, RemovedViewStaysCurrentUntilChanged) {
    FakeBoard board;
    board.SetDoc(new CVLDoc);
    board.AddPage(800, 1024);
    IView* cur = board.AddPage(800, 1024);
    board.RemoveView(1);
    EXPECT_EQ(board.GetCurView(), cur);
    EXPECT_EQ(board.GetViewCount(), 1);
    board.SetCurView(0);
    EXPECT_NE(board.GetCurView(), cur);
}

TEST_F(RootFixture, SaveTakesThatBoardAndAFreeNameInTheFolder) {
    namespace fs = std::filesystem;
    // The process id in the name keeps runs at the same time apart, and the folder is emptied
    // first in case an earlier run left files.
    const fs::path dir = fs::temp_directory_path() / ("wbsave_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const int a = root.NewBoard();
    const int b = root.NewBoard();
    const WBString given = u"/x/given";
    EXPECT_TRUE(root.SaveBoard(a, &given));
    EXPECT_EQ(delegate.savedDocs.back(), root.GetBoard(a)->GetDoc());
    EXPECT_EQ(delegate.saved.back(), given);
    EXPECT_FALSE(root.SaveBoard(12345, &given));
    EXPECT_FALSE(root.SaveCurBoard());  // no folder yet
    root.SetSavePath(std::u16string(dir.u16string()));
    EXPECT_TRUE(root.SaveCurBoard());
    EXPECT_TRUE(root.SaveBoard(b, nullptr));
    ASSERT_EQ(delegate.saved.size(), 3u);
    EXPECT_EQ(fs::path(delegate.saved[1]).filename(), "NewWhiteBoard.tiff");
    // The delegate writes no file, so the _2 shows that the model itself reserves a name before
    // saving. Otherwise both saves would get the first name.
    EXPECT_EQ(fs::path(delegate.saved[2]).filename(), "NewWhiteBoard_2.tiff");
    // A failed save leaves no claimed name behind.
    delegate.saveResult = false;
    EXPECT_FALSE(root.SaveBoard(b, nullptr));
    EXPECT_EQ(fs::path(delegate.saved.back()).filename(), "NewWhiteBoard_3.tiff");
    EXPECT_FALSE(fs::exists(dir / "NewWhiteBoard_3.tiff"));
    fs::remove_all(dir);
}

// The stroke has 5001 points: the press, 4999 moves and the release. Thinning must bring it under
// the size limit while keeping both ends, and the lower bound of 500 catches thinning that throws
// away too much.
TEST_F(RootFixture, LongStrokesAreThinnedAlikeBeforeTheyAreSent) {
    const int a = root.NewBoard();
    IPage* page = Page(a, 0);
    page->OnMouseDown(0, 0);
    // Neighbouring positions differ in every step, so no move is dropped as a repeat.
    for (int i = 1; i < 5000; ++i) page->OnMouseMove(i % 800, (i * 7) % 1000);
    page->OnMouseUp(3, 3);
    ASSERT_FALSE(request.objects.empty());
    IDrawObject* sent = request.objects.back();
    // The object sent is the very one on the page, so the sender keeps the same thinned points
    // that the others receive.
    EXPECT_EQ(sent, page->GetObjectAt(0));
    EXPECT_LE(CVLWhiteBoard::WireSize(sent), CVLWhiteBoard::kMaxObjectBytes);
    EXPECT_GT(sent->GetPoints()->size(), 500u);
    EXPECT_EQ(sent->GetPoints()->front(), (WBPoint{0, 0}));
    EXPECT_EQ(sent->GetPoints()->back(), (WBPoint{3, 3}));
    // A short stroke is sent as drawn.
    page->OnMouseDown(5, 5);
    page->OnMouseMove(6, 6);
    page->OnMouseUp(7, 7);
    EXPECT_EQ(request.objects.back()->GetPoints()->size(), 3u);
}
