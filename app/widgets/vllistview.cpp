/*
 * Lays a pool of cell widgets over the delegate's shown items and refills them when the data or
 * the scroll position changes. Delegate signals, scrolling and resizes meet in dataChanged, which
 * runs dataChangedImpl at once or after a delay; that adjusts the scroll range if the count
 * changed and lets dateChangeUpdate move and fill the cells. resizeEvent grows the pool once a
 * delegate is set. Mouse events on a cell go the other way: the event filter looks up the cell's
 * row and calls the delegate with it.
 */
#include "widgets/vllistview.h"

#include <QDebug>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "shell/cvllanguagemanager.h"
#include "shell/velmoratrace.h"
#include "vlclock/vldelaytimer.h"
#include "widgets/vllistvidewdelegate.h"
#include "widgets/vllistviewdata.h"
#include "widgets/vltoast.h"

class VLListViewPrivate {
public:
    explicit VLListViewPrivate(VLListView* owner) : q(owner) {}

    VLListView* q;
    bool delayedRefresh = false;
    VLDelayTimer refreshTimer;
    QMenu* contextMenu = nullptr;  // child of the view
    // Row each cell stands for, including hidden cells past the end. clearItemWidgetMaps leaves
    // this map alone.
    QHash<QWidget*, int> cellRows;
    // Filled by dateChangeUpdate and bindItemWidget, and emptied before each refill, because a
    // cell shows another item after a scroll.
    QHash<VLListViewData*, QWidget*> itemCells;
    // Only bindItemWidget fills this direction.
    QHash<QWidget*, VLListViewData*> cellItems;
    // The pool in layout order, top cell first; the widgets are children of the view.
    QList<QWidget*> cells;
    // Not owned; a destroyed delegate reads as none.
    QPointer<VLListVidewDelegate> delegate;
    // Starts at 1 so that the divisions in dateChangeUpdate work before resizeEvent has measured a
    // real cell.
    int itemHeight = 1;
    // Item count at the last refresh; a different count makes dataChangedImpl set the scroll range
    // again.
    int lastShownCount = 0;
    bool lastScrollUp = false;
};

VLListView::VLListView(QWidget* parent) : QAbstractScrollArea(parent), d(std::make_unique<VLListViewPrivate>(this)) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    // Also fires when a shrinking range pulls the value down: if 0..500 becomes 0..0 while the bar
    // is at 80, the value 0 equals the maximum and counts as the bottom.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (d->delegate && value == verticalScrollBar()->maximum()) d->delegate->onScrolledToBottom();
    });
    // Goes straight to dataChangedImpl; through dataChanged the delayed mode would only start the
    // timer again.
    connect(&d->refreshTimer, &VLDelayTimer::timeout, this, &VLListView::dataChangedImpl);
    CVLLanguageManager::getInstance()->addListener(this);
}

VLListView::~VLListView() {
    // The manager was given this view in the constructor, so it has to be unregistered before the
    // view is gone.
    CVLLanguageManager::getInstance()->removeListener(this);
    d->refreshTimer.stop();
    clearItemWidgetMaps();
    d->cellRows.clear();
    d->cells.clear();
    d->delegate = nullptr;
}

void VLListView::onItemDoubleClicked() {}
void VLListView::onItemClicked() {}

void VLListView::dataChanged() {
    qCDebug(velmoraTrace) << "----------------- call dataChanged";
    // Restarting the timer merges a burst: changes at 0, 100 and 300 ms give one refresh at about
    // 700 ms. Scrolling comes through here as well.
    d->refreshTimer.stop();
    if (d->delayedRefresh)
        d->refreshTimer.start(kRefreshDelayMs);
    else
        dataChangedImpl();
}

void VLListView::dataChangedImpl() {
    qCDebug(velmoraTrace) << "----------------- dataChangedImpl!";
    d->refreshTimer.stop();
    if (!d->delegate) return;
    const int shown = d->delegate->viewCount();
    if (shown != d->lastShownCount) {
        // A smaller range can lower the bar's value, which re-enters dataChanged through
        // scrollContentsBy before this call returns. The layout below therefore reads the
        // corrected value.
        updateScrollRange();
        d->lastShownCount = shown;
    }
    if (!d->cells.isEmpty()) dateChangeUpdate();
}

void VLListView::updateScrollRange() {
    if (!d->delegate) return;
    const int maximum = d->delegate->scrollMaximum(d->itemHeight);
    verticalScrollBar()->setRange(0, std::max(maximum, 0));
}

