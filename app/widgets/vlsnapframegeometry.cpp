/*
 * Holds the region as eight points, clockwise from the top left, and works out hits, drags and the
 * correction at release. The even points are the corners and define the rectangle; the odd ones
 * are derived from them, so they are recomputed after corners change. A drag runs beginDrag(),
 * dragTo() for each move, then finishDrag(); resetTo() must come first to give a valid rectangle.
 * During the drag the region may leave the screen, and finishDrag() brings it back.
 */
#include "widgets/vlsnapframegeometry.h"

#include <QDebug>
#include <cmath>

#include "shell/logcategories.h"

namespace {

// Halves round upwards, also below zero.
int midpoint(int a, int b) { return static_cast<int>(std::floor((static_cast<double>(a) + b) / 2.0 + 0.5)); }

QPoint midpoint(const QPoint& a, const QPoint& b) { return QPoint(midpoint(a.x(), b.x()), midpoint(a.y(), b.y())); }

// Which corner flags a code of outside corners holds.
constexpr int kTopLeft = 8;
constexpr int kTopRight = 4;
constexpr int kBottomRight = 2;
constexpr int kBottomLeft = 1;

// 6 means both right corners are outside. 7 adds the bottom left and 14 the top left, so the
// region also crosses the bottom or the top. The other three tests read their codes the same way.
bool rightPulled(int code) { return code == 6 || code == 7 || code == 14; }
bool leftPulled(int code) { return code == 9 || code == 11 || code == 13; }
bool bottomPulled(int code) { return code == 3 || code == 7 || code == 11; }
bool topPulled(int code) { return code == 12 || code == 13 || code == 14; }

}  // namespace

// All points lie at the origin until resetTo() runs.
VLSnapframeGeometry::VLSnapframeGeometry() : m_points(8), m_savedPoints(8) {}

void VLSnapframeGeometry::resetTo(const QRect& screen) {
    m_points[0] = screen.topLeft();
    m_points[2] = screen.topRight();
    m_points[4] = screen.bottomRight();
    m_points[6] = screen.bottomLeft();
    recomputeMidpoints();
    // A release with no drag before it has a valid rectangle to return to.
    m_savedPoints = m_points;
}

RECT VLSnapframeGeometry::region() const {
    // The points lie on the last pixel inside, while RECT ends one past it: a 1920 x 1080 screen
    // at the origin has point 4 at (1919, 1079) and gives {0, 0, 1920, 1080}.
    return RECT{m_points[0].x(), m_points[0].y(), m_points[4].x() + 1, m_points[4].y() + 1};
}

void VLSnapframeGeometry::recomputeMidpoints() {
    m_points[1] = midpoint(m_points[0], m_points[2]);
    m_points[3] = midpoint(m_points[2], m_points[4]);
    m_points[5] = midpoint(m_points[6], m_points[4]);
    m_points[7] = midpoint(m_points[0], m_points[6]);
}

// A handle wins over a side: it returns at once, while a side hit is only remembered until all
// eight handles have been tried.
int VLSnapframeGeometry::hitTest(const QPoint& pos) const {
    const QPoint a(kLineWidth, kLineWidth);
    bool onSide = false;
    for (int i = 0; i < 8; ++i) {
        // Edges included.
        if (QRect(m_points[i] - a, m_points[i] + a).contains(pos)) {
            return i;
        }
        const QPoint& next = m_points[(i + 1) % 8];
        // Segments 0 to 3 run right or down, 4 to 7 left or up; swapping the ends of the latter
        // puts the top-left point first.
        const QRect band = i < 4 ? QRect(m_points[i] - a, next + a) : QRect(next - a, m_points[i] + a);
        if (band.contains(pos)) onSide = true;
    }
    if (onSide) {
        return kHitSide;
    }
    return kHitNone;
}

void VLSnapframeGeometry::beginDrag(int mode, const QPoint& pos) {
    // Kept for finishDrag(), which returns to it when all four corners end up outside.
    m_savedPoints = m_points;
    m_dragMode = mode;
    m_lastPos = pos;
}

void VLSnapframeGeometry::dragTo(const QPoint& pos) {
    if (m_dragMode < 0 || m_dragMode > kHitSide) return;
    QPoint d = pos - m_lastPos;
    // The middle of a side moves that side alone, so the movement along it is dropped.
    if (m_dragMode == 1 || m_dragMode == 5) d.setX(0);
    if (m_dragMode == 3 || m_dragMode == 7) d.setY(0);
    const int w = m_points[2].x() - m_points[0].x();
    const int h = m_points[4].y() - m_points[0].y();

    // The points that take the whole step, only its x or only its y, and the size that would
    // result.
    struct Lists {
        QVector<int> both, xOnly, yOnly;
        int newWidth, newHeight;
    };
    Lists l;
    switch (m_dragMode) {
        case 0:
            // The dragged corner takes the whole step and its two neighbours one axis each, which
            // keeps the shape a rectangle. Moving the left or top edge by a positive step shrinks
            // the region, hence the minus.
            l = {{0}, {6}, {2}, w - d.x(), h - d.y()};
            break;
        case 1:
            l = {{0, 1, 2}, {}, {}, w, h - d.y()};
            break;
        case 2:
            l = {{2}, {4}, {0}, w + d.x(), h - d.y()};
            break;
        case 3:
            l = {{2, 3, 4}, {}, {}, w + d.x(), h};
            break;
        case 4:
            l = {{4}, {2}, {6}, w + d.x(), h + d.y()};
            break;
        case 5:
            l = {{4, 5, 6}, {}, {}, w, h + d.y()};
            break;
        case 6:
            l = {{6}, {0}, {4}, w - d.x(), h + d.y()};
            break;
        case 7:
            l = {{0, 7, 6}, {}, {}, w - d.x(), h};
            break;
        default:
            l = {{0, 2, 4, 6}, {}, {}, w, h};
            break;
    }
    const bool widthSmall = l.newWidth < kMinWidth;
    const bool heightSmall = l.newHeight < kMinHeight;
    if (!widthSmall && !heightSmall) {
        for (int i : l.both) m_points[i] += d;
    } else {
        // An axis that would fall below its minimum stands still while the other goes on. With a
        // minimum of 96, a region 100 wide and 200 high whose point 0 is dragged by (10, 5) keeps
        // its width, and points 0 and 2 move down by 5.
        if (!widthSmall) l.xOnly += l.both;
        if (!heightSmall) l.yOnly += l.both;
    }
    if (!widthSmall) {
        for (int i : l.xOnly) m_points[i].rx() += d.x();
    }
    if (!heightSmall) {
        for (int i : l.yOnly) m_points[i].ry() += d.y();
    }
    recomputeMidpoints();
    // Advances even when an axis was refused, so the next step counts from the pointer.
    m_lastPos = pos;
}

