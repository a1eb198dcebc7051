// Pages, draw objects and tools: mouse input in view pixels becomes strokes and
// notifications in page coordinates.
#include <gtest/gtest.h>

#include <memory>

#include "fakeboard.h"
#include "vldrawobject.h"
#include "vlpage.h"
#include "vlwhiteboard.h"

using namespace velmora;
using namespace wbtest;

namespace {

// A model root with a request, one page of 800 by 1024 at permission 65535,
// and the page's notifications recorded by a listener behind the request.
struct PageFixture : ::testing::Test {
    // The page is tied to the recorder, not to root, so its notifications end up in recorder.got.
    // View and page sizes are equal, which makes mouse positions and page coordinates the same
    // unless a test changes the view size.
    void SetUp() override {
        root.Init(&delegate, nullptr, 800, 1024);
        page.SetWhiteBoard(&recorder);
        page.SetPageSize(800, 1024);
        page.SetViewSize(800, 1024);
        page.SetPermission(65535);
        page.SetDocId(7);
    }
    // An IWhiteBoard that records notifications (wrapping the real root).
    struct Recorder : CVLWhiteBoard {
        // The base method is not called, so a message is recorded and goes no further: no request
        // is sent and no listener runs.
        void PostNotify(int docId, int type, int64_t p1, int64_t p2) override { got.push_back({docId, type, p1, p2}); }
        std::vector<WBNotifyMsg> got;
    };
    std::vector<std::pair<int, std::pair<int64_t, int64_t>>> Posted() const {
        std::vector<std::pair<int, std::pair<int64_t, int64_t>>> out;
        for (auto& m : recorder.got) out.push_back({m.type, {m.p1, m.p2}});
        return out;
    }
    FakeDelegate delegate;
    CVLWhiteBoard root;
    // Declared before the page, which points to it, and so destroyed after it.
    Recorder recorder;
    CVLPage page;
};

// Returns a copy, so later mouse input does not change it. It needs an object that has points; an
// indicator returns null from GetPoints.
std::vector<WBPoint> Points(IDrawObject* o) { return *o->GetPoints(); }

}  // namespace

// Each move posts a pointer message, the press posts nothing, and the release posts only
// ObjectDone. The release adds its point even when it repeats the last move, so (15, 11) appears
// twice.
TEST_F(PageFixture, PenStrokePostsPointersThenOneObjectDone) {
    page.SetCurTool(WBTool_Pen);
    page.OnMouseDown(10, 10);
    page.OnMouseMove(12, 10);
    page.OnMouseMove(15, 11);
    page.OnMouseUp(15, 11);
    ASSERT_EQ(page.GetObjectCount(), 1);
    IDrawObject* o = page.GetObjectAt(0);
    EXPECT_EQ(Points(o), (std::vector<WBPoint>{{10, 10}, {12, 10}, {15, 11}, {15, 11}}));
    ASSERT_EQ(recorder.got.size(), 3u);
    EXPECT_EQ(recorder.got[0].type, WBNotify_Pointer);
    EXPECT_EQ(recorder.got[0].p1, 12);
    EXPECT_EQ(recorder.got[1].p2, 11);
    EXPECT_EQ(recorder.got[2].type, WBNotify_ObjectDone);
    EXPECT_EQ(recorder.got[2].docId, 7);
    // The object travels in p2 at full pointer width.
    EXPECT_EQ(WBObjectFromParam(recorder.got[2].p2), o);
}

TEST_F(PageFixture, RepeatedPointsAndOnePointStrokes) {
    page.SetCurTool(WBTool_Pen);
    // The object's last point starts at (0, 0): a move to where the press was
    // still counts once; a second move to the same place adds nothing.
    page.OnMouseDown(30, 40);
    page.OnMouseMove(30, 40);
    page.OnMouseMove(30, 40);
    page.OnMouseUp(30, 40);
    // One point comes from the press, one from the first move, which is compared with (0, 0), none
    // from the second move, and one from the release.
    EXPECT_EQ(Points(page.GetObjectAt(0)), (std::vector<WBPoint>{{30, 40}, {30, 40}, {30, 40}}));
    page.OnMouseDown(5, 5);
    page.OnMouseUp(5, 5);
    EXPECT_EQ(Points(page.GetObjectAt(1)), (std::vector<WBPoint>{{5, 5}, {5, 5}}));
}

