// The grouped list: group keys, heads, collapsed groups, the 15-pixel gap,
// and the groups map following removals.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

#include "listkittestitems.h"
#include "widgets/listgroupdata.h"
#include "widgets/listgroupdelegate.h"
#include "widgets/listgroupview.h"
#include "widgets/listgroupwidget.h"

using listkit::LogCatcher;

namespace {

// Returned by the cells as their header height, and the delegate derives its row heights from it.
// With the total of 80 the body is 80 - 30 = 50.
constexpr int kHeader = 30;
constexpr int kTotal = 80;  // header 30 + body 50

class GroupItem : public ListGroupData {
public:
    // The rank is the sort key and is independent of the key and the group, so a test can put the
    // members of a group in any order.
    GroupItem(QString key, QString group, int rank) : m_key(std::move(key)), m_group(std::move(group)), m_rank(rank) {}
    QString key() const override { return m_key; }
    QString groupName() override { return m_group; }
    // The cast requires that GroupItems are not mixed with other item types in one delegate.
    bool lessThan(VLListViewData* other) override { return m_rank < static_cast<GroupItem*>(other)->m_rank; }

private:
    QString m_key, m_group;
    int m_rank;
};

// A cell whose parts only record whether they are shown.
class GroupCell : public ListGroupWidget {
public:
    // The fixed height is the total that the delegate measures, header and body together.
    explicit GroupCell(int total) { setFixedSize(200, total); }
    void setHeaderVisible(bool visible) override { headerShown = visible; }
    void setBodyVisible(bool visible) override { bodyShown = visible; }
    int headerHeight() override { return m_headerHeight; }
    bool headerShown = false;
    bool bodyShown = false;
    QString shows;
    int m_headerHeight = kHeader;
};

class GroupDelegate : public ListGroupDelegate {
public:
    explicit GroupDelegate(int total = kTotal) : m_total(total) {}
    // Cells get the delegate's total height, so the sample cell and the cells on view agree.
    QWidget* createItemWidget() override { return new GroupCell(m_total); }
    void setItemWidgetByData(VLListViewData* data, QWidget* cell) override {
        // The base class does its own binding first; the override only adds the item's key.
        ListGroupDelegate::setItemWidgetByData(data, cell);
        static_cast<GroupCell*>(cell)->shows = data->key();
    }

private:
    int m_total;
};

// The height of the view and the total height of a cell can be changed per test: the first decides
// how many cells fit, and a total of 0 gives cells without height.
struct GroupFixture {
    explicit GroupFixture(std::initializer_list<std::pair<const char*, const char*>> items, int height = 400,
                          int total = kTotal)
        : delegate(total) {
        // Ranks follow the order in the list, so sorting by rank would keep the order as written.
        int rank = 0;
        for (const auto& item : items)
            delegate.addData(new GroupItem(QLatin1String(item.first), QLatin1String(item.second), rank++), false);
        // Comes before the view is attached, because the view works out its number of cells from
        // the body height.
        delegate.initItemHeights();
        host.resize(600, 900);
        host.show();
        view = new ListGroupView(&host);
        view->setDelegate(&delegate);
        view->setGeometry(0, 0, 220, height);
        view->show();
    }
    GroupItem* item(const char* key) { return static_cast<GroupItem*>(delegate.findData(QLatin1String(key))); }
    // Null when the item has no cell at the moment, for instance a hidden member of a collapsed
    // group.
    GroupCell* cellOf(const char* key) { return static_cast<GroupCell*>(view->itemCell(item(key))); }

    GroupDelegate delegate;
    // Declared after the delegate, so the host and the view in it are destroyed first, while the
    // delegate still exists.
    QWidget host;
    ListGroupView* view = nullptr;
};

}  // namespace

// "Team" and "team" have different digests, so group names are case-sensitive; only the hex digits
// are always in lower case. The delegate therefore keeps two groups, and "b" heads its own.
TEST(GroupedList, GroupKeyIsTheLowerCaseMd5OfTheUtf8Name) {
    struct Case {
        QString name;
        const char* digest;
    };
    const Case cases[] = {
        {QStringLiteral("P"), "44c29edb103a2872f519ad0c9a0fdaaa"},
        {QStringLiteral("Team"), "ac848fa228f49ba2b8a5fbd76596817d"},
        {QStringLiteral("team"), "f894427cc1c571f79da49605ef8b112f"},
        {QString::fromUtf8("会议室"), "4b8156d6ead01d5a91ae90731c9eb307"},
        {QString(), "d41d8cd98f00b204e9800998ecf8427e"},
    };
    for (const Case& c : cases) EXPECT_EQ(ListGroupData::groupKeyOf(c.name), QLatin1String(c.digest)) << c.digest;

    GroupDelegate delegate;
    delegate.addData(new GroupItem("a", "Team", 0), false);
    delegate.addData(new GroupItem("b", "team", 1), false);
    EXPECT_EQ(delegate.groupCount(), 2);
    EXPECT_TRUE(static_cast<ListGroupData*>(delegate.findData("b"))->isGroupHead());
}

