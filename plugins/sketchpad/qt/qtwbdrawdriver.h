// Paints draw objects into an offscreen image with QPainter, turning page
// coordinates into pixels by the page's scale (the pen width is not scaled).
//
// Thread: the GUI thread.
#pragma once

#include <QPen>

#include "wbmodel/idrawdriver.h"

class CQtWBDrawDriver : public velmora::IDrawDriver {
public:
    CQtWBDrawDriver();
    ~CQtWBDrawDriver() override;

    void Init(QWidget* target, velmora::IImage* image) override;
    void SetScale(float scaleX, float scaleY) override;
    void DrawLine(const velmora::WBPen* pen, int x1, int y1, int x2, int y2) override;
    void DrawRect(const velmora::WBPen* pen, int x, int y, int width, int height) override;
    void DrawImage(velmora::IImage* image, int x, int y, int width, int height) override;
    void DrawPolyline(const velmora::WBPen* pen, const std::vector<velmora::WBPoint>& points) override;

    // The QPen for a model pen; line styles outside 0-5 draw solid.
    static QPen MakePen(const velmora::WBPen& pen);

private:
    int X(int v) const;
    int Y(int v) const;
    QPixmap* Target() const;

    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    QWidget* m_target = nullptr;
    velmora::IImage* m_image = nullptr;
};