// The view is half the page size in both directions (800 / 400 and 1024 / 512), so a press at (10,
// 10) lands at (20, 20) on the page.
TEST_F(PageFixture, ViewPixelsReachTheToolInPageCoordinates) {
    page.SetViewSize(400, 512);
    page.SetCurTool(WBTool_Pen);
    page.OnMouseDown(10, 10);
    page.OnMouseUp(10, 10);
    EXPECT_EQ(Points(page.GetObjectAt(0))[0], (WBPoint{20, 20}));
}

// Input needs a permission of at least 1 and a known tool. Tool values such as 6 and -1 behave
// like WBTool_None: the press and release leave no object.
TEST_F(PageFixture, MouseIsDroppedBelowPermissionOneOrWithoutATool) {
    struct Case {
        int permission;
        int tool;
        int objects;
    } cases[] = {{0, WBTool_Pen, 0}, {-5, WBTool_Pen, 0}, {1, WBTool_Pen, 1},
                 {1, 6, 0},          {1, -1, 0},          {1, WBTool_None, 0}};
    for (const Case& c : cases) {
        // A fresh page for each case keeps objects of earlier cases out of the count.
        CVLPage p;
        p.SetWhiteBoard(&recorder);
        p.SetPermission(c.permission);
        p.SetCurTool(c.tool);
        p.OnMouseDown(1, 1);
        p.OnMouseUp(1, 1);
        EXPECT_EQ(p.GetObjectCount(), c.objects) << c.permission << " " << c.tool;
    }
}

// The points are widened by 10 on each side: x runs from 100 - 10 = 90 to 150 + 10 = 160, and y
// from 90 to 130. Points on an edge are outside, so 90 and 160 fail where 91 and 159 pass.
TEST(DrawObjects, BoundsAndContainsPointAreStrict) {
    CDrawPath path;
    path.OnMouseDown(100, 100);
    path.OnMouseUp(150, 120);
    const WBRect* b = path.GetBounds();
    EXPECT_EQ(b->x, 90);
    EXPECT_EQ(b->y, 90);
    EXPECT_EQ(b->width, 70);
    EXPECT_EQ(b->height, 40);
    struct {
        WBPoint p;
        bool inside;
    } cases[] = {{{90, 100}, false}, {{91, 100}, true}, {{159, 129}, true}, {{160, 100}, false}, {{100, 130}, false}};
    for (auto& c : cases) EXPECT_EQ(path.ContainsPoint(&c.p), c.inside) << c.p.x << "," << c.p.y;
}

// Types out of range fall back to a path. The indicator is the one type here without points, so
// callers must check GetPoints before using it.
TEST(DrawObjects, CreateDrawObjectTypesAndMarkerAlpha) {
    CVLPage page;
    struct {
        int asked;
        int type;
        bool points;
    } cases[] = {{0, WBObject_Path, true},     {1, WBObject_Line, true}, {2, WBObject_Indicator, false},
                 {3, WBObject_MarkPath, true}, {7, WBObject_Path, true}, {-3, WBObject_Path, true}};
    for (auto& c : cases) {
        // The caller owns the result: creating an object does not put it on the page, so it has to
        // be freed here.
        std::unique_ptr<IDrawObject> o(page.CreateDrawObject(c.asked));
        EXPECT_EQ(o->GetType(), c.type) << c.asked;
        EXPECT_EQ(o->GetPoints() != nullptr, c.points) << c.asked;
    }
    std::unique_ptr<IDrawObject> marker(page.CreateDrawObject(WBObject_MarkPath));
    marker->Pen()->SetPenColor(255, 0, 0, 255);
    // The marker keeps its colour but replaces the asked alpha of 255 with 60.
    EXPECT_EQ(WBColor::FromPacked(marker->Pen()->GetPenColor()).alpha, 60);
    EXPECT_EQ(WBColor::FromPacked(marker->Pen()->GetPenColor()).red, 255);
}

