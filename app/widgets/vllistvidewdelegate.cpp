/*
 * Owns the items behind a list view and keeps two lists of the same pointers: rawList with all of
 * them and viewList with the rows to show. Requested sorts and filters are put off through two
 * timers, so that a burst of requests costs one pass; sortData() orders both lists, the filter
 * pass rebuilds viewList from rawList. Changes are announced through dataChanged. Selection,
 * double click and menu remember single items by pointer, which removal and clearing have to
 * reset.
 */
#include "widgets/vllistvidewdelegate.h"

#include <QDebug>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <deque>

#include "shell/logcategories.h"
#include "shell/velmoratrace.h"
#include "vlclock/vldelaytimer.h"
#include "widgets/vllistview.h"
#include "widgets/vllistviewdata.h"

class VLListVidewDelegatePrivate {
public:
    explicit VLListVidewDelegatePrivate(VLListVidewDelegate* owner) : q(owner) {}
    virtual ~VLListVidewDelegatePrivate() {
        // Items go with the delegate; nobody is told (the view and the
        // derived delegate may be gone).
        releaseAll(false);
    }

    // Deletes every item and drops all pointers to them. With tell, the hook gets nullptr, meaning
    // all items, while they can still be read.
    void releaseAll(bool tell) {
        if (tell && leavingHook) leavingHook(nullptr);
        for (VLListViewData* item : rawList) delete item;
        rawList.clear();
        viewList.clear();
        keyMap.clear();
        predicates.clear();
        doubleClicked = nullptr;
        selected = nullptr;
        // The menu item may have been one of them.
        menuItem = nullptr;
    }

    void runFilterPass();

    VLListVidewDelegate* q;
    VLDelayTimer sortTimer;
    VLDelayTimer filterTimer;
    bool filterWaiting = false;
    std::deque<VLListVidewDelegate::Predicate> predicates;
    QPointer<VLListView> listView;
    // The owning list; viewList, keyMap and the three single pointers below only refer to its
    // items.
    QVector<VLListViewData*> rawList;
    QVector<VLListViewData*> viewList;
    // With duplicate keys it holds the item added last.
    QHash<QString, VLListViewData*> keyMap;
    VLListViewData* menuItem = nullptr;
    VLListViewData* doubleClicked = nullptr;
    VLListViewData* selected = nullptr;
    std::function<void(VLListViewData*)> leavingHook;
};

namespace {

void removeFirst(QVector<VLListViewData*>& list, VLListViewData* item) {
    const int i = list.indexOf(item);
    if (i >= 0) list.remove(i);
}

}  // namespace

void VLListVidewDelegatePrivate::runFilterPass() {
    qCDebug(velmoraTrace) << "filter!";
    // clearFilter() leaves the timer running, so a pass can find nothing to apply.
    if (predicates.empty()) {
        filterWaiting = false;
        return;
    }
    // Copied: the predicate may call back into the delegate.
    const VLListVidewDelegate::Predicate predicate = predicates.back();
    viewList.clear();
    viewList.reserve(rawList.size());
    for (VLListViewData* item : rawList) {
        if (predicate(item)) viewList.append(item);
    }
    emit q->dataChanged();
    filterWaiting = false;
    emit q->dataFiltered(viewList.isEmpty());
    qCDebug(velmoraTrace) << "filter finish!";
}

VLListVidewDelegate::VLListVidewDelegate() : d(std::make_unique<VLListVidewDelegatePrivate>(this)) {
    d->sortTimer.setInterval(kSortDelayMs);
    // sortData() stops the timer itself, since it is not made single-shot here as filterTimer is.
    connect(&d->sortTimer, &VLDelayTimer::timeout, this, [this] { sortData(true); });
    d->filterTimer.setSingleShot(true);
    d->filterTimer.setInterval(kFilterDelayMs);
    connect(&d->filterTimer, &VLDelayTimer::timeout, this, [this] { d->runFilterPass(); });
}

VLListVidewDelegate::~VLListVidewDelegate() = default;

