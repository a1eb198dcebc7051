// The video area: tiles added and removed with their receive start and stop,
// the sort order, the five layouts read back from the grid, paging, and the
// extended-display lists.
#include <gtest/gtest.h>

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <map>
#include <memory>

#include "tilepattern.h"
#include "video/cmultivideoui.h"
#include "video/cvideoui.h"
#include "video/videoimagedata.h"
#include "video/videoimagedatamgr.h"
#include "videofakes.h"

namespace {

// The id of the local user in these tests. Tiles made by addTiles start at 100, so they never
// collide with it.
constexpr DWORD kLocal = 1;

// A place in the area's grid, with its members in the order in which getItemPosition writes them.
// The value {-1, -1, 0, 0} stands for a widget that is not in the grid.
struct Cell {
    int row, column, rowSpan, columnSpan;
    bool operator==(const Cell& o) const {
        return row == o.row && column == o.column && rowSpan == o.rowSpan && columnSpan == o.columnSpan;
    }
};

// Lets gtest print a failed comparison as (row,column,rowSpan,columnSpan). It must stay in the
// namespace of Cell, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Cell& c) {
    return os << "(" << c.row << "," << c.column << "," << c.rowSpan << "," << c.columnSpan << ")";
}

class VideoAreaTest : public ::testing::Test {
protected:
    // The area is sized but not shown, so a test that has not called show() can ask a child for
    // isHidden(), while isVisible() would be false whatever the layout did.
    void SetUp() override {
        m_container.users.SetLocalUserID(kLocal);
        m_area = std::make_unique<CMultiVideoUI>();
        m_area->SetContainer(&m_container);
        m_area->resize(1280, 720);
    }
    // The frame holders live in a process-wide registry. The area goes first, so that its tiles
    // let go of their holders before the sweep; in the other order holders could reach the next
    // test.
    void TearDown() override {
        m_area.reset();
        VideoImageDataMgr::getInstance()->sweep(true);
    }
    // Participants 100, 101, ... each with one camera.
    void addTiles(int n, DWORD first = 100) {
        // The participant is stored before the tile is added, because a relayout drops tiles whose
        // participant is not in the store. Ids run on from first: addTiles(5, 200) makes 200 to
        // 204. A failing ASSERT leaves only this helper, and the calling test goes on.
        for (int i = 0; i < n; ++i) {
            const DWORD id = first + static_cast<DWORD>(i);
            m_container.addUser(id, QString("User %1").arg(id));
            ASSERT_TRUE(m_area->addUserVideo(id, 0));
        }
    }
    // indexOf gives -1 for a widget the layout does not hold, and getItemPosition has no position
    // to write for it. The returned row of -1 is what tests use to say "not placed".
    Cell cellOf(QWidget* w) {
        const int index = m_area->grid()->indexOf(w);
        if (index < 0) return {-1, -1, 0, 0};
        Cell c{};
        m_area->grid()->getItemPosition(index, &c.row, &c.column, &c.rowSpan, &c.columnSpan);
        return c;
    }
    // The user ids in the area's own tile order, which also includes tiles that the current page
    // does not place.
    std::vector<DWORD> order() {
        std::vector<DWORD> ids;
        for (CVideoUI* t : m_area->tiles()) ids.push_back(t->GetUserID());
        return ids;
    }
    FakeContainer m_container;
    std::unique_ptr<CMultiVideoUI> m_area;
};