// The participant's prefix fills the upper 16 bits and the counter the lower 16. That keeps ids
// from different participants apart without any exchange between them.
TEST(DrawObjects, IdsCarryTheParticipantOverA16BitCounter) {
    CVLWhiteBoard a, b;
    a.SetIdPrefix(0x0001);
    b.SetIdPrefix(0xBEEF);
    CVLPage pa, pb;
    pa.SetWhiteBoard(&a);
    pb.SetWhiteBoard(&b);
    // The counter is shared by all pages, whichever root they belong to. From 65533 the three
    // objects get 65534 (0xFFFE), 0 and 1 in turn.
    CVLPage::ResetObjectCounter(65533);
    std::unique_ptr<IDrawObject> o1(pa.CreateDrawObject(0));
    std::unique_ptr<IDrawObject> o2(pb.CreateDrawObject(0));
    std::unique_ptr<IDrawObject> o3(pa.CreateDrawObject(0));
    EXPECT_EQ(static_cast<uint32_t>(o1->GetId()), 0x0001FFFEu);
    // The same counter value under another participant is another id; the
    // counter wraps after 65534 to 0.
    EXPECT_EQ(static_cast<uint32_t>(o2->GetId()), 0xBEEF0000u);
    EXPECT_EQ(static_cast<uint32_t>(o3->GetId()), 0x00010001u);
}

// The two strokes cover the same points, so only drawing order separates them; the later one is on
// top and is found and erased first.
TEST_F(PageFixture, HitTestAndEraserTakeTheTopmost) {
    page.SetCurTool(WBTool_Pen);
    for (int i = 0; i < 2; ++i) {
        page.OnMouseDown(100, 100);
        page.OnMouseMove(120, 100);
        page.OnMouseUp(120, 100);
    }
    const int lower = page.GetObjectAt(0)->GetId();
    const int upper = page.GetObjectAt(1)->GetId();
    WBPoint p{110, 100};
    EXPECT_EQ(page.HitTest(&p)->GetId(), upper);
    recorder.got.clear();
    page.SetCurTool(WBTool_Erase);
    page.OnMouseDown(500, 500);
    page.OnMouseUp(500, 500);  // outside every object: nothing
    EXPECT_TRUE(recorder.got.empty());
    page.OnMouseDown(500, 500);
    page.OnMouseUp(110, 100);  // erased on release, where it lands
    ASSERT_EQ(recorder.got.size(), 1u);
    EXPECT_EQ(recorder.got[0].type, WBNotify_ObjectErased);
    // For an erase, p2 carries the object's id, not a pointer as for ObjectDone, because the
    // object is already off the page.
    EXPECT_EQ(recorder.got[0].p2, upper);
    ASSERT_EQ(page.GetObjectCount(), 1);
    EXPECT_EQ(page.GetObjectAt(0)->GetId(), lower);
}

// A drag is measured from the last position that posted, not from the last move. In the first case
// (101, 100) is too close to post, so (103, 101) is measured from the press: 3 across and 1 down.
// The larger direction wins and its sign is turned round, giving -3 and 0.
TEST_F(PageFixture, DragToolStepsTable) {
    // When posts is false, p1 and p2 are not looked at.
    struct Move {
        int x, y;
        bool posts;
        int64_t p1, p2;
    };
    struct Case {
        const char* name;
        std::vector<Move> moves;
    } cases[] = {
        {"small moves add up", {{101, 100, false, 0, 0}, {103, 101, true, -3, 0}}},
        {"equal magnitudes are vertical", {{103, 97, true, 0, 4}}},
        {"down is a negative vertical step", {{100, 110, true, 0, -10}}},
        {"same point is nothing", {{100, 100, false, 0, 0}}},
    };
    for (const Case& c : cases) {
        recorder.got.clear();
        page.SetCurTool(WBTool_Drag);
        page.OnMouseDown(100, 100);
        size_t expected = 0;
        for (const Move& m : c.moves) {
            page.OnMouseMove(m.x, m.y);
            if (m.posts) {
                ++expected;
                // This has to be an ASSERT: if nothing was posted, calling back() below on an
                // empty list would be undefined.
                ASSERT_EQ(recorder.got.size(), expected) << c.name;
                EXPECT_EQ(recorder.got.back().type, WBNotify_ScrollBy) << c.name;
                EXPECT_EQ(recorder.got.back().p1, m.p1) << c.name;
                EXPECT_EQ(recorder.got.back().p2, m.p2) << c.name;
            }
        }
        EXPECT_EQ(recorder.got.size(), expected) << c.name;
        // The release comes after the count is checked, so whatever it might post does not affect
        // this case, and the next one clears the record.
        page.OnMouseUp(0, 0);
    }
}

