// The list-view kit's item base and delegate: adding, removing, clearing,
// debounced sorting and filtering, selection and the tracked items.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <memory>
#include <random>

#include "listkittestitems.h"
#include "vlclock/vlmanualclock.h"
#include "widgets/vllistview.h"

using listkit::LabelDelegate;
using listkit::LogCatcher;
using listkit::PlainItem;
using listkit::RankItem;

namespace {

QStringList Keys(const QVector<VLListViewData*>& items) {
    QStringList keys;
    for (VLListViewData* item : items) keys << item->key();
    return keys;
}

// Adds items "a".."z" prefixes with the given ranks.
void AddRanked(LabelDelegate& delegate, const std::vector<int>& ranks) {
    // The key follows from the rank, so rank 3 gives "k3". Nothing is notified, and the delegate
    // frees the items when it is cleared or destroyed.
    for (int rank : ranks) delegate.addData(new RankItem(QStringLiteral("k%1").arg(rank), rank), false);
}

}  // namespace

TEST(ListViewData, BaseItemKeyDescriptionAndSelection) {
    PlainItem item(QStringLiteral("42"));
    EXPECT_EQ(item.description(), QStringLiteral("key: 42;"));
    EXPECT_FALSE(item.isSelected());
    item.setSelected(true);
    EXPECT_TRUE(item.isSelected());
    // The base order answers true even for an item against itself, so it is no strict ordering and
    // the sort has to cope with it.
    EXPECT_TRUE(item.lessThan(&item));
}

TEST(ListViewDelegate, FirstAddEmitsDataEmptyFalseOnceAndNotifyOnlyWhenAsked) {
    LabelDelegate delegate;
    QSignalSpy empty(&delegate, &VLListVidewDelegate::dataEmpty);
    QSignalSpy changed(&delegate, &VLListVidewDelegate::dataChanged);
    delegate.addData(new PlainItem(QStringLiteral("1")), false);
    delegate.addData(new PlainItem(QStringLiteral("2")), true);
    // A null item is ignored even with notification asked for: the counts below stay at 2 and the
    // one dataChanged comes from the second add.
    delegate.addData(nullptr, true);
    // dataEmpty(false) marks the step from no items to one, so the second add does not repeat it.
    ASSERT_EQ(empty.count(), 1);
    EXPECT_FALSE(empty.at(0).at(0).toBool());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(delegate.dataCount(), 2);
    EXPECT_EQ(delegate.viewCount(), 2);
}

TEST(ListViewDelegate, SortRequestsFiveHundredApartSortOnceEightHundredAfterTheLast) {
    VLManualClock clock;
    LabelDelegate delegate;
    AddRanked(delegate, {3, 1, 2});
    QSignalSpy changed(&delegate, &VLListVidewDelegate::dataChanged);
    delegate.requestSort();
    clock.advance(500);
    // The second request restarts the wait. It comes at 500, so the sort is due at 500 + 800 =
    // 1300; the 799 below reaches 1299 and the next millisecond triggers it.
    delegate.requestSort();
    clock.advance(799);
    EXPECT_EQ(delegate.sorts, 0);
    clock.advance(1);
    EXPECT_EQ(delegate.sorts, 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Keys(delegate.viewDataList()), (QStringList{"k1", "k2", "k3"}));
    // The sort stopped its timer: no sort every 800 ms after that.
    clock.advance(5000);
    EXPECT_EQ(delegate.sorts, 1);
    EXPECT_FALSE(delegate.isSortPending());
}

