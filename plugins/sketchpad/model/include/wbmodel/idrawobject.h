// A draw object of a page (a stroke) and its editing operations.
#pragma once

#include <vector>

#include "wbmodel/idrawdriver.h"
#include "wbmodel/ipenproperty.h"
#include "wbmodel/wbtypes.h"

namespace velmora {

struct IDrawObject : public IMouseEvent {
    virtual void SetId(int id) = 0;
    virtual int GetId() = 0;
    virtual void SetType(int type) = 0;
    virtual int GetType() = 0;
    virtual void Draw() = 0;
    virtual void SetDrawDriver(IDrawDriver* driver) = 0;
    virtual void SetBounds(const WBRect* bounds) = 0;
    virtual const WBRect* GetBounds() = 0;
    virtual void RecalcBounds() = 0;
    virtual bool ContainsPoint(const WBPoint* point) = 0;
    // The point sequence, null for an object without one.
    virtual std::vector<WBPoint>* GetPoints() = 0;
    virtual ~IDrawObject() = default;

    // The other faces of every draw object.
    virtual IPenProperty* Pen() = 0;
    virtual struct IDrawObjectEditMode* EditMode() = 0;
};

struct IDrawObjectEditMode {
    virtual void SetSelected(bool selected) = 0;
    virtual int HitVertex(int x, int y) = 0;
    virtual void MoveVertex(int index, int x, int y) = 0;
    virtual void Offset(int dx, int dy) = 0;

protected:
    ~IDrawObjectEditMode() = default;
};

}  // namespace velmora