// The steps build on each other: the dragged stroke is the one whose vertex is grabbed next, so
// changing one position shifts the later expectations.
TEST_F(PageFixture, SelectToolMovesGrabsAndReports) {
    page.SetCurTool(WBTool_Pen);
    page.OnMouseDown(100, 100);
    page.OnMouseMove(200, 100);
    page.OnMouseUp(200, 100);
    IDrawObject* o = page.GetObjectAt(0);
    page.SetCurTool(WBTool_Select);
    recorder.got.clear();
    // Empty space: nothing selected, nothing posted.
    page.OnMouseDown(600, 600);
    page.OnMouseUp(600, 600);
    EXPECT_TRUE(recorder.got.empty());
    // A click on the stroke selects it; a click without moving still reports.
    page.OnMouseDown(150, 100);
    page.OnMouseUp(150, 100);
    ASSERT_EQ(recorder.got.size(), 1u);
    EXPECT_EQ(recorder.got[0].type, WBNotify_ObjectChanged);
    // Dragging the body moves every point.
    page.OnMouseDown(150, 100);
    page.OnMouseMove(160, 130);
    page.OnMouseUp(160, 130);
    // The drag from (150, 100) to (160, 130) adds (10, 30) to each point, so (100, 100) becomes
    // (110, 130) and the far end (210, 130).
    EXPECT_EQ(Points(o).front(), (WBPoint{110, 130}));
    // A vertex is grabbed first when the press lands on one.
    page.OnMouseDown(112, 131);
    page.OnMouseMove(50, 60);
    page.OnMouseUp(50, 60);
    // The press was 2 and 1 off the vertex, yet the vertex lands exactly on the mouse position and
    // not at that offset from it. The far end stays where it was.
    EXPECT_EQ(Points(o).front(), (WBPoint{50, 60}));
    EXPECT_EQ(Points(o).back(), (WBPoint{210, 130}));
    // Switching tools clears the mark but keeps the selection.
    page.SetCurTool(WBTool_Pen);
    EXPECT_FALSE(static_cast<CVLDrawObject*>(o)->IsSelected());
}

// Post queues a message and Dispatch delivers it, first to the listener passed in and then to the
// registered ones in the order they were added. An answer of true ends the delivery. Adding a
// listener twice still delivers once.
TEST(Dispatch, ListenerOnceFirstListenerStopsAndEmptyQueue) {
    CVLNotifyMsgDispatch d;
    RecordingListener a, b, first;
    d.AddListener(&a);
    d.AddListener(&a);
    d.AddListener(&b);
    d.Dispatch(nullptr);  // empty queue: nothing
    d.Post(1, 1, 2, 3);
    d.Dispatch(&first);
    EXPECT_EQ(first.got.size(), 1u);
    EXPECT_EQ(a.got.size(), 1u);
    EXPECT_EQ(b.got.size(), 1u);
    first.stop = true;
    d.Post(1, 2, 0, 0);
    d.Dispatch(&first);
    EXPECT_EQ(a.got.size(), 1u);
    a.stop = true;
    first.stop = false;
    d.Post(1, 3, 0, 0);
    d.Dispatch(&first);
    EXPECT_EQ(b.got.size(), 1u);  // a stopped it
    d.RemoveListener(&a);
    d.Post(1, 4, 0, 0);
    d.Dispatch(nullptr);
    // Messages 1 and 4 reached b. The two that were stopped are gone for good and not delivered
    // later.
    EXPECT_EQ(b.got.size(), 2u);
}
