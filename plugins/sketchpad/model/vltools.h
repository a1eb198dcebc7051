// The drawing tools of a page: they turn mouse events (page coordinates) into
// changes of the page's objects and into notifications to the model root.
//
// Thread: the GUI thread.
#pragma once

#include "wbmodel/ipage.h"

namespace velmora {

class CVLBaseTool : public IDrawTool {
public:
    void SetWhiteBoard(IWhiteBoard* owner) override { m_owner = owner; }
    void SetPage(IPage* page) override { m_page = page; }
    void Activate(bool) override {}

protected:
    // Posts to the owner under the page's document id; nothing without one.
    void Post(int type, int64_t p1, int64_t p2);

    IWhiteBoard* m_owner = nullptr;
    IPage* m_page = nullptr;
};

class CVLNormalTool : public CVLBaseTool {
public:
    void OnMouseDown(int, int) override {}
    void OnMouseUp(int, int) override {}
    void OnMouseMove(int, int) override {}
};

// The pen: a path per stroke.
class CVLDrawTool : public CVLBaseTool {
public:
    void OnMouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;

protected:
    virtual int ObjectType() const { return WBObject_Path; }
    IDrawObject* m_current = nullptr;
};

// The highlighter: a marker path per stroke.
class CVLMarkerPenTool : public CVLDrawTool {
protected:
    int ObjectType() const override { return WBObject_MarkPath; }
};

class CVLSelectTool : public CVLBaseTool {
public:
    void OnMouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void Activate(bool active) override;

private:
    IDrawObject* m_selected = nullptr;
    int m_grabbedVertex = -1;
    int m_lastX = 0;
    int m_lastY = 0;
};

// The hand: scrolls the board in steps.
class CVLDragTool : public CVLBaseTool {
public:
    void OnMouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;

private:
    int m_lastX = 0;
    int m_lastY = 0;
    int m_stepX = 0;
    int m_stepY = 0;
    bool m_dragging = false;
};

class CVLEraseTool : public CVLBaseTool {
public:
    void OnMouseDown(int, int) override {}
    void OnMouseUp(int x, int y) override;
    void OnMouseMove(int, int) override {}
};

}  // namespace velmora
