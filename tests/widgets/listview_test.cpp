// The list view: the cell pool, layout for the scroll position, scroll range,
// delayed refresh, wheel, keys, clicks and double clicks on cells.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <memory>

#include "listkittestitems.h"
#include "shell/cvllanguagemanager.h"
#include "vlclock/vlmanualclock.h"
#include "widgets/vllistview.h"

using listkit::LabelDelegate;
using listkit::RankItem;

namespace {

// Counts the layouts it does.
class CountingView : public VLListView {
public:
    using VLListView::VLListView;
    // The count works because the view reaches its layout through this virtual call, both from the
    // delegate's change signal and from the delayed refresh.
    void dateChangeUpdate() override {
        ++layouts;
        VLListView::dateChangeUpdate();
    }
    int layouts = 0;
};

// A shown host with a list view of the given height as its child, so that
// resizes reach the view at once.
struct ViewFixture {
    // The host is shown first, since a child's isVisible() stays false under a hidden parent.
    // Items go in without notifying, before the delegate is attached, so the view meets a filled
    // list when it gets its size.
    explicit ViewFixture(int items, int height = 300, int cellHeight = 50) : delegate(cellHeight) {
        host.resize(600, 900);
        host.show();
        view = new CountingView(&host);
        for (int i = 0; i < items; ++i) delegate.addData(new RankItem(QStringLiteral("k%1").arg(i), i), false);
        view->setDelegate(&delegate);
        view->setGeometry(0, 0, 220, height);
        view->show();
    }
    // The pool also holds spare hidden cells, so they are skipped here. The result is null when no
    // visible cell stands for the row, which tests must check before using it.
    QWidget* cellAtRow(int row) const {
        for (QWidget* cell : view->itemWidgets()) {
            if (cell->isVisible() && view->itemWidgetRow(cell) == row) return cell;
        }
        return nullptr;
    }
    int hiddenCells() const {
        int hidden = 0;
        for (QWidget* cell : view->itemWidgets()) hidden += cell->isHidden();
        return hidden;
    }

    // Declared before host and so destroyed after it: the view, a child of host, is gone before
    // the delegate frees its items.
    LabelDelegate delegate;
    QWidget host;
    CountingView* view = nullptr;  // child of host
};

// Sends the release alone, with no press before it: the view treats the release as the click.
void Release(QWidget* cell) { QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(5, 5)); }

// Built by hand because QTest::mouseDClick also sends presses and releases, and a release would
// run the click path as well.
void DoubleClick(QWidget* cell) {
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), cell->mapToGlobal(QPoint(5, 5)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell, &e);
}