// A tile spans two grid columns, so a short last row can be centred by moving it one grid column
// per missing tile. With 7 tiles the table gives 3 columns, 3 rows and 1 tile in the last row:
// tile 6 lands at row 2, column 3 - 1 = 2, the middle of six grid columns.
TEST_F(VideoAreaTest, TiledGridsForOneToTwentyFiveTiles) {
    struct Grid {
        int columns, rows, lastRow;  // lastRow 0: every row full
    };
    // Entry 0 is filler, so that the index equals the number of tiles.
    const Grid expected[26] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 1}, {2, 2, 0}, {3, 2, 2}, {3, 2, 0},
                               {3, 3, 1}, {3, 3, 2}, {3, 3, 0}, {4, 3, 2}, {4, 3, 3}, {4, 3, 0}, {4, 4, 1},
                               {4, 4, 2}, {4, 4, 3}, {4, 4, 0}, {5, 4, 2}, {5, 4, 3}, {5, 4, 4}, {5, 4, 0},
                               {5, 5, 1}, {5, 5, 2}, {5, 5, 3}, {5, 5, 4}, {5, 5, 0}};
    m_area->setLayoutMode(2);
    for (int n = 1; n <= 25; ++n) {
        // One tile more in each round, with ids 101 to 125. The same area grows through the 25
        // grids, so tiles placed by an earlier round must also move to their new cells.
        addTiles(1, 100 + static_cast<DWORD>(n));
        m_area->relayout();
        const Grid& g = expected[n];
        const std::vector<CVideoUI*>& tiles = m_area->tiles();
        ASSERT_EQ(static_cast<int>(tiles.size()), n);
        for (int i = 0; i < n; ++i) {
            // The number of tiles in full rows, after which the centred row starts. For 5 tiles in
            // a 3 by 2 grid it is 3, and tiles 3 and 4 are expected at columns 1 and 3 of the
            // second row.
            const int fullTiles = (g.lastRow ? g.rows - 1 : g.rows) * g.columns;
            Cell want{};
            if (i < fullTiles)
                want = {i / g.columns, 2 * (i % g.columns), 1, 2};
            else
                want = {g.rows - 1, g.columns - g.lastRow + 2 * (i - fullTiles), 1, 2};
            EXPECT_EQ(cellOf(tiles[i]), want) << n << " tiles, tile " << i;
            EXPECT_FALSE(tiles[i]->isHidden());
        }
    }
}

// The first tile takes the large place and the strip below holds up to five more. Page p fills the
// strip from tile index p on, so paging moves by one tile and the large tile stays.
TEST_F(VideoAreaTest, PresenterLayoutAndPaging) {
    addTiles(2);
    m_area->relayout();
    EXPECT_EQ(cellOf(m_area->tiles()[0]), (Cell{0, 0, 3, 10}));
    // A strip of k tiles starts at column 5 - k, which centres it in ten columns. The single tile
    // here starts at 4.
    EXPECT_EQ(cellOf(m_area->tiles()[1]), (Cell{4, 4, 1, 2}));
    EXPECT_TRUE(m_area->nextButton()->isHidden());
    EXPECT_TRUE(m_area->previousButton()->isHidden());

    addTiles(5, 200);
    m_area->relayout();
    // A copy of the list, so the indices used below keep naming the same seven tiles whatever the
    // area does to its own order.
    const std::vector<CVideoUI*> t = m_area->tiles();  // 7 tiles
    ASSERT_EQ(t.size(), 7u);
    const Cell strip[] = {{4, 0, 1, 2}, {4, 2, 1, 2}, {4, 4, 1, 2}, {4, 6, 1, 2}, {4, 8, 1, 2}};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(cellOf(t[i]), strip[i - 1]) << i;
    // Page 1 shows indices 1 to 5. The seventh tile still exists but has left the grid, which is
    // why the next button must appear.
    EXPECT_EQ(m_area->grid()->indexOf(t[6]), -1);
    EXPECT_FALSE(m_area->nextButton()->isHidden());
    EXPECT_TRUE(m_area->previousButton()->isHidden());

    // No relayout call follows, so the click has to place the tiles itself.
    m_area->onNextBtnClicked();  // the strip now holds the third to the seventh
    EXPECT_EQ(m_area->pageIndex(), 2);
    for (int i = 2; i <= 6; ++i) EXPECT_EQ(cellOf(t[i]), strip[i - 2]) << i;
    EXPECT_EQ(m_area->grid()->indexOf(t[1]), -1);
    // Index 6 is now in the last strip place, so there is nothing further to page to.
    EXPECT_TRUE(m_area->nextButton()->isHidden());
    EXPECT_FALSE(m_area->previousButton()->isHidden());
    m_area->onNextBtnClicked();  // at the end: stays
    EXPECT_EQ(m_area->pageIndex(), 2);
    m_area->onPreBtnClicked();
    EXPECT_EQ(m_area->pageIndex(), 1);

    // Removing a tile so that 6 remain brings the page back to 1.
    m_area->onNextBtnClicked();
    // The strip stands at page 2 with seven tiles. With six left, indices 1 to 5 fill the strip
    // from page 1, and the page is corrected by the removal itself, before any relayout.
    m_area->removeUserVideo(204, 0);
    EXPECT_EQ(m_area->pageIndex(), 1);
    EXPECT_TRUE(m_container.stopped.contains("204/0"));
}

