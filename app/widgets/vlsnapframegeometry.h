// The rectangle of the screen-region selection frame: eight points in screen
// coordinates (clockwise from the top-left corner, corners at even indices),
// the hit test, drag steps with the minimum size, and the pull-back into the
// screen when a drag ends. Plain geometry: the screen comes in as a
// rectangle, so any screen layout can be worked on. UI thread.
#pragma once

#include <QPoint>
#include <QRect>
#include <QVector>

#include "platform/wintypes.h"

class VLSnapframeGeometry {
public:
    // Width of the drawn sides; also the half-size of every hit area.
    static constexpr int kLineWidth = 10;
    static constexpr int kMinWidth = 96;
    static constexpr int kMinHeight = 96;
    // Hit results besides the handle indices 0..7.
    static constexpr int kHitSide = 8;
    static constexpr int kHitNone = -1;

    VLSnapframeGeometry();

    // Corners on the rectangle's corners (its last pixel column and row).
    void resetTo(const QRect& screen);
    // Left, top, one past right, one past bottom.
    RECT region() const;
    const QVector<QPoint>& points() const { return m_points; }

    int hitTest(const QPoint& pos) const;

    int dragMode() const { return m_dragMode; }
    bool isDragging() const { return m_dragMode != kHitNone; }
    // Starts a drag of a handle (0..7) or of the whole rectangle (8).
    void beginDrag(int mode, const QPoint& pos);
    void dragTo(const QPoint& pos);
    // Ends the drag: the rectangle is pulled back inside the screen and kept
    // at least the minimum size; entirely outside, it returns to where the
    // drag began.
    void finishDrag(const QRect& screen);

private:
    void recomputeMidpoints();
    void moveCorner(int corner, const QPoint& target);

    QVector<QPoint> m_points;
    QVector<QPoint> m_savedPoints;
    QPoint m_lastPos;
    int m_dragMode = kHitNone;
};
