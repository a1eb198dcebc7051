/*
 * Collects mouse positions into strokes, keeps a bounding box around them and draws them through
 * the draw driver. Every added point goes through Append, which also grows the box. Draw checks
 * the driver and the point count, then calls the virtual DrawStroke, so the stroke classes share
 * the input, hit testing and handles and differ in how the line is drawn.
 */
#include "vldrawobject.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

void CVLDrawObject::SetBounds(const WBRect* bounds) {
    if (!bounds) return;
    m_bounds = *bounds;
    m_hasBounds = true;
}

// The edges do not count as inside: with x 0 and width 20, only 1 to 19 hit.
bool CVLDrawObject::ContainsPoint(const WBPoint* p) {
    if (!p) return false;
    const int64_t right = static_cast<int64_t>(m_bounds.x) + m_bounds.width;
    const int64_t bottom = static_cast<int64_t>(m_bounds.y) + m_bounds.height;
    return m_bounds.x < p->x && p->x < right && m_bounds.y < p->y && p->y < bottom;
}

void CVLDrawObject::SetPenColor(int red, int green, int blue, int alpha) { m_pen.color = {red, green, blue, alpha}; }

namespace {
// Saturates at the int32 limits instead of wrapping round.
int32_t ToInt32(int64_t v) {
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}
}  // namespace

void CVLDrawObject::ExtendBounds(const WBPoint& p) {
    // In 64 bits: points received from others may lie anywhere.
    const int64_t boxLeft = static_cast<int64_t>(p.x) - 10;
    const int64_t boxTop = static_cast<int64_t>(p.y) - 10;
    // An empty box is replaced, not merged, or its leftover position would stretch the result. A
    // first point (100, 50) gives x 90, y 40 and size 20 by 20; adding (130, 60) then gives the
    // same corner and size 50 by 30.
    if (!m_hasBounds || (m_bounds.width == 0 && m_bounds.height == 0)) {
        m_bounds = {ToInt32(boxLeft), ToInt32(boxTop), 20, 20};
        m_hasBounds = true;
        return;
    }
    const int64_t left = std::min<int64_t>(m_bounds.x, boxLeft);
    const int64_t top = std::min<int64_t>(m_bounds.y, boxTop);
    const int64_t right = std::max<int64_t>(static_cast<int64_t>(m_bounds.x) + m_bounds.width, boxLeft + 20);
    const int64_t bottom = std::max<int64_t>(static_cast<int64_t>(m_bounds.y) + m_bounds.height, boxTop + 20);
    m_bounds = {ToInt32(left), ToInt32(top), ToInt32(right - left), ToInt32(bottom - top)};
}

void CDrawLine::Append(const WBPoint& p) {
    m_points.push_back(p);
    ExtendBounds(p);
}

void CDrawLine::OnMouseDown(int x, int y) { Append({x, y}); }

void CDrawLine::OnMouseMove(int x, int y) {
    const WBPoint p{x, y};
    if (p == m_lastPoint) return;
    m_lastPoint = p;
    Append(p);
}

// Appends even when the position equals the last one, so a click without movement still yields the
// two points Draw needs.
void CDrawLine::OnMouseUp(int x, int y) {
    m_lastPoint = {x, y};
    Append(m_lastPoint);
}

// ExtendBounds only grows the box, so shrinking it takes a restart from an empty one.
void CDrawLine::RecalcBounds() {
    m_hasBounds = false;
    m_bounds.width = 0;
    m_bounds.height = 0;
    for (const WBPoint& p : m_points) ExtendBounds(p);
}

void CDrawLine::Draw() {
    // DrawStroke and DrawHandles use the driver unchecked and rely on this test.
    if (m_points.size() < 2 || !m_driver) return;
    DrawStroke();
    if (m_selected) DrawHandles();
}

void CDrawLine::DrawStroke() {
    for (size_t i = 1; i < m_points.size(); ++i)
        m_driver->DrawLine(&m_pen, m_points[i - 1].x, m_points[i - 1].y, m_points[i].x, m_points[i].y);
}

void CDrawLine::DrawHandles() {
    WBPen outer;
    outer.lineWidth = 1;
    outer.fill = true;
    outer.color = {0, 174, 255, 255};
    WBPen inner = outer;
    inner.color = {255, 255, 255, 255};
    for (const WBPoint& p : m_points) {
        m_driver->DrawRect(&outer, p.x - 4, p.y - 4, 8, 8);
        // Drawn second and one unit smaller on each side, so the outer colour remains as a border.
        m_driver->DrawRect(&inner, p.x - 3, p.y - 3, 6, 6);
    }
}

// Returns the lowest matching index, or -1. For x 100, a vertex matches from 91 to 109, and
// likewise for y.
int CDrawLine::HitVertex(int x, int y) {
    for (size_t i = 0; i < m_points.size(); ++i) {
        const WBPoint& p = m_points[i];
        if (x - 10 < p.x && p.x < x + 10 && y - 10 < p.y && p.y < y + 10) return static_cast<int>(i);
    }
    return -1;
}

// The bounds still cover the vertex's old position until RecalcBounds is called.
void CDrawLine::MoveVertex(int index, int x, int y) {
    if (index < 0 || static_cast<size_t>(index) >= m_points.size()) return;
    m_points[static_cast<size_t>(index)] = {x, y};
    ExtendBounds({x, y});
}

void CDrawLine::Offset(int dx, int dy) {
    if (!m_selected) return;
    for (WBPoint& p : m_points) {
        p.x = ToInt32(static_cast<int64_t>(p.x) + dx);
        p.y = ToInt32(static_cast<int64_t>(p.y) + dy);
    }
    // Points and box shift by the same amount, so no recalculation is needed.
    m_bounds.x = ToInt32(static_cast<int64_t>(m_bounds.x) + dx);
    m_bounds.y = ToInt32(static_cast<int64_t>(m_bounds.y) + dy);
}

void CDrawPath::DrawStroke() { m_driver->DrawPolyline(&m_pen, m_points); }

// The alpha argument is ignored, so pure red packs to 0xFF00003C whatever alpha is passed.
void CDrawMarkPath::SetPenColor(int red, int green, int blue, int) { m_pen.color = {red, green, blue, kAlpha}; }

}  // namespace velmora
