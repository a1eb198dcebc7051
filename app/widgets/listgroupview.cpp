/*
 * Places the cells over the rows of a grouped list. The scroll value is turned into a first row
 * and a pixel offset; cells are then handed out downwards, skipping rows of collapsed groups, and
 * bound to their items. The row reached is kept in lastRow, which tells the next pass whether
 * cells ran past the end.
 */
#include "widgets/listgroupview.h"

#include <QScrollBar>

#include "widgets/listgroupdata.h"
#include "widgets/listgroupdelegate.h"

class ListGroupViewPrivate {
public:
    explicit ListGroupViewPrivate(ListGroupView* owner) : q(owner) {}
    ListGroupView* q;
    int lastRow = 0;
    int spacing = ListGroupView::kSpacing;
};

ListGroupView::ListGroupView(QWidget* parent) : VLListView(parent), d(std::make_unique<ListGroupViewPrivate>(this)) {}

ListGroupView::~ListGroupView() = default;

QWidget* ListGroupView::addItemWidget() { return VLListView::addItemWidget(); }

void ListGroupView::dateChangeUpdate() {
    auto* delegate = qobject_cast<ListGroupDelegate*>(this->delegate());
    // This pass still reads lastRow from the previous update, and only then is it replaced; the
    // second pass sees the new value, and its own result is dropped.
    d->lastRow = layoutItemWidgets();
    // Cells left over: once more, now anchored at the end of the list.
    if (delegate && delegate->viewCount() < d->lastRow) layoutItemWidgets();
}

int ListGroupView::layoutItemWidgets() {
    auto* delegate = qobject_cast<ListGroupDelegate*>(this->delegate());
    const QList<QWidget*> cells = itemWidgets();
    if (!delegate || delegate->viewCount() == 0) {
        for (QWidget* cell : cells) cell->hide();
        clearItemWidgetMaps();
        return 0;
    }
    const QVector<VLListViewData*> items = delegate->viewDataList();
    const int count = items.size();

    auto rowItem = [&](int row) -> ListGroupData* {
        return row >= 0 && row < count ? dynamic_cast<ListGroupData*>(items.at(row)) : nullptr;
    };

    int unit = 0;
    if (!cells.isEmpty()) unit = delegate->itemHeight(rowItem(itemWidgetRow(cells.first())));
    // The first cell's row may be gone: fall back to the plain row height.
    if (unit <= 0) unit = delegate->bodyHeight();
    if (unit <= 0) {
        for (QWidget* cell : cells) cell->hide();
        clearItemWidgetMaps();
        return 0;
    }
    const int value = verticalScrollBar()->value();
    // With unit 100, a value of 250 gives row 2 and y0 = -50; the checks above keep unit positive
    // for the division.
    int i = value / unit;
    const int y0 = -(value % unit);

    if (i != 0 && !isLastScrollUp() && d->lastRow > count) {
        // Keep the end of the list at the bottom of the view.
        int remaining = height();
        int index = count - 1;
        int topmost = -1;
        while (index >= 0 && remaining > 0) {
            if (VLListViewData* item = items.at(index)) {
                remaining -= delegate->itemHeight(item);
                topmost = index;
            }
            --index;
        }
        if (topmost >= 0) i = index + 2;
    }

    clearItemWidgetMaps();
    int y = y0;
    for (QWidget* cell : cells) {
        if (!cell) continue;
        cell->move(0, y);
        ListGroupData* bound = nullptr;
        while (i < count) {
            ListGroupData* item = rowItem(i);
            // Rows of a collapsed group other than its head are passed over: if rows 0 to 3 are
            // one collapsed group, the second cell gets row 4.
            if (item && (item->isExpanded() || item->isGroupHead())) {
                bound = item;
                break;
            }
            ++i;
        }
        if (bound) {
            delegate->setItemWidget(i, cell);
            bindItemWidget(bound, cell);
            cell->show();
        } else {
            cell->hide();
        }
        setItemWidgetRow(cell, i);
        if (bound) y += delegate->itemHeight(bound) + d->spacing;
        // Counts on for a hidden cell too, so leftover cells push the result past count: 3 shown
        // rows and 5 cells from row 0 return 5.
        ++i;
    }
    return i;
}
