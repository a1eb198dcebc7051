/*
 * Keeps the draw objects of one page and feeds the current tool with mouse positions converted
 * from view to page coordinates. The order of m_objects is the z-order: DrawAll walks it forwards,
 * HitTest backwards, so the object painted last is hit first. Tools are built on first request and
 * then reused, and new objects take their look from the page's pen. Page size, view size and draw
 * driver may be set in any order, since each setter ends in RecalcScale.
 */
#include "vlpage.h"

#include <algorithm>
#include <atomic>

#include "vldrawobject.h"
#include "vltools.h"
#include "wbmodel/iwhiteboard.h"

namespace velmora {

namespace {
// The lower half of object ids, shared by every page of the process. The
// upper half is the participant's prefix, so ids of two participants never
// meet.
std::atomic<uint32_t> g_objectCounter{0};

// Multiplies in double and truncates toward zero: 5 at scale 1.5 is 7.5 and becomes 7.
int ToPage(int v, float scale) { return static_cast<int>(static_cast<double>(v) * scale); }
}  // namespace

// CreateDrawObject increments before use, so after a reset to 0 the next object's lower half is 1.
void CVLPage::ResetObjectCounter(uint16_t value) { g_objectCounter = value; }

// The page owns its objects. RemoveObject moves a pointer from one list to the other, so each is
// deleted once, provided nobody adds the same pointer twice.
CVLPage::~CVLPage() {
    for (IDrawObject* o : m_objects) delete o;
    for (IDrawObject* o : m_removed) delete o;
}

void CVLPage::OnMouseDown(int x, int y) {
    if (MouseAllowed()) m_curTool->OnMouseDown(ToPage(x, m_scaleX), ToPage(y, m_scaleY));
}

void CVLPage::OnMouseUp(int x, int y) {
    if (MouseAllowed()) m_curTool->OnMouseUp(ToPage(x, m_scaleX), ToPage(y, m_scaleY));
}

void CVLPage::OnMouseMove(int x, int y) {
    if (MouseAllowed()) m_curTool->OnMouseMove(ToPage(x, m_scaleX), ToPage(y, m_scaleY));
}

void CVLPage::SetWhiteBoard(IWhiteBoard* owner) {
    m_owner = owner;
    // Each tool holds its own copy of the owner pointer, so tools built earlier must be told as
    // well.
    for (auto& [type, tool] : m_tools) tool->SetWhiteBoard(owner);
    GetTool(WBTool_None);
}

void CVLPage::DrawAll() {
    for (IDrawObject* o : m_objects) {
        // The driver is passed on at every draw, so objects added after SetDrawDriver get the
        // current one too.
        o->SetDrawDriver(m_driver);
        o->Draw();
    }
}

void CVLPage::SetDrawDriver(IDrawDriver* driver) {
    m_driver = driver;
    RecalcScale();
}

IDrawObject* CVLPage::CreateDrawObject(int type) {
    CVLDrawObject* object = nullptr;
    switch (type) {
        case WBObject_Line:
            object = new CDrawLine;
            break;
        case WBObject_Indicator:
            object = new CDrawIndicator;
            break;
        case WBObject_MarkPath:
            object = new CDrawMarkPath;
            break;
        default:
            // An unknown type yields a plain path instead of null.
            object = new CDrawPath;
            break;
    }
    uint32_t next;
    uint32_t current = g_objectCounter.load();
    // A failed exchange reloads current and tries again, so two threads cannot take the same step.
    // The lower half runs from 0 to 65534: after 65534 comes 65535 % 65535 = 0. With prefix 3 and
    // next 7 the id is 0x00030007.
    do {
        next = (current + 1) % 65535;
    } while (!g_objectCounter.compare_exchange_weak(current, next));
    const uint32_t prefix = m_owner ? m_owner->GetIdPrefix() : 0;
    object->SetId(static_cast<int>((prefix << 16) | next));
    object->SetLineStyle(m_pen.lineStyle);
    object->SetLineWidth(m_pen.lineWidth);
    object->SetPenColor(m_pen.color.red, m_pen.color.green, m_pen.color.blue, m_pen.color.alpha);
    object->SetFill(m_pen.fill);
    return object;
}

IDrawTool* CVLPage::GetTool(int type) {
    auto it = m_tools.find(type);
    if (it != m_tools.end()) return it->second.get();
    std::unique_ptr<IDrawTool> tool;
    switch (type) {
        case WBTool_None:
            tool.reset(new CVLNormalTool);
            break;
        case WBTool_Pen:
            tool.reset(new CVLDrawTool);
            break;
        case WBTool_Marker:
            tool.reset(new CVLMarkerPenTool);
            break;
        case WBTool_Select:
            tool.reset(new CVLSelectTool);
            break;
        case WBTool_Drag:
            tool.reset(new CVLDragTool);
            break;
        case WBTool_Erase:
            tool.reset(new CVLEraseTool);
            break;
        default:
            return nullptr;
    }
    // A tool must know its owner and page before it sees a mouse event. An unsupported type has
    // already returned, so the map holds no null entries.
    tool->SetWhiteBoard(m_owner);
    tool->SetPage(this);
    IDrawTool* raw = tool.get();
    m_tools[type] = std::move(tool);
    return raw;
}

void CVLPage::AddObject(IDrawObject* object) {
    if (object) m_objects.push_back(object);
}

void CVLPage::RemoveObject(int id) {
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [id](IDrawObject* o) { return o->GetId() == id; });
    if (it == m_objects.end()) return;
    // The object is parked, not deleted, because tools such as CVLSelectTool may still hold a raw
    // pointer to it.
    m_removed.push_back(*it);
    m_objects.erase(it);
}

IDrawObject* CVLPage::FindObject(int id) {
    for (IDrawObject* o : m_objects)
        if (o->GetId() == id) return o;
    return nullptr;
}

IDrawObject* CVLPage::GetObjectAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_objects.size()) return nullptr;
    return m_objects[static_cast<size_t>(index)];
}

IDrawObject* CVLPage::HitTest(const WBPoint* point) {
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
        if ((*it)->ContainsPoint(point)) return *it;
    return nullptr;
}

void CVLPage::SetPageSize(int width, int height) {
    m_pageWidth = width;
    m_pageHeight = height;
    RecalcScale();
}

void CVLPage::SetViewSize(int width, int height) {
    m_viewWidth = width;
    m_viewHeight = height;
    RecalcScale();
}

void CVLPage::RecalcScale() {
    // Until all four sizes are positive the previous scale stands, which also avoids a division by
    // zero. A page 1000 wide in a view 500 wide gives 2.0.
    if (m_pageWidth > 0 && m_pageHeight > 0 && m_viewWidth > 0 && m_viewHeight > 0) {
        m_scaleX = static_cast<float>(m_pageWidth) / static_cast<float>(m_viewWidth);
        m_scaleY = static_cast<float>(m_pageHeight) / static_cast<float>(m_viewHeight);
    }
    if (m_driver) m_driver->SetScale(m_scaleX, m_scaleY);
}

void CVLPage::SetCurTool(int type) {
    m_curToolType = type;
    if (m_curTool) m_curTool->Activate(false);
    // For an unsupported type this becomes null, and MouseAllowed then drops mouse input.
    m_curTool = GetTool(type);
    if (m_curTool) m_curTool->Activate(true);
}

}  // namespace velmora