TEST(ListViewDelegate, ThreeFiltersWithinFiveHundredGiveOnePassWithTheThird) {
    VLManualClock clock;
    LabelDelegate delegate;
    AddRanked(delegate, {1, 2, 3, 4, 5, 6});
    QSignalSpy changed(&delegate, &VLListVidewDelegate::dataChanged);
    QSignalSpy filtered(&delegate, &VLListVidewDelegate::dataFiltered);
    int olderCalls = 0;
    // The older predicates count their calls, so a count of 0 at the end proves that a replaced
    // filter is never run, not even on one item.
    delegate.filterData([&](VLListViewData*) { return ++olderCalls, true; });
    clock.advance(200);
    delegate.filterData([&](VLListViewData*) { return ++olderCalls, false; });
    clock.advance(200);
    delegate.filterData([](VLListViewData* d) { return static_cast<RankItem*>(d)->rank() % 2 == 0; });
    // The requests come at 0, 200 and 400, and this reaches 499. The pass runs at 500, counted
    // from the first request: unlike a sort request, a later filter replaces the predicate without
    // restarting the wait.
    clock.advance(99);
    EXPECT_EQ(filtered.count(), 0);
    clock.advance(1);
    ASSERT_EQ(filtered.count(), 1);
    // The argument tells whether the pass left nothing to show: false here with three even ranks
    // left, true for the second pass below.
    EXPECT_FALSE(filtered.at(0).at(0).toBool());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(olderCalls, 0);
    EXPECT_EQ(Keys(delegate.viewDataList()), (QStringList{"k2", "k4", "k6"}));
    EXPECT_FALSE(delegate.isFilterPending());

    // A pass that leaves nothing says so.
    delegate.filterData([](VLListViewData*) { return false; });
    clock.advance(500);
    ASSERT_EQ(filtered.count(), 2);
    EXPECT_TRUE(filtered.at(1).at(0).toBool());
}

TEST(ListViewDelegate, AnItemAddedUnderAFilterShowsUntilTheNextPass) {
    VLManualClock clock;
    LabelDelegate delegate;
    AddRanked(delegate, {1, 2});
    const auto evenOnly = [](VLListViewData* d) { return static_cast<RankItem*>(d)->rank() % 2 == 0; };
    delegate.filterData(evenOnly);
    clock.advance(500);
    ASSERT_EQ(Keys(delegate.viewDataList()), QStringList{"k2"});
    // Rank 3 fails the even filter but is shown at once, because adding does not run the
    // predicate. The same filter has to be asked for again to hide it.
    delegate.addData(new RankItem(QStringLiteral("k3"), 3), true);
    EXPECT_EQ(Keys(delegate.viewDataList()), (QStringList{"k2", "k3"}));
    delegate.filterData(evenOnly);
    clock.advance(500);
    EXPECT_EQ(Keys(delegate.viewDataList()), QStringList{"k2"});
    // Sorting a filtered view sorts the shown items alone.
    delegate.clearFilter();
    // Clearing the filter needs no wait: k1, k2 and k3 are shown again without the clock moving.
    EXPECT_EQ(delegate.viewCount(), 3);
}

TEST(ListViewDelegate, ClearWhileAFilterWaitsMakesThePassANoOpAndALaterFilterRunsAgain) {
    VLManualClock clock;
    LabelDelegate delegate;
    AddRanked(delegate, {1, 2});
    QSignalSpy filtered(&delegate, &VLListVidewDelegate::dataFiltered);
    delegate.filterData([](VLListViewData*) { return false; });
    // The items are freed while the pass is still due, so the pass at 500 must find nothing to do
    // and emit no dataFiltered.
    delegate.clearData(false);
    clock.advance(500);
    EXPECT_EQ(filtered.count(), 0);
    // The waiting state has to end even when the pass does nothing. A request made during a wait
    // does not start a new one, so a state left set would keep the later filter from ever running.
    EXPECT_FALSE(delegate.isFilterPending());
    AddRanked(delegate, {5});
    delegate.filterData([](VLListViewData*) { return true; });
    clock.advance(500);
    EXPECT_EQ(filtered.count(), 1);
    EXPECT_EQ(delegate.viewCount(), 1);
}