void VLListView::dateChangeUpdate() {
    clearItemWidgetMaps();
    if (!d->delegate) return;
    if (d->itemHeight <= 0) {
        // Rows without height: nothing can be laid out.
        for (QWidget* cell : d->cells) cell->hide();
        return;
    }
    const int value = verticalScrollBar()->value();
    // The scroll value is in pixels. With 50-pixel rows and a value of 130, the first cell gets
    // row 2 at y = -30, the next row 3 at y = 20, and so on down the pool.
    int row = value / d->itemHeight;
    int y = -(value % d->itemHeight);
    const int shown = d->delegate->viewCount();
    for (QWidget* cell : d->cells) {
        cell->move(0, y);
        // Recorded for cells past the last item too, so no cell keeps the row of an earlier scroll
        // position.
        d->cellRows.insert(cell, row);
        if (row < shown) {
            if (VLListViewData* item = d->delegate->setItemWidget(row, cell)) d->itemCells.insert(item, cell);
            cell->show();
        } else {
            cell->hide();
        }
        y += d->itemHeight;
        ++row;
    }
}

QWidget* VLListView::addItemWidget() {
    if (!d->delegate) return nullptr;
    QWidget* cell = d->delegate->createItemWidget();
    if (!cell) return nullptr;
    cell->setParent(this);
    // Sends the cell's mouse events through eventFilter, which accepts only widgets listed in the
    // pool.
    cell->installEventFilter(this);
    d->cells.append(cell);
    return cell;
}

void VLListView::setDelegate(VLListVidewDelegate* delegate) {
    if (!delegate) return;
    // Dropping the old connection first also keeps a delegate that is set twice from triggering
    // two refreshes per change.
    if (d->delegate) disconnect(d->delegate, &VLListVidewDelegate::dataChanged, this, &VLListView::dataChanged);
    delegate->setListView(this);
    // The menu is created on first use, so a delegate without a menu costs none.
    if (delegate->hasMenu()) delegate->initMenu(contextMenu());
    d->delegate = delegate;
    connect(delegate, &VLListVidewDelegate::dataChanged, this, &VLListView::dataChanged);
}

VLListVidewDelegate* VLListView::delegate() const { return d->delegate; }

void VLListView::setDelayedRefresh(bool delayed) { d->delayedRefresh = delayed; }

QMenu* VLListView::contextMenu() {
    if (!d->contextMenu) d->contextMenu = new QMenu(this);
    return d->contextMenu;
}

void VLListView::updateCell(const QString& key) {
    if (!d->delegate || !d->delegate->containsData(key)) return;
    VLListViewData* item = d->delegate->findData(key);
    // An item scrolled out of view has no cell; nothing is done then, since it is filled when its
    // row is next laid out.
    QWidget* cell = d->itemCells.value(item, nullptr);
    if (!item || !cell) return;
    d->delegate->setItemWidgetByData(item, cell);
    cell->show();
    cell->update();
}

int VLListView::cellCount() const { return d->cells.size(); }
QList<QWidget*> VLListView::itemWidgets() const { return d->cells; }
int VLListView::itemHeight() const { return d->itemHeight; }
bool VLListView::isLastScrollUp() const { return d->lastScrollUp; }

void VLListView::clearItemWidgetMaps() {
    d->itemCells.clear();
    d->cellItems.clear();
}

void VLListView::setItemWidgetRow(QWidget* cell, int row) { d->cellRows.insert(cell, row); }
int VLListView::itemWidgetRow(QWidget* cell) const { return d->cellRows.value(cell, 0); }

void VLListView::bindItemWidget(VLListViewData* data, QWidget* cell) {
    d->itemCells.insert(data, cell);
    d->cellItems.insert(cell, data);
}

VLListViewData* VLListView::itemWidgetData(QWidget* cell) const { return d->cellItems.value(cell, nullptr); }
QWidget* VLListView::itemCell(VLListViewData* data) const { return d->itemCells.value(data, nullptr); }
bool VLListView::isRefreshPending() const { return d->refreshTimer.isActive(); }

void VLListView::showToast(QString msg) { VLToast::getInstance()->showToastOnWidget(this, msg, kToastMs); }