// In the layout with a strip the local tile is kept at index 1, the first strip place, even where
// the sort would put it elsewhere. It is added first here, so insertion order alone would give it
// the large place.
TEST_F(VideoAreaTest, LocalTileAlwaysHeadsTheStrip) {
    m_container.addUser(kLocal, "Me");
    ASSERT_TRUE(m_area->addUserVideo(kLocal, 0));
    addTiles(3);
    m_area->OnUserVideoState(kLocal, 2, 0);
    EXPECT_EQ(m_area->tiles()[1]->GetUserID(), kLocal);
    EXPECT_EQ(cellOf(m_area->tiles()[1]), (Cell{4, 2, 1, 2}));  // 4 tiles: strip at 2, 4, 6
    // Also when the sort put it first, the next tile becomes the large one.
    m_area->OnUserDataState(kLocal, 2);
    // The local user now has data state 2, which ranks a tile first. The swap with the next tile
    // must still leave participant 100 large.
    EXPECT_EQ(m_area->tiles()[0]->GetUserID(), 100u);
    EXPECT_EQ(m_area->tiles()[1]->GetUserID(), kLocal);
    EXPECT_EQ(cellOf(m_area->tiles()[0]), (Cell{0, 0, 3, 10}));
    // The local user's own camera is never received from the server.
    EXPECT_FALSE(m_container.media.calls.filter(QRegularExpression("^start 1 ")).size());
}

// The final order comes from three rules in turn: the presenter (data state 2), then the host
// (right 3), then the local user. The remaining tiles follow in the order of their last video
// state change.
TEST_F(VideoAreaTest, SortPresenterHostLocalThenVideoStateOrder) {
    m_container.addUser(kLocal, "Me");
    m_container.addUser(300, "Host", 3);
    m_container.addUser(301, "Presenter", 2, 2);
    m_container.addUser(302, "A");
    m_container.addUser(303, "B");
    // Added in nearly the reverse of the expected order, so that a sort which did nothing would
    // fail the test.
    for (DWORD id : {303u, 302u, kLocal, 300u, 301u}) ASSERT_TRUE(m_area->addUserVideo(id, 0));
    // The layout with a strip would move the local tile to index 1. The single layout leaves the
    // sort's own order visible, with the local user third.
    m_area->setLayoutMode(3);
    // 302 reports its video before 303 although its tile was added later, so the expected 302, 303
    // can come only from the order of these calls.
    m_area->OnUserVideoState(302, 2, 0);
    m_area->OnUserVideoState(303, 2, 0);
    m_area->OnUserVideoState(300, 2, 0);
    m_area->OnUserVideoState(301, 2, 0);
    m_area->OnUserDataState(kLocal, 0);
    EXPECT_EQ(order(), (std::vector<DWORD>{301, 300, kLocal, 302, 303}));
    m_area->OnUserVideoState(302, 0, 0);  // a later change moves it behind 303
    EXPECT_EQ(order(), (std::vector<DWORD>{301, 300, kLocal, 303, 302}));
}

