/*
 * Draws lines, rectangles, images and polylines into the pixmap of the image given to Init. Each
 * draw call fetches that pixmap through Target, converts page coordinates with X and Y, and opens
 * a QPainter of its own that ends with the call. The scale from SetScale therefore affects later
 * calls only. Without a usable pixmap the draw calls do nothing.
 */
#include "qtwbdrawdriver.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace velmora;

CQtWBDrawDriver::CQtWBDrawDriver() {}

CQtWBDrawDriver::~CQtWBDrawDriver() {}

// Both pointers are borrowed: the image must outlive the drawing or be replaced by another Init.
void CQtWBDrawDriver::Init(QWidget* target, IImage* image) {
    m_target = target;
    m_image = image;
}

void CQtWBDrawDriver::SetScale(float scaleX, float scaleY) {
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}

// The scale is page units per pixel, so it divides: 101 at scale 2 gives 50, with the fraction cut
// off. A scale of 0 or less leaves the value unchanged, which also avoids a division by zero.
int CQtWBDrawDriver::X(int v) const {
    return m_scaleX > 0.0f ? static_cast<int>(static_cast<double>(v) / static_cast<double>(m_scaleX)) : v;
}

int CQtWBDrawDriver::Y(int v) const {
    return m_scaleY > 0.0f ? static_cast<int>(static_cast<double>(v) / static_cast<double>(m_scaleY)) : v;
}

QPixmap* CQtWBDrawDriver::Target() const {
    if (!m_image) return nullptr;
    QPixmap* pixmap = m_image->GetPixmap();
    return pixmap && !pixmap->isNull() ? pixmap : nullptr;
}

QPen CQtWBDrawDriver::MakePen(const WBPen& pen) {
    static const Qt::PenStyle kStyles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                           Qt::DashDotLine, Qt::DashDotDotLine, Qt::CustomDashLine};
    QPen q(QColor(pen.color.red & 0xFF, pen.color.green & 0xFF, pen.color.blue & 0xFF, pen.color.alpha & 0xFF));
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
    // Qt draws a pen of width 0 as a one-pixel line, so negative widths end up there too.
    q.setWidth(pen.lineWidth < 0 ? 0 : pen.lineWidth);
    const bool known = pen.lineStyle >= 0 && pen.lineStyle <= 5;
    q.setStyle(known ? kStyles[pen.lineStyle] : Qt::SolidLine);
    // Dash lengths count in pen widths: at width 2 this is 8 on, 4 off, 2 on, 4 off.
    if (q.style() == Qt::CustomDashLine) q.setDashPattern({4, 2, 1, 2});
    return q;
}

void CQtWBDrawDriver::DrawLine(const WBPen* pen, int x1, int y1, int x2, int y2) {
    QPixmap* pixmap = Target();
    if (!pixmap || !pen) return;
    QPainter painter(pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(MakePen(*pen));
    painter.drawLine(X(x1), Y(y1), X(x2), Y(y2));
}

void CQtWBDrawDriver::DrawRect(const WBPen* pen, int x, int y, int width, int height) {
    QPixmap* pixmap = Target();
    if (!pixmap || !pen) return;
    QPainter painter(pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect rect(X(x), Y(y), X(width), Y(height));
    // A filled rectangle has no outline, so the pen's width and style play no part.
    if (pen->fill) {
        painter.fillRect(rect, QColor(pen->color.red & 0xFF, pen->color.green & 0xFF, pen->color.blue & 0xFF,
                                      pen->color.alpha & 0xFF));
    } else {
        painter.setPen(MakePen(*pen));
        painter.drawRect(rect);
    }
}

void CQtWBDrawDriver::DrawImage(IImage* image, int x, int y, int width, int height) {
    QPixmap* pixmap = Target();
    if (!pixmap || !image || !image->GetPixmap()) return;
    QPainter painter(pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    // The source pixmap is stretched to the scaled rectangle, whatever its own size.
    painter.drawPixmap(QRect(X(x), Y(y), X(width), Y(height)), *image->GetPixmap());
}

void CQtWBDrawDriver::DrawPolyline(const WBPen* pen, const std::vector<WBPoint>& points) {
    QPixmap* pixmap = Target();
    if (!pixmap || !pen || points.empty()) return;
    // One path for all the points gives proper joins, and a translucent pen does not darken where
    // segments meet.
    QPainterPath path;
    path.moveTo(X(points[0].x), Y(points[0].y));
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(X(points[i].x), Y(points[i].y));
    QPainter painter(pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(MakePen(*pen));
    painter.drawPath(path);
}
