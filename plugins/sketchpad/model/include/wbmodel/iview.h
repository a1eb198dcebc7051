// The views of a board: one page view per page inside one container view.
#pragma once

#include "wbmodel/idoc.h"
#include "wbmodel/ipenproperty.h"

class QWidget;

namespace velmora {

struct IWhiteBoard;

struct IView : public IMouseEvent {
    virtual void SetWhiteBoard(IWhiteBoard* owner) = 0;
    virtual void SetSize(int width, int height) = 0;
    virtual int GetHeight() = 0;
    virtual int GetWidth() = 0;
    virtual int GetX() = 0;
    virtual int GetY() = 0;
    virtual void Paint() = 0;
    virtual void Update() = 0;
    virtual void OnResize(int width, int height) = 0;
    virtual void SetPage(IPage* page) = 0;
    virtual IPage* GetPage() = 0;
    virtual ~IView() = default;
};

struct IContainerView : public IPenProperty {
    virtual void Attach(IWhiteBoard* owner, QWidget* parent, int width, int height) = 0;
    virtual void SetZoom(int zoom) = 0;
    virtual int GetZoom() = 0;
    virtual void ScrollToRate(int xRate, int yRate) = 0;
    virtual void Resize(int width, int height) = 0;
    virtual void SetBackColor(int red, int green, int blue, int alpha) = 0;
    virtual void SetDoc(IDoc* doc) = 0;
    virtual IDoc* GetDoc() = 0;
    virtual void SetPermission(int level) = 0;
    virtual void SetHScrollPos(int pos) = 0;
    virtual void SetVScrollPos(int pos) = 0;
    virtual int GetHScrollPos() = 0;
    virtual int GetVScrollPos() = 0;
    virtual int GetHScrollMax() = 0;
    virtual int GetVScrollMax() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetTool(int type) = 0;
    virtual IView* AddPage(int width, int height) = 0;
    virtual void AddView(IView* view) = 0;
    virtual void UpdateCurView() = 0;
    virtual void SetCurView(int index) = 0;
    virtual IView* GetCurView() = 0;
    virtual void RemoveView(int index) = 0;
    virtual int GetViewCount() = 0;
    // Forgets the owner and gives its pages and views none (the owner goes
    // first).
    virtual void Detach() = 0;
    // Destroys the board (its widget and document).
    virtual ~IContainerView() = default;
};

}  // namespace velmora