TEST_F(VideoAreaTest, AddingRemovingAndDepartedParticipants) {
    addTiles(1);
    // Adding a tile that exists succeeds without a second receive start, as the single recorded
    // call shows.
    EXPECT_TRUE(m_area->addUserVideo(100, 0));  // again: still one tile
    EXPECT_EQ(m_area->tileCount(), 1);
    EXPECT_EQ(m_container.media.calls.filter("start 100 2 0").size(), 1);
    m_container.addUser(150, "Two cameras");
    ASSERT_TRUE(m_area->addUserVideo(150, 0));
    // A tile is identified by participant and channel together, so a second camera of the same
    // user is a tile of its own.
    ASSERT_TRUE(m_area->addUserVideo(150, 1));
    EXPECT_EQ(m_area->tileCount(), 3);
    // Only the first tile of a participant is re-ranked.
    m_area->OnUserDataState(150, 2);
    // Data state 2 gives the first camera priority 1. The second camera reads 0xFFFF, which places
    // it behind ranked tiles.
    EXPECT_EQ(m_area->findVideoUi(150, 0)->sortPriority(), 1);
    EXPECT_EQ(m_area->findVideoUi(150, 1)->sortPriority(), 0xFFFF);

    // A failed receive start leaves the area unchanged.
    m_container.addUser(160, "Fails");
    // The fake still records the start call but answers E_FAIL. addUserVideo must pass the failure
    // on and leave no half-made tile behind.
    m_container.media.failRecv = true;
    EXPECT_FALSE(m_area->addUserVideo(160, 0));
    EXPECT_EQ(m_area->tileCount(), 3);
    m_container.media.failRecv = false;

    // A participant who left goes at the next relayout, receive stopped and unbound.
    const int handle = m_area->findVideoUi(100, 0)->renderHandle();
    m_container.users.RemoveUser(100);
    m_area->relayout();
    EXPECT_EQ(m_area->findVideoUi(100, 0), nullptr);
    EXPECT_TRUE(m_container.stopped.contains("100/0"));
    // The fake erases a handle from live when its render is destroyed, so a count of 0 means that
    // the tile's render was given back.
    EXPECT_EQ(m_container.remote.live.count(handle), 0u);
    // This tile was the only user of the holder, and the registry no longer finds a holder after
    // its last release.
    EXPECT_EQ(VideoImageDataMgr::getInstance()->find(100), nullptr);

    // Removes both cameras of the participant in one call. The result tells whether there was
    // anything to remove, so the second call returns false.
    EXPECT_TRUE(m_area->removeUserVideos(150));
    EXPECT_FALSE(m_area->removeUserVideos(150));
    EXPECT_EQ(m_area->tileCount(), 0);
    EXPECT_TRUE(m_container.stopped.contains("150/1"));
}

// A video state for a channel without a tile must leave order and sequence numbers alone, yet it
// still corrects the page. With 6 tiles and p = 4 the correction runs 6 - 4 = 2, then 3, then 4,
// all below 5, and stops at p = 1.
TEST_F(VideoAreaTest, VideoStateWithoutTileOnlyPullsThePageBack) {
    m_area->setLayoutMode(5);  // this mode never pulls the page back itself
    addTiles(8);
    m_area->relayout();
    // Three clicks from page 1 lead to page 4. The assertion makes sure the correction below has
    // something to do.
    for (int i = 0; i < 3; ++i) m_area->onNextBtnClicked();
    ASSERT_EQ(m_area->pageIndex(), 4);
    m_area->removeUserVideo(106, 0);
    m_area->removeUserVideo(107, 0);
    // Still 4 after two removals, so the later drop to 1 can be due only to the video state call.
    ASSERT_EQ(m_area->pageIndex(), 4);
    const std::vector<DWORD> before = order();
    m_area->OnUserVideoState(100, 2, 7);  // no tile of channel 7
    EXPECT_EQ(m_area->pageIndex(), 1);    // while 6 - p < 5 and p != 1
    EXPECT_EQ(order(), before);
    // A sequence of -1 means that no video state has been recorded for the tile.
    for (CVideoUI* t : m_area->tiles()) EXPECT_EQ(t->videoStateSequence(), -1);
}