void VLListVidewDelegate::onScrolledToBottom() {}
void VLListVidewDelegate::onLanguageChanged() {}
void VLListVidewDelegate::prepareMenu(QWidget*, VLListViewData*) {}
void VLListVidewDelegate::initMenu(QMenu*) {}
// With false here, setItemWidget() installs no context menu; a derived delegate with a menu
// overrides this.
bool VLListVidewDelegate::hasMenu() { return false; }
void VLListVidewDelegate::onDoubleClick(QWidget*, VLListViewData*) {}
void VLListVidewDelegate::onClick(QWidget*, VLListViewData*, bool) {}

void VLListVidewDelegate::sortItems(QVector<VLListViewData*>& items) {
    // Bottom-up merge sort: every index is checked against the run bounds,
    // so a comparator that is not an ordering cannot leave the list.
    const int n = items.size();
    if (n < 2) return;
    QVector<VLListViewData*> buffer(n);
    // data() detaches, so a list sharing its storage with this one keeps its order. Each pass
    // merges from src into dst, then swaps them: 3, 1, 2 becomes 1, 3, 2 at width 1 and 1, 2, 3 at
    // width 2.
    VLListViewData** src = items.data();
    VLListViewData** dst = buffer.data();
    for (int width = 1; width < n; width *= 2) {
        for (int lo = 0; lo < n; lo += 2 * width) {
            const int mid = std::min(lo + width, n);
            const int hi = std::min(lo + 2 * width, n);
            int i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // The right one goes first only when it is strictly before:
                // equal items keep their order.
                if (src[j]->lessThan(src[i]))
                    dst[k++] = src[j++];
                else
                    dst[k++] = src[i++];
            }
            while (i < mid) dst[k++] = src[i++];
            while (j < hi) dst[k++] = src[j++];
        }
        std::swap(src, dst);
    }
    // After an odd number of passes, as with two items, the result lies in the buffer and has to
    // be copied back.
    if (src != items.data()) std::copy(src, src + n, items.data());
}

void VLListVidewDelegate::sortData(bool notify) {
    qCDebug(velmoraTrace) << "----------------- sort!";
    sortItems(d->rawList);
    // Equal sizes mean that nothing is filtered out, so the sorted raw list can serve as the view
    // without a second sort.
    if (d->rawList.size() == d->viewList.size())
        d->viewList = d->rawList;
    else
        sortItems(d->viewList);
    if (notify) emit dataChanged();
    d->sortTimer.stop();
    qCDebug(velmoraTrace) << "sort finish!";
}

// Takes over the item, which is deleted on clearing or with the delegate unless removeData()
// releases it first. It goes to the end of both lists; putting it in order is left to a sort.
void VLListVidewDelegate::addData(VLListViewData* data, bool notify) {
    if (!data) {
        qCDebug(lcWidgets) << "list view can't mananger nullptr data";
        return;
    }
    d->rawList.append(data);
    d->keyMap.insert(data->key(), data);
    d->viewList.append(data);
    if (d->viewList.size() == 1) emit dataEmpty(false);
    if (notify) emit dataChanged();
}

// 100 rows of 30 in a view 400 high give 2600. The result is negative when the rows do not fill
// the view, as -250 for 5 rows. The product is taken in 64 bits so that it cannot overflow before
// the clamp.
int VLListVidewDelegate::scrollMaximum(int itemHeight) {
    const int viewHeight = d->listView ? d->listView->height() : 0;
    return static_cast<int>(std::min<qint64>(qint64(d->viewList.size()) * itemHeight - viewHeight, INT_MAX));
}

int VLListVidewDelegate::itemWidgetCountFor(int viewHeight, int itemHeight) {
    // Rows without height cannot be laid out.
    if (itemHeight <= 0) return 0;
    // Two more than the full rows, for one cut at the top and one at the bottom: in a view of 100
    // with rows of 30, a scroll offset of 25 touches five.
    return viewHeight / itemHeight + 2;
}