bool VLListView::event(QEvent* e) {
    bool wheel = false;
    if (e->type() == QEvent::Wheel) {
        // One row per wheel event, whatever its size.
        auto* we = static_cast<QWheelEvent*>(e);
        QScrollBar* bar = verticalScrollBar();
        const int delta = we->angleDelta().y() != 0 ? we->angleDelta().y() : we->angleDelta().x();
        // A step is one row height in pixels: with 50-pixel rows, 120 becomes 70 or 170. From 20
        // upwards the result is -30, which the clamp turns into 0.
        int value = delta > 0 ? bar->value() - d->itemHeight : bar->value() + d->itemHeight;
        // std::clamp needs its upper bound not below the lower one, hence the max with 0.
        value = std::clamp(value, 0, std::max(bar->maximum(), 0));
        bar->setValue(value);
        e->accept();
        wheel = true;
    }
    const bool handled = QAbstractScrollArea::event(e);
    // Taken here: a parent scroll area must not scroll as well.
    return wheel || handled;
}

bool VLListView::eventFilter(QObject* watched, QEvent* e) {
    auto* cell = qobject_cast<QWidget*>(watched);
    if (cell && d->delegate && d->cells.contains(cell)) {
        if (e->type() == QEvent::MouseButtonRelease) {
            VLListVidewDelegate* delegate = d->delegate;
            // The old selection and its cell are read before selectRow replaces them. The old cell
            // may be null if that item is no longer laid out; then only the new cell is told.
            VLListViewData* previous = delegate->selectedData();
            const int row = itemWidgetRow(cell);
            QWidget* previousCell = previous ? d->itemCells.value(previous, nullptr) : nullptr;
            delegate->selectRow(row);
            if (previous && previousCell) delegate->onClick(previousCell, previous, false);
            delegate->onClick(cell, delegate->selectedData(), true);
            onItemClicked();
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            VLListVidewDelegate* delegate = d->delegate;
            // Qt sends press, release, double click, release, so the click branch above runs both
            // before and after this one.
            delegate->doubleClickRow(itemWidgetRow(cell));
            delegate->onDoubleClick(cell, delegate->doubleClickedData());
            onItemDoubleClicked();
        }
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}

void VLListView::keyPressEvent(QKeyEvent* e) {
    QScrollBar* bar = verticalScrollBar();
    if (e->key() == Qt::Key_Up) {
        if (d->delegate) d->delegate->selectPrevious();
        // The selection moves by a row but the bar by three quarters of one: with 50-pixel rows,
        // 100 goes to 62 here and to 137 on Key_Down. setValue keeps the result in range, and the
        // base class then adds the bar's own single step.
        bar->setValue(static_cast<int>(bar->value() - 0.75 * d->itemHeight));
    } else if (e->key() == Qt::Key_Down) {
        if (d->delegate) d->delegate->selectNext();
        bar->setValue(static_cast<int>(bar->value() + 0.75 * d->itemHeight));
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void VLListView::resizeEvent(QResizeEvent* e) {
    if (!d->delegate) {
        QAbstractScrollArea::resizeEvent(e);
        return;
    }
    // One cell has to exist before the row height can be measured.
    if (d->cells.isEmpty()) addItemWidget();
    if (!d->cells.isEmpty()) {
        const int itemHeight = d->cells.first()->height();
        if (itemHeight != d->itemHeight) {
            d->itemHeight = itemHeight;
            updateScrollRange();
        }
        // The viewport's resizes arrive here too, with the viewport's size:
        // the pool follows the view's own height.
        const int needed = d->delegate->itemWidgetCountFor(height(), d->itemHeight);
        // The pool only grows; after the view shrinks, the surplus cells stay for later use. The
        // break ends the loop when the delegate creates no cell, as the size would never reach the
        // needed count.
        while (d->cells.size() < needed) {
            if (!addItemWidget()) break;
        }
        for (QWidget* cell : d->cells) cell->show();
    }
    dataChanged();
    if (d->delegate && d->delegate->dataCount() == 0) emit d->delegate->dataEmpty(true);
    QAbstractScrollArea::resizeEvent(e);
}

void VLListView::scrollContentsBy(int /*dx*/, int dy) {
    // dy is positive when the bar's value falls: going from 200 to 150 gives 50, an upward scroll.
    // It is stored before the refresh so that code filling the cells can read the new direction.
    d->lastScrollUp = dy > 0;
    dataChanged();
}

void VLListView::onLanguageChanged() {
    if (d->delegate) d->delegate->onLanguageChanged();
}
