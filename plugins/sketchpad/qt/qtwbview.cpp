/*
 * Turns Qt events into the page view's calls and paints in two stages: PaintPage draws background
 * and objects into the offscreen image, then Paint copies that image to the widget. Dragging is
 * tracked by m_pressed, set by a left press, so moves without one are not passed on.
 */
#include "qtwbview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

using namespace velmora;

CQtWBView::CQtWBView() : QWidget(nullptr) {}

CQtWBView::~CQtWBView() {}

void CQtWBView::SetSize(int width, int height) {
    CVLAbsView::SetSize(width, height);
    // A size change here raises a resizeEvent, which passes the new size to OnResize.
    setGeometry(0, 0, WBClampViewSide(width), WBClampViewSide(height));
}

void CQtWBView::PaintPage(const QPixmap* background) {
    if (!m_page) return;
    if (m_driver) {
        // The driver is pointed at the image on every paint, so it follows a replaced image.
        m_driver->Init(this, m_image.get());
        m_page->SetDrawDriver(m_driver.get());
    }
    QPixmap* pixmap = m_image ? m_image->GetPixmap() : nullptr;
    // This block ends the painter before DrawAll, because the driver opens its own on the same
    // pixmap and Qt allows only one active painter per device.
    if (pixmap && !pixmap->isNull()) {
        QPainter painter(pixmap);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        if (background && !background->isNull())
            painter.drawPixmap(0, 0, *background);
        else
            painter.fillRect(0, 0, width(), height(), QColor(255, 255, 255, 255));
    }
    m_page->DrawAll();
}

// Qt allows painting on a widget only during its paintEvent; to request a repaint, use Update.
void CQtWBView::Paint() {
    PaintPage(nullptr);
    QPixmap* pixmap = m_image ? m_image->GetPixmap() : nullptr;
    if (!pixmap) return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor(255, 255, 255, 255));
    painter.drawPixmap(0, 0, *pixmap);
}

void CQtWBView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    OnMouseDown(event->pos().x(), event->pos().y());
    m_pressed = true;
}

void CQtWBView::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = false;
    if (event->button() == Qt::LeftButton) OnMouseUp(event->pos().x(), event->pos().y());
}

void CQtWBView::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed) OnMouseMove(event->pos().x(), event->pos().y());
}

void CQtWBView::resizeEvent(QResizeEvent* event) { OnResize(event->size().width(), event->size().height()); }

void CQtWBView::paintEvent(QPaintEvent*) { Paint(); }

void CQtWBView::showEvent(QShowEvent*) { activateWindow(); }