// The delta goes in as the vertical angle delta, where 120 is one usual wheel notch and a negative
// value scrolls down. The pixel delta stays null.
void Wheel(QWidget* target, int delta) {
    QWheelEvent e(QPointF(5, 5), QPointF(target->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

}  // namespace

// A height of 300 gives 300 / 50 + 2 = 8 cells and 400 gives 10. A height of 200 would need 6, but
// the pool stays at 10. The created count of 10 shows that growing added two cells and kept the
// first eight.
TEST(ListView, PoolHoldsHeightOverRowPlusTwoAndNeverShrinks) {
    ViewFixture f(100);
    EXPECT_EQ(f.view->itemHeight(), 50);
    EXPECT_EQ(f.view->cellCount(), 8);
    f.view->resize(220, 400);
    EXPECT_EQ(f.view->cellCount(), 10);
    f.view->resize(220, 200);
    EXPECT_EQ(f.view->cellCount(), 10);
    EXPECT_EQ(f.delegate.created, 10);
}

TEST(ListView, ScrollSeventyFiveShowsRowOneAtMinusTwentyFive) {
    ViewFixture f(20);
    EXPECT_EQ(f.view->verticalScrollBar()->maximum(), 20 * 50 - 300);
    // 75 is one whole row of 50 plus 25, so the first cell takes row 1 and starts 25 pixels above
    // the view; the next one starts at -25 + 50 = 25.
    f.view->verticalScrollBar()->setValue(75);
    QWidget* first = f.view->itemWidgets().first();
    EXPECT_EQ(first->pos(), QPoint(0, -25));
    EXPECT_EQ(f.view->itemWidgetRow(first), 1);
    EXPECT_EQ(static_cast<QLabel*>(first)->text(), QStringLiteral("k1"));
    EXPECT_EQ(f.view->itemWidgets().at(1)->pos(), QPoint(0, 25));
    EXPECT_FALSE(f.view->isLastScrollUp());
    // Going from 75 to 10 is a move up, and 10 / 50 = 0 puts row 0 back into the first cell.
    f.view->verticalScrollBar()->setValue(10);
    EXPECT_TRUE(f.view->isLastScrollUp());
    EXPECT_EQ(static_cast<QLabel*>(f.view->itemWidgets().first())->text(), QStringLiteral("k0"));
}

TEST(ListView, CellsBelowTheLastRowAreHidden) {
    ViewFixture f(3);
    EXPECT_EQ(f.view->cellCount(), 8);
    // Three rows use three of the eight pooled cells and leave five hidden; the last shown row
    // starts at 2 * 50 = 100.
    EXPECT_EQ(f.hiddenCells(), 5);
    ASSERT_NE(f.cellAtRow(2), nullptr);
    EXPECT_EQ(f.cellAtRow(2)->pos(), QPoint(0, 100));
}

TEST(ListView, TenChangesHundredApartUnderDelayedRefreshGiveOneLayout) {
    // The clock comes before the delegate and the view, so it is in place when they set up their
    // timing and outlives them.
    VLManualClock clock;
    ViewFixture f(20);
    f.view->setDelayedRefresh(true);
    // Layouts done during set-up must not count.
    f.view->layouts = 0;
    for (int i = 0; i < 10; ++i) {
        emit f.delegate.dataChanged();
        clock.advance(100);
    }
    EXPECT_EQ(f.view->layouts, 0);
    // The loop has already moved 100 ms past the last change, so 299 more makes 399 and the next
    // millisecond completes 400. Each change restarts that wait; otherwise a layout would have
    // come inside the loop.
    clock.advance(299);
    EXPECT_EQ(f.view->layouts, 0);
    EXPECT_TRUE(f.view->isRefreshPending());
    clock.advance(1);
    EXPECT_EQ(f.view->layouts, 1);
    clock.advance(5000);
    EXPECT_EQ(f.view->layouts, 1);
}

// When every row fits the range goes back to 0..0, whatever it was before.
TEST(ListView, RangeShrinksToZeroWhenAllRowsFit) {
    ViewFixture f(20);
    // 700 is the maximum, 20 * 50 - 300, so this one move counts as reaching the bottom.
    f.view->verticalScrollBar()->setValue(700);
    EXPECT_EQ(f.delegate.bottoms, 1);
    // A copy of the list, so the loop's indexes stay valid while removeData shortens the
    // delegate's own list.
    const QVector<VLListViewData*> items = f.delegate.viewDataList();
    // Rows 3 to 19 go, and the remaining 150 pixels fit into 300. removeData hands the item back
    // without freeing it, so the test deletes it.
    for (int i = 3; i < items.size(); ++i) {
        f.delegate.removeData(items[i]);
        delete items[i];
    }
    EXPECT_EQ(f.view->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(f.view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(static_cast<QLabel*>(f.cellAtRow(0))->text(), QStringLiteral("k0"));
    EXPECT_EQ(f.hiddenCells(), 5);
}

TEST(ListView, CellsWithoutHeightLayNothingOut) {
    ViewFixture f(5, 300, 0);
    EXPECT_EQ(f.view->itemHeight(), 0);
    EXPECT_EQ(f.view->cellCount(), 1);
    EXPECT_EQ(f.hiddenCells(), 1);
    // The bar clamps 30 to its 0..0 range. The signal after it asks for a layout while the row
    // height is 0, which must not be used as a divisor.
    f.view->verticalScrollBar()->setValue(30);
    emit f.delegate.dataChanged();
    EXPECT_EQ(f.view->verticalScrollBar()->maximum(), 0);
}

TEST(ListView, WheelMovesOneRowWithinTheRange) {
    ViewFixture f(20);
    Wheel(f.view, 120);
    EXPECT_EQ(f.view->verticalScrollBar()->value(), 0);
    // Four notches at once still move one row of 50: the direction counts, not the size of the
    // delta.
    Wheel(f.view, -480);
    EXPECT_EQ(f.view->verticalScrollBar()->value(), 50);
    f.view->verticalScrollBar()->setValue(690);
    // 690 + 50 would be 740, so the value stops at the maximum of 700.
    Wheel(f.view, -120);
    EXPECT_EQ(f.view->verticalScrollBar()->value(), 700);
}

TEST(ListView, UpAndDownMoveTheSelectionAndScrollThreeQuartersOfARow) {
    ViewFixture f(20);
    QScrollBar* bar = f.view->verticalScrollBar();
    // Read from the bar, because a handled key moves the value by one single step on top of the
    // three quarters of a row: 50 * 3 / 4 = 37 in whole pixels, plus this step.
    const int step = bar->singleStep();
    f.delegate.selectRow(0);
    QTest::keyClick(f.view, Qt::Key_Up);
    EXPECT_EQ(f.delegate.selectedData()->key(), QStringLiteral("k0"));
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(f.view, Qt::Key_Down);
    EXPECT_EQ(f.delegate.selectedData()->key(), QStringLiteral("k1"));
    EXPECT_EQ(bar->value(), 37 + step);
    QTest::keyClick(f.view, Qt::Key_Up);
    EXPECT_EQ(f.delegate.selectedData()->key(), QStringLiteral("k0"));
    EXPECT_EQ(bar->value(), 0);
}

TEST(ListView, ClickCallsOnClickForThePreviousCellThenTheClickedOne) {
    ViewFixture f(5);
    QWidget* c1 = f.cellAtRow(1);
    QWidget* c3 = f.cellAtRow(3);
    // Nothing was selected before, so there is no earlier cell to call and one call is expected.
    Release(c1);
    ASSERT_EQ(f.delegate.clicks.size(), 1u);
    EXPECT_EQ(f.delegate.clicks[0].cell, c1);
    EXPECT_TRUE(f.delegate.clicks[0].selected);
    EXPECT_EQ(f.delegate.selectedData()->key(), QStringLiteral("k1"));

    f.delegate.clicks.clear();
    Release(c3);
    ASSERT_EQ(f.delegate.clicks.size(), 2u);
    EXPECT_EQ(f.delegate.clicks[0].cell, c1);
    EXPECT_FALSE(f.delegate.clicks[0].selected);
    EXPECT_EQ(f.delegate.clicks[0].data->key(), QStringLiteral("k1"));
    EXPECT_EQ(f.delegate.clicks[1].cell, c3);
    EXPECT_TRUE(f.delegate.clicks[1].selected);

    // The selected cell again: false then true for the same cell.
    f.delegate.clicks.clear();
    Release(c3);
    ASSERT_EQ(f.delegate.clicks.size(), 2u);
    EXPECT_EQ(f.delegate.clicks[0].cell, c3);
    EXPECT_FALSE(f.delegate.clicks[0].selected);
    EXPECT_EQ(f.delegate.clicks[1].cell, c3);
    EXPECT_TRUE(f.delegate.clicks[1].selected);
    EXPECT_EQ(f.delegate.selectedData()->key(), QStringLiteral("k3"));
}

TEST(ListView, ClickDoesNotCallOnClickForAPreviousItemScrolledOut) {
    ViewFixture f(40);
    Release(f.cellAtRow(0));
    // 1000 / 50 puts row 20 at the top, so row 0 no longer has a cell. The click on row 21 can
    // then give just the call for the clicked cell, though k0 was still the selected item.
    f.view->verticalScrollBar()->setValue(1000);
    f.delegate.clicks.clear();
    Release(f.cellAtRow(21));
    ASSERT_EQ(f.delegate.clicks.size(), 1u);
    EXPECT_TRUE(f.delegate.clicks[0].selected);
}

TEST(ListView, DoubleClickEmitsTheRowAndHandsTheItemToTheDelegate) {
    ViewFixture f(5);
    QSignalSpy spy(&f.delegate, &VLListVidewDelegate::sig_itemDoubleClick);
    QWidget* cell = f.cellAtRow(2);
    DoubleClick(cell);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    ASSERT_EQ(f.delegate.doubleClicks.size(), 1u);
    EXPECT_EQ(f.delegate.doubleClicks[0].cell, cell);
    EXPECT_EQ(f.delegate.doubleClicks[0].data->key(), QStringLiteral("k2"));
}

TEST(ListView, ResizeWithoutItemsEmitsDataEmpty) {
    ViewFixture f(0);
    QSignalSpy empty(&f.delegate, &VLListVidewDelegate::dataEmpty);
    f.view->resize(220, 350);
    // The resize may emit more than once, so the test asks for at least one signal and looks at
    // the last.
    ASSERT_GE(empty.count(), 1);
    EXPECT_TRUE(empty.last().at(0).toBool());
    EXPECT_EQ(f.hiddenCells(), f.view->cellCount());
}

TEST(ListView, UpdateCellRefillsOnlyAShownItem) {
    ViewFixture f(40);
    // Set-up has already filled cells, so the test compares against this count. At the top the
    // eight cells cover rows 0 to 7: k1 has one, k39 has none.
    const int fills = f.delegate.fills;
    f.view->updateCell(QStringLiteral("k1"));
    EXPECT_EQ(f.delegate.fills, fills + 1);
    f.view->updateCell(QStringLiteral("k39"));
    f.view->updateCell(QStringLiteral("absent"));
    EXPECT_EQ(f.delegate.fills, fills + 1);
}

// The context menu remembers the item of the cell that asked; a removed item
// is forgotten.
TEST(ListView, ContextMenuRemembersTheItemAndRemovalForgetsIt) {
    ViewFixture f(0);
    f.delegate.withMenu = true;
    // The fixture attached the delegate while withMenu was false, so it is attached again with the
    // flag set. The items follow with notification, which lays the cells out.
    f.view->setDelegate(&f.delegate);
    for (int i = 0; i < 3; ++i) f.delegate.addData(new RankItem(QStringLiteral("m%1").arg(i), i), true);
    QWidget* cell = f.cellAtRow(1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->contextMenuPolicy(), Qt::CustomContextMenu);
    f.view->contextMenu()->addAction(QStringLiteral("x"));
    // Queued before the request, so that a menu which blocks in its own event loop is closed from
    // inside that loop and the emit below can return.
    QTimer::singleShot(0, f.view->contextMenu(), &QMenu::close);
    emit cell->customContextMenuRequested(QPoint(2, 2));
    ASSERT_EQ(f.delegate.menus.size(), 1u);
    VLListViewData* item = f.delegate.menuData();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->key(), QStringLiteral("m1"));
    f.delegate.removeData(item);
    EXPECT_EQ(f.delegate.menuData(), nullptr);
    delete item;
}

TEST(ListView, LanguageSwitchReachesTheDelegateWhileTheViewLives) {
    LabelDelegate delegate;
    {
        VLListView view;
        view.setDelegate(&delegate);
        CVLLanguageManager::getInstance()->notifyListeners();
        EXPECT_EQ(delegate.languageSwitches, 1);
    }
    // The delegate outlives the view here, so an unchanged count shows that a destroyed view no
    // longer passes the switch on.
    CVLLanguageManager::getInstance()->notifyListeners();
    EXPECT_EQ(delegate.languageSwitches, 1);
}