TEST_F(VideoAreaTest, SingleAndColumnLayoutsFillWithPlaceholders) {
    m_area->setLayoutMode(3);
    m_area->relayout();
    // The single layout has one cell. Without tiles, label 0 fills it.
    EXPECT_EQ(cellOf(m_area->placeholderLabel(0)), (Cell{0, 0, 1, 1}));
    m_area->setLayoutMode(4);
    m_area->relayout();
    // The column layout has four rows, and label r belongs to row r. With no tile, labels fill the
    // whole column.
    for (int r = 0; r < 4; ++r) EXPECT_EQ(cellOf(m_area->placeholderLabel(r)), (Cell{r, 0, 1, 1})) << r;
    addTiles(2);
    m_area->relayout();
    EXPECT_EQ(cellOf(m_area->tiles()[0]), (Cell{0, 0, 1, 1}));
    EXPECT_EQ(cellOf(m_area->tiles()[1]), (Cell{1, 0, 1, 1}));
    EXPECT_EQ(cellOf(m_area->placeholderLabel(2)), (Cell{2, 0, 1, 1}));
    EXPECT_EQ(cellOf(m_area->placeholderLabel(3)), (Cell{3, 0, 1, 1}));
    // The first tile has taken row 0, so label 0 must be out of the grid and not lie underneath.
    EXPECT_EQ(cellOf(m_area->placeholderLabel(0)).row, -1);
    addTiles(4, 200);  // six tiles: Up and Down page the column
    m_area->relayout();
    EXPECT_TRUE(m_area->upButton()->isHidden());
    EXPECT_FALSE(m_area->downButton()->isHidden());
    // Page p shows the four tiles from index p - 1 on. The first two clicks pass the test p + 3 <
    // 6 with p = 1 and 2, and the third finds 6 < 6 false.
    m_area->onDownBtnClicked();
    m_area->onDownBtnClicked();
    m_area->onDownBtnClicked();  // p + 3 < 6 no longer: p = 3 without relayout
    EXPECT_EQ(m_area->pageIndex(), 3);
    // At p = 3 the column holds indices 2 to 5, so the last tile is in the bottom row.
    EXPECT_EQ(cellOf(m_area->tiles()[5]), (Cell{3, 0, 1, 1}));
    m_area->setLayoutMode(5);
    m_area->relayout();
    // In mode 5 the large place belongs to the content placeholder, with the same cell that the
    // first tile has in the strip layout.
    EXPECT_EQ(cellOf(m_area->contentPlaceholder()), (Cell{0, 0, 3, 10}));
}

// An extended display keeps a tile per participant but shows only those on its chosen list.
// setExtraScreen comes before the tiles are added, as they must start neither a render nor a
// receive.
TEST_F(VideoAreaTest, ExtendedDisplayListsAndSharedContent) {
    m_area->setExtraScreen(true);
    m_area->createTiledButton();
    m_area->setLayoutMode(2);
    addTiles(4);
    EXPECT_TRUE(m_area->screenTiles().empty());
    // The chosen users are listed out of tile order on purpose. The call also lays the tiles out,
    // since no relayout follows.
    m_area->setScreenUsers({102, 100});
    ASSERT_EQ(m_area->screenTiles().size(), 2u);
    EXPECT_FALSE(m_area->tiledButton()->isHidden());
    EXPECT_EQ(cellOf(m_area->findVideoUi(102, 0)), (Cell{0, 0, 1, 2}));  // in the chosen order
    EXPECT_EQ(cellOf(m_area->findVideoUi(100, 0)), (Cell{0, 2, 1, 2}));
    EXPECT_EQ(cellOf(m_area->findVideoUi(101, 0)).row, -1);
    // Extended displays make no render of their own and start no receive.
    EXPECT_EQ(m_area->findVideoUi(100, 0)->renderHandle(), 0);
    EXPECT_TRUE(m_container.media.calls.isEmpty());
    m_area->onTiledBtnClicked();
    EXPECT_EQ(m_area->layoutMode(), 1);
    // Display mode 2 hides the chosen tiles and the tiled button, but the list itself survives, as
    // the last check shows.
    m_area->setDisplayMode(2);
    for (CVideoUI* t : m_area->screenTiles()) EXPECT_TRUE(t->isHidden());
    EXPECT_TRUE(m_area->tiledButton()->isHidden());
    m_area->OnUserLeave(102);
    EXPECT_EQ(m_area->screenUsers(), QVector<long>{100});
}