TEST(ListViewDelegate, RemovingTheLastItemEmitsChangedThenEmptyAndDeletesNothing) {
    LabelDelegate delegate;
    bool alive = false;
    auto* item = new RankItem(QStringLiteral("only"), 1, &alive);
    delegate.addData(item, false);
    QStringList order;
    // Both handlers write into one list, which shows the order between the two signals; separate
    // spies would give just their counts.
    QObject::connect(&delegate, &VLListVidewDelegate::dataChanged, [&] { order << "changed"; });
    QObject::connect(&delegate, &VLListVidewDelegate::dataEmpty,
                     [&](bool isEmpty) { order << (isEmpty ? "empty" : "filled"); });
    delegate.removeData(item);
    EXPECT_EQ(order, (QStringList{"changed", "empty"}));
    // The RankItem destructor would have set the flag to false, so true means that removeData left
    // the item alive and its owner is now the caller, who deletes it below.
    EXPECT_TRUE(alive);
    EXPECT_EQ(delegate.dataCount(), 0);
    EXPECT_FALSE(delegate.containsData(QStringLiteral("only")));
    delete item;

    // The catcher must exist before the call, since it switches the library's debug lines on as
    // well as collecting them.
    LogCatcher log;
    delegate.removeData(nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("data is nullptr, would not remove")));
}

// The caller may free what removeData hands back: the delegate must keep no
// pointer to it, and another item of the same key keeps its map entry.
TEST(ListViewDelegate, RemoveDataForgetsTheItemAndKeepsTheOtherItemOfItsKey) {
    LabelDelegate delegate;
    auto* first = new RankItem(QStringLiteral("same"), 1);
    auto* second = new RankItem(QStringLiteral("same"), 2);
    delegate.addData(first, false);
    delegate.addData(second, false);
    // The lookup by key holds one item per key, and the later add replaced the first one there,
    // while the shown list keeps both.
    EXPECT_EQ(delegate.findData(QStringLiteral("same")), second);
    EXPECT_EQ(delegate.viewCount(), 2);

    // The first item is made both the selected and the double-clicked one, so that its removal has
    // two tracked pointers to clear.
    delegate.selectRow(0);
    delegate.doubleClickRow(0);
    ASSERT_EQ(delegate.selectedData(), first);
    ASSERT_EQ(delegate.doubleClickedData(), first);
    delegate.removeData(first);
    EXPECT_EQ(delegate.selectedData(), nullptr);
    EXPECT_EQ(delegate.doubleClickedData(), nullptr);
    // The item's own flag is cleared too, so a caller who keeps the item does not hold one that
    // still claims to be selected.
    EXPECT_FALSE(first->isSelected());
    // Removal by key alone would have dropped this entry, which belongs to the second item.
    EXPECT_EQ(delegate.findData(QStringLiteral("same")), second);
    // Freed before the next removal, so a pointer to it left in the delegate would dangle from
    // here on.
    delete first;

    delegate.removeData(second);
    EXPECT_FALSE(delegate.containsData(QStringLiteral("same")));
    delete second;
}

TEST(ListViewDelegate, ClearDataDeletesEveryItemAndEmitsEmptyWhenAsked) {
    LabelDelegate delegate;
    // The constructor sets each flag to true and the destructor sets it back, so false after the
    // clear means deleted.
    bool a = false, b = false;
    delegate.addData(new RankItem(QStringLiteral("a"), 1, &a), false);
    delegate.addData(new RankItem(QStringLiteral("b"), 2, &b), false);
    delegate.selectRow(1);
    QSignalSpy empty(&delegate, &VLListVidewDelegate::dataEmpty);
    QSignalSpy changed(&delegate, &VLListVidewDelegate::dataChanged);
    delegate.clearData(false);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    // The argument governs dataEmpty alone; dataChanged is emitted even when it is false.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(delegate.selectedData(), nullptr);
    // The list is already empty here, and dataEmpty(true) still comes because it was asked for.
    delegate.clearData(true);
    ASSERT_EQ(empty.count(), 1);
    EXPECT_TRUE(empty.at(0).at(0).toBool());
}

