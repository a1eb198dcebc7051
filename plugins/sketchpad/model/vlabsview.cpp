/*
 * Forwards mouse events to the page and then calls Update, and gives the offscreen image and the
 * page the same view size. Without a page, mouse events are dropped and nothing is updated. The
 * owner must be set before the size, since both the draw driver and the image come from its
 * platform delegate.
 */
#include "vlabsview.h"

#include "wbmodel/iwhiteboard.h"

namespace velmora {

CVLAbsView::~CVLAbsView() = default;

void CVLAbsView::OnMouseDown(int x, int y) {
    if (!m_page) return;
    m_page->OnMouseDown(x, y);
    Update();
}

void CVLAbsView::OnMouseUp(int x, int y) {
    if (!m_page) return;
    m_page->OnMouseUp(x, y);
    Update();
}

void CVLAbsView::OnMouseMove(int x, int y) {
    if (!m_page) return;
    m_page->OnMouseMove(x, y);
    Update();
}

void CVLAbsView::SetWhiteBoard(IWhiteBoard* owner) {
    m_owner = owner;
    // The driver is made once and kept, even if the owner is later cleared or replaced.
    if (owner && !m_driver) {
        if (IWhiteBoardPlatformDelegate* d = owner->GetPlatformDelegate()) m_driver.reset(d->CreateDrawDriver());
    }
}

// Clamping comes first: 0 becomes 1 and 9000 becomes 8192. Unlike OnResize, this does not call
// Update.
void CVLAbsView::SetSize(int width, int height) {
    width = WBClampViewSide(width);
    height = WBClampViewSide(height);
    if (m_owner) {
        if (IWhiteBoardPlatformDelegate* d = m_owner->GetPlatformDelegate())
            m_image.reset(d->CreateImage(width, height));
    }
    if (m_page) m_page->SetViewSize(width, height);
}

void CVLAbsView::OnResize(int width, int height) {
    width = WBClampViewSide(width);
    height = WBClampViewSide(height);
    if (m_page) m_page->SetViewSize(width, height);
    if (m_owner) {
        // Frees the old image before the new one is created, so both are not held at once.
        m_image.reset();
        if (IWhiteBoardPlatformDelegate* d = m_owner->GetPlatformDelegate())
            m_image.reset(d->CreateImage(width, height));
    }
    Update();
}

}  // namespace velmora