// Tiles of one participant share a frame holder, and the holder converts each frame once, at the
// largest size that any of them shows. The test runs frames through the whole path from render
// callback to drawn tile, first with small tiles only, then with a large one on a second area.
TEST_F(VideoAreaTest, TilesShowTheirSendersAtTheirSizeAndASharedHolderServesTheLargest) {
    m_area->setLayoutMode(2);
    addTiles(25);
    m_area->relayout();  // laid out while the area is hidden
    // Plays the decoder: gives each tile's render one frame and waits until every tile has a new
    // picture. The frame carries the tile's own user id, so a picture that reaches the wrong tile
    // is noticed.
    auto sendAll = [&](uint32_t counter) {
        std::map<CVideoUI*, qint64> before;
        for (CVideoUI* t : m_area->tiles()) {
            // cacheKey identifies an image's contents, so a changed key shows that a newer picture
            // has arrived, even one of the same size.
            before[t] = t->lastImage().cacheKey();
            const PatternPlanes frame(1280, 720, t->GetUserID(), counter);
            const auto& cb = m_container.remote.callbacks.at(t->renderHandle());
            cb.second(cb.first, &frame.info, frame.data.data(), static_cast<DWORD>(frame.data.size()));
        }
        // Converted frames reach the tiles through the event loop, which qWaitFor keeps running. A
        // plain loop here would never see them.
        return QTest::qWaitFor(
            [&] {
                for (CVideoUI* t : m_area->tiles())
                    if (t->lastImage().cacheKey() == before[t]) return false;
                return true;
            },
            5000);
    };
    ASSERT_TRUE(sendAll(1));
    for (CVideoUI* t : m_area->tiles()) {
        QRect fitted;
        // The expected picture size comes from the same fit rule with the frame's 1280x720. The
        // picture is smaller than the frame, while frameSize still reports the original size.
        fitImageRect(t, 1280, 720, fitted);
        ASSERT_LT(t->width(), 300);
        EXPECT_EQ(t->lastImage().size(), fitted.size()) << t->GetUserID();
        EXPECT_EQ(t->frameSize(), QSize(1280, 720));
        uint32_t user = 0, counter = 0;
        ASSERT_TRUE(ReadShownPattern(t, &user, &counter));
        EXPECT_EQ(user, t->GetUserID());
        EXPECT_EQ(counter, 1u);
    }

    // An extra screen shows participant 100 alone and large: both of its
    // tiles get the frame's own pixels, the small one drawing them scaled.
    {
        // Uses the same container and participants, so its tile for 100 shares the holder of the
        // main area's tile. It lives in its own block because the end of the block must take its
        // size out of the reckoning.
        CMultiVideoUI extra;
        extra.SetContainer(&m_container);
        extra.setExtraScreen(true);
        extra.resize(1920, 1080);
        extra.setLayoutMode(2);
        for (CVideoUI* t : m_area->tiles()) ASSERT_TRUE(extra.addUserVideo(t->GetUserID(), 0));
        extra.setDisplayMode(1);
        extra.setScreenUsers({100});
        CVideoUI* large = extra.findVideoUi(100, 0);
        // Wider than the frame, so the holder has to convert at the frame's own size and not above
        // it.
        ASSERT_GT(large->width(), 1280);
        const qint64 largeBefore = large->lastImage().cacheKey();
        ASSERT_TRUE(sendAll(2));
        // sendAll watches only the main area's tiles. The tile on the extra screen needs a wait of
        // its own, which ends at once if its picture is already there.
        ASSERT_TRUE(QTest::qWaitFor([&] { return large->lastImage().cacheKey() != largeBefore; }, 5000));
        CVideoUI* small = m_area->findVideoUi(100, 0);
        EXPECT_EQ(small->lastImage().size(), QSize(1280, 720));
        EXPECT_EQ(large->lastImage().size(), QSize(1280, 720));
        EXPECT_LT(m_area->findVideoUi(101, 0)->lastImage().width(), 300);  // not on the extra screen: small
        for (CVideoUI* t : {small, large}) {
            uint32_t user = 0, counter = 0;
            ASSERT_TRUE(ReadShownPattern(t, &user, &counter));
            EXPECT_EQ(user, 100u);
            EXPECT_EQ(counter, 2u);
        }
    }
    // The extra screen closed, the main tile's size counts again.
    ASSERT_TRUE(sendAll(3));
    // With the large tile gone, the holder converts for the small one again. A size left
    // registered by the closed screen would keep this picture at 1280 pixels.
    EXPECT_LT(m_area->findVideoUi(100, 0)->lastImage().width(), 300);
}

