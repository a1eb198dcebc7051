/*
 * Turns page-coordinate mouse events into object edits and posts the outcome to the owner. Tools
 * borrow their objects from the page, which owns them. The meaning of p1 and p2 depends on the
 * message type: finished and changed objects travel as page index and object pointer, an erased
 * one as page index and id, a pointer move as x and y.
 */
#include "vltools.h"

#include <cmath>
#include <cstdlib>

#include "wbmodel/iwhiteboard.h"

namespace velmora {

// With CVLWhiteBoard as owner the handlers run before this returns, so an object that was posted
// may come back with fewer points.
void CVLBaseTool::Post(int type, int64_t p1, int64_t p2) {
    if (!m_owner || !m_page) return;
    m_owner->PostNotify(m_page->GetDocId(), type, p1, p2);
}

void CVLDrawTool::OnMouseDown(int x, int y) {
    if (!m_page) return;
    IDrawObject* object = m_page->CreateDrawObject(ObjectType());
    if (!object) return;
    // The page takes ownership here; m_current is a borrowed pointer.
    m_page->AddObject(object);
    m_current = object;
    m_current->OnMouseDown(x, y);
}

void CVLDrawTool::OnMouseMove(int x, int y) {
    if (!m_current) return;
    m_current->OnMouseMove(x, y);
    Post(WBNotify_Pointer, x, y);
}

void CVLDrawTool::OnMouseUp(int x, int y) {
    if (!m_current) return;
    m_current->OnMouseUp(x, y);
    Post(WBNotify_ObjectDone, m_page ? m_page->GetIndex() : 0, WBObjectParam(m_current));
}

void CVLSelectTool::OnMouseDown(int x, int y) {
    m_lastX = x;
    m_lastY = y;
    if (!m_page) return;
    if (m_selected) {
        // The current selection has first claim, by vertex and then by body, so it can be grabbed
        // even where another object covers it. Only a press outside it goes to the page's hit
        // test.
        m_grabbedVertex = m_selected->EditMode()->HitVertex(x, y);
        if (m_grabbedVertex != -1) return;
        const WBPoint p{x, y};
        if (m_selected->ContainsPoint(&p)) {
            m_selected->EditMode()->SetSelected(true);
            return;
        }
        m_selected->EditMode()->SetSelected(false);
        m_selected = nullptr;
    }
    const WBPoint p{x, y};
    if (IDrawObject* hit = m_page->HitTest(&p)) {
        m_selected = hit;
        m_selected->EditMode()->SetSelected(true);
    }
}

void CVLSelectTool::OnMouseMove(int x, int y) {
    if (!m_selected) return;
    if (m_grabbedVertex != -1) {
        m_selected->EditMode()->MoveVertex(m_grabbedVertex, x, y);
        return;
    }
    // Offset takes a difference, so the last position must follow each move: from 10 to 14 shifts
    // by 4. MoveVertex above takes the position itself.
    m_selected->EditMode()->Offset(x - m_lastX, y - m_lastY);
    m_lastX = x;
    m_lastY = y;
}

void CVLSelectTool::OnMouseUp(int, int) {
    m_grabbedVertex = -1;
    if (!m_selected || !m_owner) return;
    m_selected->RecalcBounds();
    Post(WBNotify_ObjectChanged, m_page ? m_page->GetIndex() : 0, WBObjectParam(m_selected));
}

void CVLSelectTool::Activate(bool) {
    // Clears the mark whether the tool is switched on or off. m_selected stays, and the next press
    // on that object marks it again.
    if (m_selected) m_selected->EditMode()->SetSelected(false);
}

void CVLDragTool::OnMouseDown(int x, int y) {
    m_lastX = x;
    m_lastY = y;
    m_dragging = true;
    m_stepX = 0;
    m_stepY = 0;
}

void CVLDragTool::OnMouseUp(int, int) {
    m_lastX = 0;
    m_lastY = 0;
    m_stepX = 0;
    m_stepY = 0;
    m_dragging = false;
}

void CVLDragTool::OnMouseMove(int x, int y) {
    if (x == m_lastX && y == m_lastY) return;
    int64_t dx = static_cast<int64_t>(x) - m_lastX;
    int64_t dy = static_cast<int64_t>(y) - m_lastY;
    if (m_dragging) {
        // The previous step is taken out of the difference. After a step of -10 at x 10, a reading
        // of x 5 gives -5 + 10 = 5 and so a further step of -5.
        dx -= m_stepX;
        dy -= m_stepY;
    }
    // The full distance goes to the longer axis, and a tie goes to y: dx 3 and dy 4 give 5, posted
    // as (0, -5). Below 2 the last position is left alone, so small moves add up.
    const int64_t d = static_cast<int64_t>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    if (d < 2) return;
    const int step = static_cast<int>(d > INT32_MAX ? INT32_MAX : d);
    if (std::llabs(dx) > std::llabs(dy)) {
        m_stepX = dx >= 0 ? -step : step;
        m_stepY = 0;
    } else {
        m_stepX = 0;
        m_stepY = dy >= 0 ? -step : step;
    }
    Post(WBNotify_ScrollBy, m_stepX, m_stepY);
    m_lastX = x;
    m_lastY = y;
}

void CVLEraseTool::OnMouseUp(int x, int y) {
    if (!m_page) return;
    const WBPoint p{x, y};
    IDrawObject* hit = m_page->HitTest(&p);
    if (!hit) return;
    const int id = hit->GetId();
    // The message carries the id, not the pointer, so it does not depend on the object staying on
    // the page.
    Post(WBNotify_ObjectErased, m_page->GetIndex(), id);
    m_page->RemoveObject(id);
}

}  // namespace velmora