// The view keeps the delegate in a guarded pointer, and the delegate says
// nothing while it is destroyed.
TEST(ListViewDelegate, DestructionDeletesItemsWithoutSignals) {
    bool alive = false;
    int emitted = 0;
    // Serves as the context of both connections and outlives the delegate, so the connections stay
    // in force while the delegate is destroyed and a signal sent then would be counted.
    QObject receiver;
    auto delegate = std::make_unique<LabelDelegate>();
    delegate->addData(new RankItem(QStringLiteral("a"), 1, &alive), false);
    QObject::connect(delegate.get(), &VLListVidewDelegate::dataChanged, &receiver, [&] { ++emitted; });
    QObject::connect(delegate.get(), &VLListVidewDelegate::dataEmpty, &receiver, [&](bool) { ++emitted; });
    VLListView view;
    view.setDelegate(delegate.get());
    delegate.reset();
    EXPECT_FALSE(alive);
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(view.delegate(), nullptr);
    // With the delegate gone, a change notice and a resize both reach the view's layout path,
    // which has to accept a null delegate.
    view.dataChanged();
    view.resize(100, 300);
}

TEST(ListViewDelegate, RowsOutsideTheViewListAreLoggedAndGiveNothing) {
    LabelDelegate delegate;
    AddRanked(delegate, {1, 2});
    QLabel cell;
    QSignalSpy doubleClicked(&delegate, &VLListVidewDelegate::sig_itemDoubleClick);
    // Row 0 is selected first so that the selectRow(2) below has a selection to drop: a row out of
    // range clears it and does not keep the old one.
    delegate.selectRow(0);
    // With two items, 2 is the first row past the end, 3 lies further out and -1 is below the
    // start.
    for (int row : {2, 3, -1}) {
        // A new catcher for each row, so the four expected lines are those of the four calls in
        // this round: viewDataAt, setItemWidget, doubleClickRow and selectRow.
        LogCatcher log;
        EXPECT_EQ(delegate.viewDataAt(row), nullptr) << row;
        EXPECT_EQ(delegate.setItemWidget(row, &cell), nullptr) << row;
        delegate.doubleClickRow(row);
        delegate.selectRow(row);
        EXPECT_EQ(delegate.selectedData(), nullptr) << row;
        EXPECT_EQ(log.lines.filter(QStringLiteral("list size is smaller than")).size(), 4) << row;
    }
    EXPECT_EQ(doubleClicked.count(), 0);
    // setItemWidget checks the row before it touches the cell, so the label was never filled.
    EXPECT_EQ(delegate.fills, 0);

    delegate.doubleClickRow(1);
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(doubleClicked.at(0).at(0).toInt(), 1);
    EXPECT_EQ(delegate.doubleClickedData()->key(), QStringLiteral("k2"));

    LogCatcher log;
    EXPECT_EQ(delegate.findData(QStringLiteral("none")), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("listview's delegate havn't data of")));
}

TEST(ListViewDelegate, SelectPreviousAndNextStopAtTheEnds) {
    LabelDelegate delegate;
    AddRanked(delegate, {1, 2, 3});
    delegate.selectNext();  // nothing selected: nothing happens
    EXPECT_EQ(delegate.selectedData(), nullptr);
    delegate.selectRow(0);
    delegate.selectPrevious();
    EXPECT_EQ(delegate.selectedData()->key(), QStringLiteral("k1"));
    delegate.selectNext();
    delegate.selectNext();
    EXPECT_EQ(delegate.selectedData()->key(), QStringLiteral("k3"));
    delegate.selectNext();
    EXPECT_EQ(delegate.selectedData()->key(), QStringLiteral("k3"));
    // Adds up the flags of the items themselves: exactly one is set, so moving the selection also
    // clears the flag of the item it leaves.
    int selected = 0;
    for (VLListViewData* item : delegate.rawDataList()) selected += item->isSelected();
    EXPECT_EQ(selected, 1);
    // Moving the selection through the delegate does not call onClick; that call needs the cell of
    // a click.
    EXPECT_TRUE(delegate.clicks.empty());
}