// What a pass leaves on screen: exactly the placed widgets are visible (also
// tiles made before the area was shown, and after paging or a layout
// change), and only the large tile has the large name style.
TEST_F(VideoAreaTest, OnlyPlacedWidgetsShowAndOnlyTheLargeTileHasTheLargeName) {
    // Uses isVisible, which also needs the area itself to be shown, so the lambda gives results
    // only after show().
    auto shown = [this] {
        std::vector<DWORD> ids;
        for (CVideoUI* t : m_area->tiles())
            if (t->isVisible()) ids.push_back(t->GetUserID());
        return ids;
    };
    // Collects the tiles with the large name style and at the same time requires the small style
    // of the others, so a tile with neither is reported too.
    auto bigNames = [this] {
        std::vector<DWORD> ids;
        for (CVideoUI* t : m_area->tiles())
            if (t->nameLabel()->styleSheet().contains("padding-left: 14px"))
                ids.push_back(t->GetUserID());
            else
                EXPECT_TRUE(t->nameLabel()->styleSheet().contains("padding-left: 7px")) << t->GetUserID();
        return ids;
    };
    addTiles(7);
    m_area->relayout();
    // The layout ran while the area was hidden. Showing it must not bring up tile 106, which page
    // 1 does not place.
    m_area->show();
    EXPECT_EQ(shown(), (std::vector<DWORD>{100, 101, 102, 103, 104, 105}));
    EXPECT_EQ(bigNames(), std::vector<DWORD>{100});
    m_area->onNextBtnClicked();
    // On page 2, 101 has left the strip and 106 has come in, while 100 stays in the large place.
    EXPECT_EQ(shown(), (std::vector<DWORD>{100, 102, 103, 104, 105, 106}));
    m_area->relayout();  // a pass with nothing changed keeps all of it
    EXPECT_EQ(shown(), (std::vector<DWORD>{100, 102, 103, 104, 105, 106}));
    EXPECT_EQ(bigNames(), std::vector<DWORD>{100});

    m_area->setLayoutMode(3);
    m_area->relayout();
    EXPECT_EQ(shown(), std::vector<DWORD>{100});
    // The tile of the single layout fills the area but does not get the large name style.
    EXPECT_TRUE(bigNames().empty());
    EXPECT_FALSE(m_area->placeholderLabel(0)->isVisible());
    m_area->removeUserVideos(100);
    m_area->removeUserVideos(101);
    m_area->setLayoutMode(1);
    m_area->relayout();  // 102 takes the large place
    EXPECT_EQ(shown(), (std::vector<DWORD>{102, 103, 104, 105, 106}));
    EXPECT_EQ(bigNames(), std::vector<DWORD>{102});

    m_area->setLayoutMode(4);
    // Leaves 102 as the only tile, so rows 1 to 3 of the column must be filled by labels.
    for (DWORD id : {103u, 104u, 105u, 106u}) m_area->removeUserVideos(id);
    m_area->relayout();
    EXPECT_EQ(shown(), std::vector<DWORD>{102});
    for (int r = 1; r < 4; ++r) EXPECT_TRUE(m_area->placeholderLabel(r)->isVisible()) << r;
    EXPECT_FALSE(m_area->contentPlaceholder()->isVisible());
    m_area->setLayoutMode(5);
    m_area->relayout();
    EXPECT_TRUE(m_area->contentPlaceholder()->isVisible());
    for (int r = 0; r < 4; ++r) EXPECT_FALSE(m_area->placeholderLabel(r)->isVisible()) << r;
}