void VLListVidewDelegate::selectPrevious() {
    if (!d->selected) return;
    const int row = d->viewList.indexOf(d->selected);
    // Covers the first row and, with -1, a selected item that is filtered out.
    if (row <= 0) return;
    VLListViewData* previous = d->selected;
    selectRow(row - 1);
    if (d->listView) {
        d->listView->updateCell(previous->key());
        if (d->selected) d->listView->updateCell(d->selected->key());
    }
}

void VLListVidewDelegate::selectNext() {
    if (!d->selected) return;
    const int row = d->viewList.indexOf(d->selected);
    if (row < 0 || row >= d->viewList.size() - 1) return;
    VLListViewData* previous = d->selected;
    selectRow(row + 1);
    // selectRow() changes only the items, so both affected cells have to be updated here.
    if (d->listView) {
        d->listView->updateCell(previous->key());
        if (d->selected) d->listView->updateCell(d->selected->key());
    }
}

void VLListVidewDelegate::setListView(VLListView* view) { d->listView = view; }

VLListView* VLListVidewDelegate::listView() const { return d->listView; }

// Takes the item out without deleting it: ownership passes to the caller.
void VLListVidewDelegate::removeData(VLListViewData* data) {
    if (!data) {
        qCDebug(lcWidgets) << "data is nullptr, would not remove";
        return;
    }
    // Called first, while the item is still in the lists.
    if (d->leavingHook) d->leavingHook(data);
    removeFirst(d->rawList, data);
    // Another item of the same key keeps its entry.
    const QString key = data->key();
    auto it = d->keyMap.find(key);
    if (it != d->keyMap.end() && it.value() == data) d->keyMap.erase(it);
    removeFirst(d->viewList, data);
    // The caller may free the item: nothing here keeps pointing at it.
    if (d->selected == data) {
        data->setSelected(false);
        d->selected = nullptr;
    }
    if (d->doubleClicked == data) d->doubleClicked = nullptr;
    if (d->menuItem == data) d->menuItem = nullptr;
    emit dataChanged();
    if (d->rawList.isEmpty()) emit dataEmpty(true);
}

// Deletes the items and forgets the filters as well; pointers handed out earlier are invalid
// afterwards.
void VLListVidewDelegate::clearData(bool emitEmpty) {
    d->releaseAll(true);
    emit dataChanged();
    if (emitEmpty) emit dataEmpty(true);
}

VLListViewData* VLListVidewDelegate::findData(const QString& key) const {
    auto it = d->keyMap.constFind(key);
    if (it == d->keyMap.constEnd()) {
        qCDebug(lcWidgets) << "listview's delegate havn't data of " << key;
        return nullptr;
    }
    return it.value();
}

bool VLListVidewDelegate::containsData(const QString& key) const { return d->keyMap.contains(key); }

VLListViewData* VLListVidewDelegate::viewDataAt(int row) const {
    if (row < 0 || row >= d->viewList.size()) {
        qCDebug(lcWidgets) << "list size is smaller than " << row;
        return nullptr;
    }
    VLListViewData* item = d->viewList.at(row);
    if (!item) qCDebug(lcWidgets) << "cell's data is nullptr";
    return item;
}

int VLListVidewDelegate::dataCount() const { return d->rawList.size(); }
int VLListVidewDelegate::viewCount() const { return d->viewList.size(); }
QVector<VLListViewData*> VLListVidewDelegate::rawDataList() const { return d->rawList; }
QVector<VLListViewData*> VLListVidewDelegate::viewDataList() const { return d->viewList; }
VLListViewData* VLListVidewDelegate::selectedData() const { return d->selected; }
VLListViewData* VLListVidewDelegate::doubleClickedData() const { return d->doubleClicked; }
VLListViewData* VLListVidewDelegate::menuData() const { return d->menuItem; }

void VLListVidewDelegate::requestSort() {
    qCDebug(velmoraTrace) << "----------------- call sort";
    // Each request starts the wait again, so the sort runs once, kSortDelayMs after the last of a
    // burst.
    d->sortTimer.stop();
    d->sortTimer.start(kSortDelayMs);
}

