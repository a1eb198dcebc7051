// Pen attributes shared by the model's levels (root, board, document, page,
// object). Colours are packed RGBA, red in the top byte.
#pragma once

namespace velmora {

struct IPenProperty {
    virtual void SetLineWidth(int width) = 0;
    virtual void SetPenColor(int red, int green, int blue, int alpha) = 0;
    virtual void SetFill(bool fill) = 0;
    virtual void SetLineStyle(int style) = 0;
    virtual int GetLineWidth() = 0;
    virtual int GetPenColor() = 0;
    virtual bool GetFill() = 0;
    virtual int GetLineStyle() = 0;

protected:
    ~IPenProperty() = default;
};

// Left-button mouse events, in view pixels (pages, views) or page
// coordinates (tools, objects).
struct IMouseEvent {
    virtual void OnMouseDown(int x, int y) = 0;
    virtual void OnMouseUp(int x, int y) = 0;
    virtual void OnMouseMove(int x, int y) = 0;

protected:
    ~IMouseEvent() = default;
};

}  // namespace velmora