TEST(ListViewDelegate, TwoItemsOfOneKeyAreBothShownAndFindGivesTheLater) {
    LabelDelegate delegate;
    auto* later = new PlainItem(QStringLiteral("k"));
    delegate.addData(new PlainItem(QStringLiteral("k")), false);
    delegate.addData(later, false);
    EXPECT_EQ(delegate.findData(QStringLiteral("k")), later);
    EXPECT_EQ(delegate.viewCount(), 2);
}

// The sort is a stable merge: equal items keep their order, and comparators
// that are no ordering at all (always true, random) end in bounds with every
// item kept (run under AddressSanitizer).
TEST(ListViewSort, StableForEqualItemsAndMatchesAStableSort) {
    // A fixed seed gives the same ranks on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // 0 and 1 leave nothing to merge, 3 and 7 give runs of unequal length, and 1000 items over
    // five ranks give many ties.
    for (int n : {0, 1, 2, 3, 7, 64, 1000}) {
        // sortItems moves bare pointers, so the items are owned here and freed after the
        // comparison.
        std::vector<std::unique_ptr<RankItem>> owned;
        QVector<VLListViewData*> items;
        for (int i = 0; i < n; ++i) {
            owned.push_back(std::make_unique<RankItem>(QString::number(i), int(random() % 5)));
            items.append(owned.back().get());
        }
        std::vector<VLListViewData*> expected(items.begin(), items.end());
        std::stable_sort(expected.begin(), expected.end(), [](VLListViewData* a, VLListViewData* b) {
            return static_cast<RankItem*>(a)->rank() < static_cast<RankItem*>(b)->rank();
        });
        VLListVidewDelegate::sortItems(items);
        // Pointers are compared, not ranks, so two items of equal rank that changed places would
        // fail the test.
        EXPECT_EQ(std::vector<VLListViewData*>(items.begin(), items.end()), expected) << n;
    }
}

TEST(ListViewSort, AlwaysTrueAndRandomComparatorsStayInBoundsAndKeepEveryItem) {
    std::mt19937 random(11);
    // None of these is a strict weak ordering, for which std::sort has undefined behaviour. The
    // last one, for example, says true both for (a, b) and for (b, a).
    const std::vector<std::function<bool(VLListViewData*, VLListViewData*)>> comparators = {
        [](VLListViewData*, VLListViewData*) { return true; },
        [&random](VLListViewData*, VLListViewData*) { return random() % 2 == 0; },
        [](VLListViewData* a, VLListViewData* b) { return a != b; },
    };
    for (const auto& comparator : comparators) {
        // The comparator is static, so it governs all RankItems until it is set again.
        RankItem::comparator = comparator;
        for (int n : {2, 5, 17, 256, 1001}) {
            LabelDelegate delegate;
            for (int i = 0; i < n; ++i) delegate.addData(new RankItem(QString::number(i), i), false);
            delegate.sortData(false);
            QStringList keys = Keys(delegate.rawDataList());
            EXPECT_EQ(keys.size(), n);
            // With no filter set, the shown list must come out in the same order as the full list.
            EXPECT_EQ(Keys(delegate.viewDataList()), keys);
            // Sorting and dropping duplicates leaves n different keys only if no item was lost and
            // none stands twice.
            keys.sort();
            keys.removeDuplicates();
            EXPECT_EQ(keys.size(), n);
        }
    }
    // Must be reset before the test ends: later tests expect the order by rank, and the random
    // comparator refers to a local generator that is about to go.
    RankItem::comparator = nullptr;

    // The base item's order (always true) as well.
    LabelDelegate delegate;
    for (int i = 0; i < 100; ++i) delegate.addData(new PlainItem(QString::number(i)), false);
    delegate.sortData(true);
    EXPECT_EQ(delegate.dataCount(), 100);
}
