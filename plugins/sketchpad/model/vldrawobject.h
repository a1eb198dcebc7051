// Draw objects of a page: the base (pen, bounds, selection) and the stroke
// classes. Coordinates are page coordinates.
//
// Thread: the GUI thread.
#pragma once

#include <vector>

#include "wbmodel/idrawobject.h"

namespace velmora {

class CVLDrawObject : public IDrawObject, public IPenProperty, public IDrawObjectEditMode {
public:
    CVLDrawObject() = default;
    ~CVLDrawObject() override = default;

    // IMouseEvent: the base ignores the mouse.
    void OnMouseDown(int, int) override {}
    void OnMouseUp(int, int) override {}
    void OnMouseMove(int, int) override {}

    void SetId(int id) override { m_id = id; }
    int GetId() override { return m_id; }
    void SetType(int type) override { m_type = type; }
    int GetType() override { return m_type; }
    void Draw() override {}
    void SetDrawDriver(IDrawDriver* driver) override { m_driver = driver; }
    void SetBounds(const WBRect* bounds) override;
    const WBRect* GetBounds() override { return &m_bounds; }
    void RecalcBounds() override {}
    bool ContainsPoint(const WBPoint* point) override;
    std::vector<WBPoint>* GetPoints() override { return nullptr; }
    IPenProperty* Pen() override { return this; }
    IDrawObjectEditMode* EditMode() override { return this; }

    void SetLineWidth(int width) override { m_pen.lineWidth = width; }
    void SetPenColor(int red, int green, int blue, int alpha) override;
    void SetFill(bool fill) override { m_pen.fill = fill; }
    void SetLineStyle(int style) override { m_pen.lineStyle = style; }
    int GetLineWidth() override { return m_pen.lineWidth; }
    int GetPenColor() override { return m_pen.color.Packed(); }
    bool GetFill() override { return m_pen.fill; }
    int GetLineStyle() override { return m_pen.lineStyle; }

    void SetSelected(bool selected) override { m_selected = selected; }
    int HitVertex(int, int) override { return -1; }
    void MoveVertex(int, int, int) override {}
    void Offset(int, int) override {}

    bool IsSelected() const { return m_selected; }
    const WBPen& GetPen() const { return m_pen; }

protected:
    // Grows the bounds by the 20 by 20 box around p.
    void ExtendBounds(const WBPoint& p);

    int m_id = -1;
    int m_type = -1;
    IDrawDriver* m_driver = nullptr;
    WBPen m_pen;
    WBRect m_bounds;
    WBPoint m_lastPoint;
    bool m_hasBounds = false;
    bool m_selected = false;
};

// A stroke drawn one segment per pair of points.
class CDrawLine : public CVLDrawObject {
public:
    CDrawLine() { m_type = WBObject_Line; }

    void OnMouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void Draw() override;
    void RecalcBounds() override;
    std::vector<WBPoint>* GetPoints() override { return &m_points; }
    int HitVertex(int x, int y) override;
    void MoveVertex(int index, int x, int y) override;
    void Offset(int dx, int dy) override;

protected:
    void Append(const WBPoint& p);
    virtual void DrawStroke();
    void DrawHandles();

    std::vector<WBPoint> m_points;
};

// A stroke drawn as one connected path.
class CDrawPath : public CDrawLine {
public:
    CDrawPath() { m_type = WBObject_Path; }

protected:
    void DrawStroke() override;
};

// The highlighter: a path whose alpha is always 60.
class CDrawMarkPath : public CDrawPath {
public:
    static constexpr int kAlpha = 60;
    CDrawMarkPath() {
        m_type = WBObject_MarkPath;
        m_pen.color.alpha = kAlpha;
    }
    void SetPenColor(int red, int green, int blue, int alpha) override;
};

// The pointer indicator: no points, draws nothing.
class CDrawIndicator : public CVLDrawObject {
public:
    CDrawIndicator() { m_type = WBObject_Indicator; }
};

}  // namespace velmora
