// A page of a document: draw objects in z-order, the tools, the pen for new
// objects, and the scale between page and view.
//
// Thread: the GUI thread.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "wbmodel/ipage.h"

namespace velmora {

// The page is its own pen: Pen() returns this, and the setters change m_pen, which
// CreateDrawObject copies into new objects. Objects that already exist keep their values.
class CVLPage : public IPage, public IPenProperty {
public:
    CVLPage() = default;
    ~CVLPage() override;
    // A copy would share the raw object pointers, and both destructors would delete them.
    CVLPage(const CVLPage&) = delete;
    CVLPage& operator=(const CVLPage&) = delete;

    void OnMouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;

    void SetWhiteBoard(IWhiteBoard* owner) override;
    void SetDocId(int id) override { m_docId = id; }
    int GetDocId() override { return m_docId; }
    void SetIndex(int index) override { m_index = index; }
    int GetIndex() override { return m_index; }
    void DrawAll() override;
    void SetDrawDriver(IDrawDriver* driver) override;
    IDrawDriver* GetDrawDriver() override { return m_driver; }
    IDrawObject* CreateDrawObject(int type) override;
    IDrawTool* GetTool(int type) override;
    void AddObject(IDrawObject* object) override;
    void RemoveObject(int id) override;
    IDrawObject* FindObject(int id) override;
    IDrawObject* GetObjectAt(int index) override;
    // Counts the objects on the page; removed ones waiting in m_removed are left out.
    int GetObjectCount() override { return static_cast<int>(m_objects.size()); }
    IDrawObject* HitTest(const WBPoint* point) override;
    void SetPermission(int level) override { m_permission = level; }
    int GetPermission() override { return m_permission; }
    void SetPageSize(int width, int height) override;
    void SetViewSize(int width, int height) override;
    int GetPageWidth() override { return m_pageWidth; }
    int GetPageHeight() override { return m_pageHeight; }
    void SetCurTool(int type) override;
    int GetCurTool() override { return m_curToolType; }
    IPenProperty* Pen() override { return this; }

    void SetLineWidth(int width) override { m_pen.lineWidth = width; }
    void SetPenColor(int red, int green, int blue, int alpha) override { m_pen.color = {red, green, blue, alpha}; }
    void SetFill(bool fill) override { m_pen.fill = fill; }
    void SetLineStyle(int style) override { m_pen.lineStyle = style; }
    int GetLineWidth() override { return m_pen.lineWidth; }
    int GetPenColor() override { return m_pen.color.Packed(); }
    bool GetFill() override { return m_pen.fill; }
    int GetLineStyle() override { return m_pen.lineStyle; }

    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }

    // The 16-bit counter behind object ids (process-wide); the next id's
    // lower half. For tests.
    static void ResetObjectCounter(uint16_t value);

private:
    void RecalcScale();
    // Both parts start out false, so a new page ignores the mouse until it has a permission of at
    // least 1 and a current tool.
    bool MouseAllowed() const { return m_permission >= 1 && m_curTool; }

    int m_pageWidth = 0;
    int m_pageHeight = 0;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    // Page units per view unit; 1 until both sizes are known.
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    // Owned, bottom first; the last entry is on top.
    std::vector<IDrawObject*> m_objects;
    // Owned as well: objects taken off the page, kept alive until the page is destroyed so that
    // pointers to them stay valid.
    std::vector<IDrawObject*> m_removed;
    int m_permission = 0;
    // Borrowed and possibly null; RecalcScale checks it before use.
    IDrawDriver* m_driver = nullptr;
    int m_curToolType = 0;
    WBPen m_pen{10, {0, 0, 0, 255}, 0, false};
    // One tool per type, built by GetTool. Entries are not erased while the page lives, so a tool
    // keeps its state when the user switches away and back.
    std::map<int, std::unique_ptr<IDrawTool>> m_tools;
    // Points into m_tools and owns nothing; null before the first SetCurTool.
    IDrawTool* m_curTool = nullptr;
    IWhiteBoard* m_owner = nullptr;
    int m_docId = 0;
    int m_index = 0;
};

}  // namespace velmora
