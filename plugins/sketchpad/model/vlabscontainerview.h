// The toolkit-independent half of a board's widget: the document (owned), one
// page view per page, pen values, zoom, background and permission; it scrolls
// on ScrollBy notifications for its own document.
//
// Thread: the GUI thread.
#pragma once

#include <vector>

#include "wbmodel/iview.h"

namespace velmora {

class CVLAbsContainerView : public IContainerView, public INotifyMessageListener {
public:
    CVLAbsContainerView() = default;
    ~CVLAbsContainerView() override;

    void SetLineWidth(int width) override;
    void SetPenColor(int red, int green, int blue, int alpha) override;
    void SetFill(bool fill) override;
    void SetLineStyle(int style) override;
    int GetLineWidth() override { return m_lineWidth; }
    int GetPenColor() override { return m_color.Packed(); }
    bool GetFill() override { return m_fill; }
    int GetLineStyle() override { return m_lineStyle; }

    void Attach(IWhiteBoard* owner, QWidget* parent, int width, int height) override;
    void SetZoom(int zoom) override { m_zoom = zoom; }
    int GetZoom() override { return m_zoom; }
    void SetBackColor(int red, int green, int blue, int alpha) override { m_backColor = {red, green, blue, alpha}; }
    void SetDoc(IDoc* doc) override;
    IDoc* GetDoc() override { return m_doc; }
    void SetPermission(int level) override;
    void SetTool(int type) override;
    void AddView(IView* view) override;
    void UpdateCurView() override;
    void SetCurView(int index) override;
    IView* GetCurView() override { return m_curView; }
    void RemoveView(int index) override;
    int GetViewCount() override { return static_cast<int>(m_views.size()); }
    void Detach() override;

    bool OnNotifyMessage(const WBNotifyMsg& msg) override;

    int GetPermission() const { return m_permission; }
    IWhiteBoard* GetOwner() const { return m_owner; }
    WBColor GetBackColor() const { return m_backColor; }

protected:
    // Takes the view out of the lists (the toolkit part destroys it).
    void ForgetViews();

    int m_zoom = 100;
    IDoc* m_doc = nullptr;
    std::vector<IView*> m_views;
    std::vector<IView*> m_removedViews;
    WBColor m_backColor{230, 230, 230, 255};
    IWhiteBoard* m_owner = nullptr;
    int m_lineWidth = 10;
    WBColor m_color{0, 0, 0, 0};
    int m_lineStyle = 0;
    bool m_fill = false;
    IView* m_curView = nullptr;
    int m_permission = 0;
};

}  // namespace velmora
