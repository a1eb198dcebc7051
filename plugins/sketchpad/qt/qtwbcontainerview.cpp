/*
 * Shows one page view at a time in a scroll area and keeps its size, cursor and scroll position in
 * step with the board's state. Attach builds the scroll area, and until then zooming, scrolling
 * and cursor updates leave the widget alone. Changing the current page swaps the widget in the
 * scroll area, and the view swapped out stays a hidden child of the container. Scroll bar moves
 * pass a time gate and a single-shot timer, then reach the owner as rates out of 10000, the unit
 * ScrollToRate takes.
 */
#include "qtwbcontainerview.h"

#include <QDateTime>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "qtwbview.h"
#include "sketchpadlog.h"
#include "vlclock/vldelaytimer.h"
#include "vlclock/vlmanualclock.h"
#include "wbmodel/iwhiteboard.h"

using namespace velmora;

CQtWBContainerView::CQtWBContainerView() : QWidget(nullptr) {
    setObjectName(QStringLiteral("WBContainerView"));
    m_scrollTimer = new VLDelayTimer(this);
    m_scrollTimer->setSingleShot(true);
    m_scrollTimer->setInterval(kScrollReportMs);
    connect(m_scrollTimer, &VLDelayTimer::timeout, this, &CQtWBContainerView::slot_PostScrollEvent);
}

// The pointers are copied before ForgetViews, so the loop does not depend on the lists it works
// on. Deleting a QWidget detaches it from its parent, so neither the scroll area nor ~QWidget
// deletes a view a second time.
CQtWBContainerView::~CQtWBContainerView() {
    // Page views go before the document whose pages they show.
    std::vector<IView*> views = m_views;
    views.insert(views.end(), m_removedViews.begin(), m_removedViews.end());
    ForgetViews();
    for (IView* v : views) delete static_cast<CQtWBView*>(v);
}

qint64 CQtWBContainerView::Now() {
    if (VLManualClock* clock = VLManualClock::current()) return clock->now();
    return QDateTime::currentMSecsSinceEpoch();
}

// A parent's size overrides the width and height passed in. The scroll area is built on the first
// call only, so a repeated Attach does not connect the scroll signals twice. Changing the parent
// hides a QWidget, so it has to be shown again afterwards.
void CQtWBContainerView::Attach(IWhiteBoard* owner, QWidget* parent, int width, int height) {
    CVLAbsContainerView::Attach(owner, parent, width, height);
    if (parent) {
        width = parent->width();
        height = parent->height();
    }
    setGeometry(0, 0, width, height);
    if (!m_scrollArea) {
        m_scrollArea = new QScrollArea(this);
        m_scrollArea->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
        m_scrollArea->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
        m_scrollArea->setStyleSheet(QStringLiteral("background-color:rgb(%1,%2,%3)")
                                        .arg(m_backColor.red & 0xFF)
                                        .arg(m_backColor.green & 0xFF)
                                        .arg(m_backColor.blue & 0xFF));
        m_scrollArea->setGeometry(0, 0, width, height);
        m_scrollArea->setAlignment(Qt::AlignCenter);
        connect(m_scrollArea->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                &CQtWBContainerView::slot_OnScrollValueChanged);
        connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &CQtWBContainerView::slot_OnScrollValueChanged);
    }
    setParent(parent);
}

// -1 fits the width: a 1000x500 page in an 800x600 area becomes 800x400. -2 fits the whole page by
// the smaller ratio: a 1000x2000 page in an 800x500 area takes 0.25 and becomes 250x500. From 1 up
// the zoom is a percentage, limited by WBClampZoom. Other values leave the view's size as it is.
void CQtWBContainerView::SetZoom(int zoom) {
    CVLAbsContainerView::SetZoom(zoom);
    auto* view = static_cast<CQtWBView*>(m_curView);
    if (!m_doc || !view || !m_scrollArea) return;
    const int pageW = m_doc->GetPageWidth(0);
    const int pageH = m_doc->GetPageHeight(0);
    if (pageW < 1 || pageH < 1) return;
    const int areaW = m_scrollArea->width();
    const int areaH = m_scrollArea->height();
    int w = 0;
    int h = 0;
    if (zoom == -1) {
        w = areaW;
        h = static_cast<int>(static_cast<float>(w) / (static_cast<float>(pageW) / static_cast<float>(pageH)));
    } else if (zoom == -2) {
        const float f =
            std::min(static_cast<float>(areaH) / static_cast<float>(pageH), static_cast<float>(areaW) / pageW);
        w = static_cast<int>(static_cast<float>(pageW) * f);
        h = static_cast<int>(static_cast<float>(pageH) * f);
    } else if (zoom >= 1) {
        const int z = WBClampZoom(zoom);
        w = z * pageW / 100;
        h = z * pageH / 100;
    } else {
        return;
    }
    view->setFixedSize(WBClampViewSide(w), WBClampViewSide(h));
}

// The inverse of slot_PostScrollEvent: rate 2500 with a maximum of 1200 gives position 300.
// QScrollBar limits values beyond its range. Moves made here raise valueChanged too, so they can
// be reported like the user's own.
void CQtWBContainerView::ScrollToRate(int xRate, int yRate) {
    if (!m_scrollArea) return;
    QScrollBar* hb = m_scrollArea->horizontalScrollBar();
    QScrollBar* vb = m_scrollArea->verticalScrollBar();
    hb->setValue(hb->maximum() < 1 ? 0 : static_cast<int>(xRate / 10000.0 * hb->maximum()));
    vb->setValue(vb->maximum() < 1 ? 0 : static_cast<int>(yRate / 10000.0 * vb->maximum()));
}