// Two settings work together: the area's default, changed by SetShowAllVideoInfo, and a remembered
// choice per participant. The remembered choice wins when a tile is made again.
TEST_F(VideoAreaTest, ShowAllVideoInfoReachesEveryTileAndNewTilesOfThatUser) {
    addTiles(2);
    m_area->SetShowAllVideoInfo(TRUE);
    EXPECT_TRUE(m_area->IsShowAllVideoInfo());
    for (CVideoUI* t : m_area->tiles()) EXPECT_TRUE(t->showVideoInfo());
    // 100 leaves while its info is on, so the later switch to FALSE does not reach it and its
    // remembered choice stays TRUE.
    m_area->removeUserVideo(100, 0);
    m_area->SetShowAllVideoInfo(FALSE);
    EXPECT_FALSE(m_area->findVideoUi(101, 0)->showVideoInfo());
    // A new tile takes its participant's last choice, else the area's default.
    ASSERT_TRUE(m_area->addUserVideo(100, 0));
    EXPECT_TRUE(m_area->findVideoUi(100, 0)->showVideoInfo());
    // 300 has no remembered choice yet and takes the area's default, which is now FALSE.
    addTiles(1, 300);
    EXPECT_FALSE(m_area->findVideoUi(300, 0)->showVideoInfo());
    m_area->findVideoUi(300, 0)->contextMenu()->actions()[0]->trigger();  // the menu records a choice
    m_area->removeUserVideo(300, 0);
    ASSERT_TRUE(m_area->addUserVideo(300, 0));
    EXPECT_TRUE(m_area->findVideoUi(300, 0)->showVideoInfo());
}

}  // namespace

// An area without video shows the placeholder picture centred, the larger one
// from 901 pixels wide.
TEST_F(VideoAreaTest, EmptyAreaShowsTheCentredPlaceholder) {
    // The two widths stand on either side of the switch: 900 still takes the smaller picture, 901
    // the larger.
    const struct {
        int width;
        const char* placeholder;
    } cases[] = {
        {900, ":/new/prefix1/image/skin/VideoDefault.png"},
        {901, ":/new/prefix1/image/skin/VideoDefault_Fullscreen.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const QImage logo = QImage(c.placeholder).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(logo.isNull());
        // The centre pixel must be opaque. A translucent one would blend with the background and
        // could not be compared with the grabbed picture.
        ASSERT_EQ(255, qAlpha(logo.pixel(logo.width() / 2, logo.height() / 2)));
        m_area->resize(c.width, 600);
        const QImage shown = m_area->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Repeats the integer rounding of the drawing, so that both sides read the same picture
        // pixel. A picture 101 wide in 900 starts at 399, and its middle is at 399 + 50 = 449, not
        // at 450.
        const QPoint centre((c.width - logo.width()) / 2 + logo.width() / 2,
                            (600 - logo.height()) / 2 + logo.height() / 2);
        EXPECT_EQ(logo.pixel(logo.width() / 2, logo.height() / 2), shown.pixel(centre));
    }
}
