// Drawing surfaces: an offscreen image and the driver that paints draw
// objects into it, scaling page coordinates to view pixels.
#pragma once

#include <vector>

#include "wbmodel/wbtypes.h"

class QWidget;
class QPixmap;

namespace velmora {

struct IImage {
    virtual bool Create(int width, int height) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual QPixmap* GetPixmap() = 0;
    virtual ~IImage() = default;
};

struct IDrawDriver {
    virtual void Init(QWidget* target, IImage* image) = 0;
    virtual void SetScale(float scaleX, float scaleY) = 0;
    virtual void DrawLine(const WBPen* pen, int x1, int y1, int x2, int y2) = 0;
    virtual void DrawRect(const WBPen* pen, int x, int y, int width, int height) = 0;
    virtual void DrawImage(IImage* image, int x, int y, int width, int height) = 0;
    virtual void DrawPolyline(const WBPen* pen, const std::vector<WBPoint>& points) = 0;
    virtual ~IDrawDriver() = default;
};

}  // namespace velmora