// Replays a drag of one corner to the target, so its neighbours follow and the minimum size holds.
// A pull that would make an axis too small is therefore refused and left to the size step of
// finishDrag().
void VLSnapframeGeometry::moveCorner(int corner, const QPoint& target) {
    m_lastPos = m_points[corner];
    m_dragMode = corner;
    dragTo(target);
    m_dragMode = kHitNone;
}

void VLSnapframeGeometry::finishDrag(const QRect& screen) {
    const int left = screen.left();
    const int top = screen.top();
    const int right = screen.right();
    const int bottom = screen.bottom();
    int code = 0;
    if (!screen.contains(m_points[0])) code += kTopLeft;
    if (!screen.contains(m_points[2])) code += kTopRight;
    if (!screen.contains(m_points[4])) code += kBottomRight;
    if (!screen.contains(m_points[6])) code += kBottomLeft;

    if (code == 15) {
        // Four outside corners name no edge to pull in, so the region from before the drag
        // returns.
        m_points = m_savedPoints;
    } else {
        switch (code) {
            case 3:
                // The opposite edge stays, so the region is cut at the screen edge rather than
                // shifted.
                moveCorner(4, QPoint(m_points[4].x(), bottom));
                break;
            case 6:
                moveCorner(4, QPoint(right, m_points[4].y()));
                break;
            case 7:
                moveCorner(4, QPoint(right, bottom));
                break;
            case 9:
                moveCorner(0, QPoint(left, m_points[0].y()));
                break;
            case 11:
                // Left and bottom meet at neither point 0 nor point 4, so each edge is pulled by
                // its own corner; code 14 does the same for top and right.
                moveCorner(0, QPoint(left, m_points[0].y()));
                moveCorner(4, QPoint(m_points[4].x(), bottom));
                break;
            case 12:
                moveCorner(0, QPoint(m_points[0].x(), top));
                break;
            case 13:
                moveCorner(0, QPoint(left, top));
                break;
            case 14:
                moveCorner(0, QPoint(m_points[0].x(), top));
                moveCorner(4, QPoint(right, m_points[4].y()));
                break;
            // Code 0 ends here. A rectangle's corner cannot be outside without a neighbour beyond
            // the same edge, so 1, 2, 4, 5, 8 and 10 do not occur.
            default:
                break;
        }

        // The minimum size, against the screen edge that was pulled in.
        int targetWidth = m_points[2].x() - m_points[0].x();
        // Measured to the screen edge, as moveCorner() may have refused the pull and left the
        // points outside.
        if (rightPulled(code)) targetWidth = right - m_points[0].x();
        if (leftPulled(code)) targetWidth = m_points[4].x() - left;
        int targetHeight = m_points[4].y() - m_points[0].y();
        if (bottomPulled(code)) targetHeight = bottom - m_points[0].y();
        if (topPulled(code)) targetHeight = m_points[4].y() - top;

        bool done = targetWidth >= kMinWidth && targetHeight >= kMinHeight;
        if (!done && targetWidth < kMinWidth) {
            // With a minimum of 96 and the screen's right edge at 1919, a region from 1860 to 2100
            // has a target of 59. It lacks 37, so the left edge goes to 1823 and the right one to
            // 1919.
            const int s = kMinWidth - targetWidth;
            if (rightPulled(code)) {
                m_points[0].rx() -= s;
                m_points[6].rx() -= s;
                m_points[2].setX(right);
                m_points[4].setX(right);
            } else if (leftPulled(code)) {
                m_points[0].setX(left);
                m_points[6].setX(left);
                m_points[2].rx() += s;
                m_points[4].rx() += s;
            } else {
                done = true;
            }
        }
        if (!done && targetHeight < kMinHeight) {
            const int s = kMinHeight - targetHeight;
            if (bottomPulled(code)) {
                m_points[0].ry() -= s;
                m_points[2].ry() -= s;
                m_points[4].setY(bottom);
                m_points[6].setY(bottom);
            } else if (topPulled(code)) {
                m_points[0].setY(top);
                m_points[2].setY(top);
                m_points[4].ry() += s;
                m_points[6].ry() += s;
            } else {
                done = true;
            }
        }
        // The size step writes corners directly, without dragTo(), which would have updated the
        // midpoints.
        if (!done) recomputeMidpoints();
    }
    m_dragMode = kHitNone;
    qCDebug(lcWidgets) << "move after: " << m_points;
}
