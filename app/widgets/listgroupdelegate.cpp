/*
 * Indexes items by group key, decides which item of a group is its head and derives row heights
 * from that. addData files items and gives a new group its first head; sortData reassigns heads in
 * view order, and forget hands the header on when a head leaves. The index holds bare pointers it
 * does not own, so the leaving hook must run before an item is deleted. Until initItemHeights has
 * measured a sample cell, all three heights are 1.
 */
#include "widgets/listgroupdelegate.h"

#include <QDebug>
#include <QHash>
#include <QScrollBar>
#include <QSet>
#include <algorithm>
#include <climits>

#include "shell/logcategories.h"
#include "widgets/listgroupdata.h"
#include "widgets/listgroupwidget.h"
#include "widgets/vllistview.h"

class ListGroupDelegatePrivate {
public:
    explicit ListGroupDelegatePrivate(ListGroupDelegate* owner) : q(owner) {}

    void forget(VLListViewData* item);

    ListGroupDelegate* q;
    QHash<QString, QList<ListGroupData*>> groups;
    int headerHeight = 1;
    int bodyHeight = 1;
    int totalHeight = 1;
};

void ListGroupDelegatePrivate::forget(VLListViewData* item) {
    if (!item) {
        // Every item is about to be deleted.
        groups.clear();
        return;
    }
    auto* data = dynamic_cast<ListGroupData*>(item);
    if (!data) return;
    // The lookup uses the cached key, so an item's key must not change while it is indexed.
    auto it = groups.find(data->groupKey());
    if (it == groups.end()) return;
    it.value().removeOne(data);
    if (it.value().isEmpty()) {
        groups.erase(it);
    } else if (data->isGroupHead()) {
        // The first other item of the group in view order carries the header.
        data->setGroupHead(false);
        const QString key = data->groupKey();
        for (VLListViewData* shown : q->viewDataList()) {
            auto* other = dynamic_cast<ListGroupData*>(shown);
            if (other && other != data && other->groupKey() == key) {
                other->setGroupHead(true);
                return;
            }
        }
        // No other item of the group is in the view list, so the earliest added one still indexed
        // becomes head.
        it.value().first()->setGroupHead(true);
    }
}

ListGroupDelegate::ListGroupDelegate() : d(std::make_unique<ListGroupDelegatePrivate>(this)) {
    setDataLeavingHook([this](VLListViewData* item) { d->forget(item); });
}

ListGroupDelegate::~ListGroupDelegate() = default;

// An item that is not a ListGroupData gets 0, which layoutItemWidgets replaces with the body
// height when it picks its scroll unit. Expansion matters only for a head.
int ListGroupDelegate::itemHeight(VLListViewData* data) {
    auto* item = dynamic_cast<ListGroupData*>(data);
    if (!item) return 0;
    if (!item->isGroupHead()) return d->bodyHeight;
    return item->isExpanded() ? d->totalHeight : d->headerHeight;
}

void ListGroupDelegate::initItemHeights() {
    const std::unique_ptr<QWidget> widget(createItemWidget());
    auto* sample = qobject_cast<ListGroupWidget*>(widget.get());
    if (!sample) return;
    d->headerHeight = sample->headerHeight();
    d->bodyHeight = sample->bodyHeight();
    d->totalHeight = sample->totalHeight();
}

void ListGroupDelegate::addData(VLListViewData* data, bool notify) {
    auto* item = dynamic_cast<ListGroupData*>(data);
    if (!item) return;
    item->updateGroupKey();
    auto it = d->groups.find(item->groupKey());
    // Must come before the append below, which creates the entry: names A, B, A give head, head,
    // body.
    item->setGroupHead(it == d->groups.end());
    d->groups[item->groupKey()].append(item);
    VLListVidewDelegate::addData(data, notify);
}

void ListGroupDelegate::sortData(bool notify) {
    // Passes false and emits dataChanged itself at the end, when heads and scroll range match the
    // new order.
    VLListVidewDelegate::sortData(false);
    QSet<QString> seen;
    for (VLListViewData* shown : viewDataList()) {
        auto* item = dynamic_cast<ListGroupData*>(shown);
        if (!item) continue;
        const QString key = item->groupKey();
        item->setGroupHead(!seen.contains(key));
        seen.insert(key);
    }
    // Rows shorter than the view give a negative maximum, such as 300 - 500 = -200, which becomes
    // 0.
    if (VLListView* view = listView()) view->verticalScrollBar()->setRange(0, std::max(scrollMaximum(0), 0));
    if (notify) emit dataChanged();
}

int ListGroupDelegate::scrollMaximum(int /*itemHeight*/) {
    qint64 sum = 0;
    for (VLListViewData* item : viewDataList()) {
        if (item) sum += itemHeight(item);
    }
    const VLListView* view = listView();
    sum -= view ? view->height() : 0;
    return static_cast<int>(std::clamp<qint64>(sum, INT_MIN, INT_MAX));
}

int ListGroupDelegate::itemWidgetCountFor(int viewHeight, int /*itemHeight*/) {
    if (d->bodyHeight <= 0) return 0;
    // Two cells beyond the whole rows cover rows cut at the top and bottom edges: 600 / 100 + 2 =
    // 8.
    return viewHeight / d->bodyHeight + 2;
}

void ListGroupDelegate::setItemWidgetByData(VLListViewData* data, QWidget* cell) {
    auto* item = dynamic_cast<ListGroupData*>(data);
    auto* widget = qobject_cast<ListGroupWidget*>(cell);
    if (!item || !widget) return;
    // The same three cases as itemHeight, so a cell shows the parts its row height was counted
    // for.
    if (!item->isGroupHead())
        widget->showBody(item);
    else if (item->isExpanded())
        widget->showHeaderAndBody(item);
    else
        widget->showHeader(item);
}

void ListGroupDelegate::setGroupExpanded(const QString& groupKey, bool expanded) {
    auto it = d->groups.find(groupKey);
    if (it == d->groups.end()) {
        qCDebug(lcWidgets) << "group delegate not contain this group";
        return;
    }
    // Only flags change here, for each indexed item of the group, shown or not; the caller must
    // have the view laid out again.
    for (ListGroupData* item : it.value()) item->setExpanded(expanded);
}

int ListGroupDelegate::headerHeight() const { return d->headerHeight; }
int ListGroupDelegate::bodyHeight() const { return d->bodyHeight; }
int ListGroupDelegate::totalHeight() const { return d->totalHeight; }

QList<ListGroupData*> ListGroupDelegate::groupItems(const QString& groupKey) const { return d->groups.value(groupKey); }

int ListGroupDelegate::groupCount() const { return d->groups.size(); }