// The zoom is applied again because the fit modes -1 and -2 depend on the size of the scroll area.
void CQtWBContainerView::Resize(int width, int height) {
    if (!m_scrollArea) return;
    m_scrollArea->setGeometry(0, 0, width, height);
    SetZoom(GetZoom());
}

void CQtWBContainerView::SetHScrollPos(int pos) {
    if (m_scrollArea) m_scrollArea->horizontalScrollBar()->setValue(pos);
}

void CQtWBContainerView::SetVScrollPos(int pos) {
    if (m_scrollArea) m_scrollArea->verticalScrollBar()->setValue(pos);
}

// Before Attach there are no scroll bars, so positions and maxima read as 0.
int CQtWBContainerView::GetHScrollPos() { return m_scrollArea ? m_scrollArea->horizontalScrollBar()->value() : 0; }

int CQtWBContainerView::GetVScrollPos() { return m_scrollArea ? m_scrollArea->verticalScrollBar()->value() : 0; }

int CQtWBContainerView::GetHScrollMax() { return m_scrollArea ? m_scrollArea->horizontalScrollBar()->maximum() : 0; }

int CQtWBContainerView::GetVScrollMax() { return m_scrollArea ? m_scrollArea->verticalScrollBar()->maximum() : 0; }

void CQtWBContainerView::SetPermission(int level) {
    CVLAbsContainerView::SetPermission(level);
    if (m_curView && m_curView->GetPage()) UpdateCurViewCursor(m_curView->GetPage()->GetCurTool());
}

void CQtWBContainerView::SetTool(int type) {
    CVLAbsContainerView::SetTool(type);
    UpdateCurViewCursor(type);
}

// The view is created even when there is no document or the document returns no page; it then has
// no page set. The container keeps the view and deletes it in its destructor.
IView* CQtWBContainerView::AddPage(int width, int height) {
    auto* view = new CQtWBView;
    view->SetWhiteBoard(m_owner);
    view->setStyleSheet(QStringLiteral("background-color:rgb(255,255,255)"));
    if (m_doc) {
        if (IPage* page = m_doc->AddPage(width, height)) {
            page->SetWhiteBoard(m_owner);
            view->SetPage(page);
        }
    }
    view->SetSize(width, height);
    AddView(view);
    SetCurView(GetViewCount() - 1);
    return view;
}

void CQtWBContainerView::ShowCurrentView() {
    auto* view = static_cast<CQtWBView*>(m_curView);
    if (!m_scrollArea || !view) return;
    if (m_scrollArea->widget() == view) return;
    // setWidget deletes the widget it replaces, so the old view must be taken out first. Giving it
    // this parent keeps it from being left as a parentless window.
    if (QWidget* previous = m_scrollArea->takeWidget()) {
        previous->hide();
        previous->setParent(this);
    }
    m_scrollArea->setWidget(view);
    view->show();
}

// The swap comes before the cursor update, which works on whatever widget the scroll area holds.
void CQtWBContainerView::SetCurView(int index) {
    CVLAbsContainerView::SetCurView(index);
    ShowCurrentView();
    if (m_curView && m_curView->GetPage()) UpdateCurViewCursor(m_curView->GetPage()->GetCurTool());
}

void CQtWBContainerView::UpdateCurViewCursor(int toolType) {
    if (!m_scrollArea) return;
    auto* view = qobject_cast<QWidget*>(m_scrollArea->widget());
    if (!view) return;
    view->unsetCursor();
    view->setCursor(Qt::ArrowCursor);
    // Without permission the arrow set above stays, whatever the tool.
    if (m_permission > 0) {
        qCDebug(lcSketchpad, "[whiteboard] CQtWBContainerView::UpdateCurViewCursor(nTool%d)", toolType);
        switch (toolType) {
            case WBTool_Pen:
            case WBTool_Marker:
                view->setCursor(Qt::CrossCursor);
                break;
            case WBTool_Drag:
                view->setCursor(Qt::ClosedHandCursor);
                break;
            default:
                view->setCursor(Qt::ArrowCursor);
                break;
        }
    }
    view->activateWindow();
    m_scrollArea->activateWindow();
}

// Only permission 2 and above reports. A move at 0 ms starts the timer and moves up to 799 ms are
// dropped here, but the report reads the bars when the timer fires, so it carries the position
// reached by then.
void CQtWBContainerView::slot_OnScrollValueChanged(int) {
    if (m_permission < 2) return;
    const qint64 now = Now();
    if (now - m_lastScrollReport < kScrollReportMs) return;
    m_lastScrollReport = now;
    m_scrollTimer->start(kScrollReportMs);
}

void CQtWBContainerView::slot_PostScrollEvent() {
    if (!m_owner || !m_scrollArea || !m_doc) return;
    QScrollBar* hb = m_scrollArea->horizontalScrollBar();
    QScrollBar* vb = m_scrollArea->verticalScrollBar();
    // Position 300 of 1200 gives 2500. The product is taken in 64 bits because value * 10000 can
    // exceed an int, and a bar with nothing to scroll reports 0 instead of dividing by zero.
    const int64_t x = hb->maximum() < 1 ? 0 : static_cast<int64_t>(hb->value()) * 10000 / hb->maximum();
    const int64_t y = vb->maximum() < 1 ? 0 : static_cast<int64_t>(vb->value()) * 10000 / vb->maximum();
    m_owner->PostNotify(m_doc->GetId(), WBNotify_ScrollRate, x, y);
}

void CQtWBContainerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Resize(event->size().width(), event->size().height());
}