TEST(GroupedList, FirstItemOfEachGroupIsTheHeadAndHeightsComeFromTheSample) {
    GroupFixture f({{"P1", "P"}, {"P2", "P"}, {"Q1", "Q"}});
    EXPECT_EQ(f.delegate.headerHeight(), kHeader);
    EXPECT_EQ(f.delegate.totalHeight(), kTotal);
    EXPECT_EQ(f.delegate.bodyHeight(), kTotal - kHeader);
    EXPECT_TRUE(f.item("P1")->isGroupHead());
    EXPECT_FALSE(f.item("P2")->isGroupHead());
    EXPECT_TRUE(f.item("Q1")->isGroupHead());
    EXPECT_EQ(f.delegate.itemHeight(f.item("P1")), kTotal);
    // A non-head row has no header, so P2 is 80 - 30 = 50 high while the heads P1 and Q1 are 80.
    EXPECT_EQ(f.delegate.itemHeight(f.item("P2")), kTotal - kHeader);
    EXPECT_EQ(f.delegate.itemHeight(nullptr), 0);
    // 400 / body 50 + 2
    EXPECT_EQ(f.view->cellCount(), 10);

    // Expanded head: header and body; non-head: body only; 15 pixels apart.
    GroupCell* p1 = f.cellOf("P1");
    GroupCell* p2 = f.cellOf("P2");
    GroupCell* q1 = f.cellOf("Q1");
    ASSERT_TRUE(p1 && p2 && q1);
    EXPECT_TRUE(p1->headerShown && p1->bodyShown);
    EXPECT_TRUE(!p2->headerShown && p2->bodyShown);
    // 80 + 15 = 95 from P1 to P2, and then 50 + 15 = 65 from P2 to Q1: each step is the height of
    // the upper row plus the gap.
    EXPECT_EQ(p2->y() - p1->y(), kTotal + ListGroupView::kSpacing);
    EXPECT_EQ(q1->y() - p2->y(), kTotal - kHeader + ListGroupView::kSpacing);
}

TEST(GroupedList, CollapsedGroupShowsItsHeaderOnlyAndTheNextGroupMovesUp) {
    GroupFixture f({{"P1", "P"}, {"P2", "P"}, {"Q1", "Q"}});
    f.delegate.setGroupExpanded(f.item("P1")->groupKey(), false);
    // Lays the rows out again with the changed state before any cell is looked up.
    f.view->dataChanged();
    GroupCell* p1 = f.cellOf("P1");
    GroupCell* q1 = f.cellOf("Q1");
    ASSERT_TRUE(p1 && q1);
    EXPECT_TRUE(p1->headerShown);
    EXPECT_FALSE(p1->bodyShown);
    // P2 gets no cell and leaves no gap either, as the distance on the next line shows.
    EXPECT_EQ(f.cellOf("P2"), nullptr);
    // 30 + 15 = 45, where the expanded group took 95 + 65 = 160 to reach Q1.
    EXPECT_EQ(q1->y() - p1->y(), kHeader + ListGroupView::kSpacing);
    EXPECT_EQ(f.delegate.itemHeight(f.item("P1")), kHeader);

    // The rows after Q1 are gone: the remaining cells are hidden.
    int shown = 0;
    // Adds 1 for each visible cell. The view has 10 cells and the two rows left are the header of
    // P1 and the whole of Q1.
    for (QWidget* cell : f.view->itemWidgets()) shown += cell->isVisible();
    EXPECT_EQ(shown, 2);
}

TEST(GroupedList, CellsAfterOnlyCollapsedRowsAreHidden) {
    // The collapsed group stands last here, so no visible row follows P2 and P3. The cells left
    // over have to be hidden even though the rows end on skipped items.
    GroupFixture f({{"Q1", "Q"}, {"P1", "P"}, {"P2", "P"}, {"P3", "P"}});
    f.delegate.setGroupExpanded(f.item("P1")->groupKey(), false);
    f.view->dataChanged();
    int shown = 0;
    for (QWidget* cell : f.view->itemWidgets()) shown += cell->isVisible();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(f.cellOf("P3"), nullptr);
}

