/*
 * Passes a board's settings down to its document and ties the board's lifetime to the whiteboard
 * that owns it. Pen values and permission are stored here and forwarded if there is a document; a
 * tool choice is only forwarded. Attach registers for notifications, and OnNotifyMessage turns a
 * scroll request into new scroll positions. Detach has to run before the owner goes away, because
 * the destructor calls an owner that is still set.
 */
#include "vlabscontainerview.h"

#include "wbmodel/iwhiteboard.h"

namespace velmora {

// Deletes the document but none of the views.
CVLAbsContainerView::~CVLAbsContainerView() {
    if (m_owner) {
        m_owner->RemoveNotifyListener(this);
        m_owner->ForgetBoard(this);
    }
    delete m_doc;
}

void CVLAbsContainerView::Detach() {
    if (m_owner) m_owner->RemoveNotifyListener(this);
    m_owner = nullptr;
    for (IView* v : m_views) v->SetWhiteBoard(nullptr);
    for (IView* v : m_removedViews) v->SetWhiteBoard(nullptr);
    if (m_doc) {
        m_doc->SetWhiteBoard(nullptr);
        for (int i = 0; i < m_doc->GetPageCount(); ++i) m_doc->GetPage(i)->SetWhiteBoard(nullptr);
    }
}

void CVLAbsContainerView::SetLineWidth(int width) {
    m_lineWidth = width;
    if (m_doc) m_doc->SetLineWidth(width);
}

void CVLAbsContainerView::SetPenColor(int red, int green, int blue, int alpha) {
    m_color = {red, green, blue, alpha};
    if (m_doc) m_doc->SetPenColor(red, green, blue, alpha);
}

void CVLAbsContainerView::SetFill(bool fill) {
    m_fill = fill;
    if (m_doc) m_doc->SetFill(fill);
}

void CVLAbsContainerView::SetLineStyle(int style) {
    m_lineStyle = style;
    if (m_doc) m_doc->SetLineStyle(style);
}

void CVLAbsContainerView::Attach(IWhiteBoard* owner, QWidget*, int, int) {
    if (m_owner && m_owner != owner) m_owner->RemoveNotifyListener(this);
    m_owner = owner;
    if (owner) owner->AddNotifyListener(this);
}

// Takes ownership of the document. The equality test keeps a repeated call from deleting the very
// document being set.
void CVLAbsContainerView::SetDoc(IDoc* doc) {
    if (doc == m_doc) return;
    delete m_doc;
    m_doc = doc;
}

void CVLAbsContainerView::SetPermission(int level) {
    m_permission = level;
    if (m_doc) m_doc->SetPermission(level);
}

void CVLAbsContainerView::SetTool(int type) {
    if (m_doc) m_doc->SetTool(type);
}

void CVLAbsContainerView::AddView(IView* view) {
    if (view) m_views.push_back(view);
}

void CVLAbsContainerView::UpdateCurView() {
    if (m_curView) m_curView->Update();
}

void CVLAbsContainerView::SetCurView(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_views.size()) return;
    m_curView = m_views[static_cast<size_t>(index)];
}

// The view is parked, not destroyed, so Detach can still clear its owner.
void CVLAbsContainerView::RemoveView(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_views.size()) return;
    m_removedViews.push_back(m_views[static_cast<size_t>(index)]);
    m_views.erase(m_views.begin() + index);
}

// Emptying both lists keeps Detach from following pointers to destroyed views.
void CVLAbsContainerView::ForgetViews() {
    m_views.clear();
    m_removedViews.clear();
    m_curView = nullptr;
}

bool CVLAbsContainerView::OnNotifyMessage(const WBNotifyMsg& msg) {
    if (!m_doc || msg.docId != m_doc->GetId() || msg.type != WBNotify_ScrollBy) return false;
    // The low 32 bits of p1 are a signed step, and the 64-bit sum cannot overflow. With a maximum
    // of 100, position 30 and step -50 give -20, which becomes 0; position 90 and step 50 give
    // 140, which becomes 100.
    int64_t h = static_cast<int64_t>(GetHScrollPos()) + static_cast<int32_t>(msg.p1);
    if (h < 1) h = 0;
    if (h > GetHScrollMax()) h = GetHScrollMax();
    int64_t v = static_cast<int64_t>(GetVScrollPos()) + static_cast<int32_t>(msg.p2);
    if (v < 1) v = 0;
    if (v > GetVScrollMax()) v = GetVScrollMax();
    SetHScrollPos(static_cast<int>(h));
    SetVScrollPos(static_cast<int>(v));
    return false;
}

}  // namespace velmora