void VLListVidewDelegate::filterData(Predicate predicate) {
    // With 11 stored, five go and the new one makes seven.
    if (d->predicates.size() > 10) {
        // Only the newest is ever applied; drop five of the oldest.
        for (int i = 0; i < 5 && d->predicates.size() > 1; ++i) d->predicates.pop_front();
    }
    d->predicates.push_back(std::move(predicate));
    // Unlike a sort request, a further filter does not extend the wait; the pending pass picks up
    // the newest predicate.
    if (d->filterWaiting) {
        qCDebug(velmoraTrace) << "waiting filter";
        return;
    }
    d->filterWaiting = true;
    d->filterTimer.start(kFilterDelayMs);
}

void VLListVidewDelegate::clearFilter() {
    d->filterWaiting = false;
    d->predicates.clear();
    d->viewList = d->rawList;
}

VLListViewData* VLListVidewDelegate::setItemWidget(int row, QWidget* cell) {
    VLListViewData* item = viewDataAt(row);
    if (!item || !cell) return nullptr;
    setItemWidgetByData(item, cell);
    if (hasMenu()) {
        cell->setContextMenuPolicy(Qt::CustomContextMenu);
        // A cell may be bound more than once; without this, the menu would open for earlier
        // bindings too. It cuts every connection from the cell's signals, including those made in
        // setItemWidgetByData().
        QObject::disconnect(cell, nullptr, nullptr, nullptr);
        connect(
            cell, &QWidget::customContextMenuRequested, this,
            [this, cell, item](const QPoint& pos) {
                // The binding may be older than the last removal or clear.
                if (!d->rawList.contains(item)) return;
                // Set before prepareMenu() so that menuData() already returns the item there and
                // while the menu is open.
                d->menuItem = item;
                prepareMenu(cell, item);
                // exec() runs a nested event loop in which the item may be removed, so nothing
                // touches it afterwards.
                if (d->listView) d->listView->contextMenu()->exec(cell->mapToGlobal(pos));
            },
            Qt::DirectConnection);
    }
    return item;
}

// A row out of range, such as -1, just clears the selection.
void VLListVidewDelegate::selectRow(int row) {
    if (d->selected) {
        d->selected->setSelected(false);
        d->selected = nullptr;
    }
    if (row >= 0 && row < d->viewList.size()) {
        VLListViewData* item = d->viewList.at(row);
        if (item) {
            item->setSelected(true);
            d->selected = item;
        } else {
            qCDebug(lcWidgets) << "cell's data is nullptr";
        }
    } else {
        qCDebug(lcWidgets) << "list size is smaller than " << row;
    }
}

void VLListVidewDelegate::doubleClickRow(int row) {
    d->doubleClicked = nullptr;
    if (row < 0 || row >= d->viewList.size()) {
        qCDebug(lcWidgets) << "list size is smaller than " << row;
        return;
    }
    VLListViewData* item = d->viewList.at(row);
    if (!item) {
        qCDebug(lcWidgets) << "cell's data is nullptr";
        return;
    }
    emit sig_itemDoubleClick(row);
    // A receiver may have removed or cleared the items meanwhile.
    if (row < d->viewList.size() && d->viewList.at(row) == item) d->doubleClicked = item;
}

void VLListVidewDelegate::dumpRawData() const {
    qCDebug(lcWidgets) << "raw datas is, size:" << d->rawList.size();
    for (VLListViewData* item : d->rawList) qCDebug(lcWidgets) << (item ? item->description() : QStringLiteral("null"));
}

void VLListVidewDelegate::dumpViewData() const {
    qCDebug(lcWidgets) << "view datas is, size:" << d->viewList.size();
    for (VLListViewData* item : d->viewList)
        qCDebug(lcWidgets) << (item ? item->description() : QStringLiteral("null"));
}

bool VLListVidewDelegate::isSortPending() const { return d->sortTimer.isActive(); }
bool VLListVidewDelegate::isFilterPending() const { return d->filterWaiting; }

// The hook gets a single item from removeData() and nullptr from clearData(); the destructor does
// not call it.
void VLListVidewDelegate::setDataLeavingHook(std::function<void(VLListViewData*)> hook) {
    d->leavingHook = std::move(hook);
}