TEST(GroupedList, SortingMakesTheFirstShownItemOfEachGroupItsHead) {
    GroupFixture f({});
    // Added in the order P1, P2, Q1 with ranks 2, 1, 0, so sorting turns the list into Q1, P2, P1.
    // P1 was the head of its group when added and has to hand that over to P2.
    f.delegate.addData(new GroupItem("P1", "P", 2), false);
    f.delegate.addData(new GroupItem("P2", "P", 1), false);
    f.delegate.addData(new GroupItem("Q1", "Q", 0), false);
    f.delegate.sortData(true);
    EXPECT_TRUE(f.item("Q1")->isGroupHead());
    EXPECT_TRUE(f.item("P2")->isGroupHead());
    EXPECT_FALSE(f.item("P1")->isGroupHead());
    // Sum of row heights (3 heads... Q1 80, P2 80, P1 50) minus the view.
    EXPECT_EQ(f.delegate.scrollMaximum(1), 80 + 80 + 50 - f.view->height());
    EXPECT_EQ(f.view->verticalScrollBar()->maximum(), 0);
}

TEST(GroupedList, UnknownGroupKeyIsLoggedAndChangesNothing) {
    GroupFixture f({{"P1", "P"}});
    // Created before the call, so that it is in place when the message is written.
    LogCatcher log;
    f.delegate.setGroupExpanded(QStringLiteral("nope"), false);
    EXPECT_TRUE(log.contains(QStringLiteral("group delegate not contain this group")));
    EXPECT_TRUE(f.item("P1")->isExpanded());
}

// The groups map follows removals: a removed head hands the header on, an
// emptied group is dropped, and nothing points at deleted items after a clear.
TEST(GroupedList, RemovalsAndClearsKeepTheGroupsMapToLiveItems) {
    GroupFixture f({{"P1", "P"}, {"P2", "P"}, {"Q1", "Q"}});
    // The keys are copied out first, because the items they come from are deleted below.
    const QString p = f.item("P1")->groupKey();
    const QString q = f.item("Q1")->groupKey();
    GroupItem* p1 = f.item("P1");
    // Takes the item out of the delegate but does not delete it. The caller does that afterwards,
    // once neither the list nor the groups map refers to it.
    f.delegate.removeData(p1);
    delete p1;
    EXPECT_TRUE(f.item("P2")->isGroupHead());
    EXPECT_EQ(f.delegate.groupItems(p).size(), 1);
    // The test does not call dataChanged() here: the removal itself has to bring P2's cell up to
    // date with its new header.
    ASSERT_NE(f.cellOf("P2"), nullptr);
    EXPECT_TRUE(f.cellOf("P2")->headerShown);

    GroupItem* q1 = f.item("Q1");
    f.delegate.removeData(q1);
    delete q1;
    EXPECT_EQ(f.delegate.groupCount(), 1);
    // Asking for a dropped group gives an empty list, and the lookup must not count as a new
    // group.
    EXPECT_TRUE(f.delegate.groupItems(q).isEmpty());

    f.delegate.clearData(true);
    EXPECT_EQ(f.delegate.groupCount(), 0);
    LogCatcher log;
    // The key is still a valid string after the clear, but its group is gone, so the call has to
    // end in the log message and not reach for deleted items.
    f.delegate.setGroupExpanded(p, false);
    EXPECT_TRUE(log.contains(QStringLiteral("group delegate not contain this group")));

    // A new item of a dropped group heads it again.
    f.delegate.addData(new GroupItem("P9", "P", 0), true);
    EXPECT_TRUE(f.item("P9")->isGroupHead());
}

TEST(GroupedList, CellsWithoutHeightLayNothingOut) {
    // A total of 0 against a header of 30 gives a body of 0 - 30 = -30. The view must cope with
    // this negative height when it counts cells and lays out rows, and show none of them.
    GroupFixture f({{"P1", "P"}, {"P2", "P"}}, 300, 0);
    EXPECT_EQ(f.delegate.bodyHeight(), -kHeader);
    f.view->verticalScrollBar()->setValue(0);
    f.view->dataChanged();
    for (QWidget* cell : f.view->itemWidgets()) EXPECT_FALSE(cell->isVisible());
}

TEST(GroupedList, ShowHeaderAndBodyShowsBothParts) {
    GroupCell cell(kTotal);
    // Neither a delegate nor a view is involved: the calls act on the cell directly with an item
    // on the stack.
    GroupItem item("x", "G", 0);
    EXPECT_TRUE(cell.showHeader(&item));
    EXPECT_TRUE(cell.headerShown && !cell.bodyShown);
    // Called on a cell that shows its header only, so the body has to be switched on and the
    // header has to stay.
    EXPECT_TRUE(cell.showHeaderAndBody(&item));
    EXPECT_TRUE(cell.headerShown && cell.bodyShown);
    EXPECT_EQ(cell.bodyHeight(), kTotal - kHeader);
}
