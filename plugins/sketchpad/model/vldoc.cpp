/*
 * Owns the pages in order and hands pen values, permission and tool to each page present at the
 * time of the call. Nothing of these is remembered, so a page added later does not receive earlier
 * values from here. Removed pages leave the numbering but stay allocated until the document is
 * destroyed.
 */
#include "vldoc.h"

#include "vlpage.h"
#include "wbmodel/iwhiteboard.h"

namespace velmora {

CVLDoc::~CVLDoc() {
    for (IPage* p : m_pages) delete p;
    // RemovePage only moves pages to this list, so they are freed here.
    for (IPage* p : m_removed) delete p;
}

void CVLDoc::SetLineWidth(int width) {
    for (IPage* p : m_pages) p->Pen()->SetLineWidth(width);
}

void CVLDoc::SetPenColor(int red, int green, int blue, int alpha) {
    for (IPage* p : m_pages) p->Pen()->SetPenColor(red, green, blue, alpha);
}

void CVLDoc::SetFill(bool fill) {
    for (IPage* p : m_pages) p->Pen()->SetFill(fill);
}

void CVLDoc::SetLineStyle(int style) {
    for (IPage* p : m_pages) p->Pen()->SetLineStyle(style);
}

// Returns null once the document holds kWBMaxPages pages, so callers must check the result. The
// new page's index is the page count before it is added.
IPage* CVLDoc::AddPage(int width, int height) {
    if (m_pages.size() >= static_cast<size_t>(kWBMaxPages)) return nullptr;
    auto* page = new CVLPage;
    page->SetPageSize(WBClampPageSide(width), WBClampPageSide(height));
    page->SetDocId(m_id);
    page->SetIndex(static_cast<int>(m_pages.size()));
    m_pages.push_back(page);
    return page;
}

void CVLDoc::RemovePage(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_pages.size()) return;
    m_removed.push_back(m_pages[static_cast<size_t>(index)]);
    m_pages.erase(m_pages.begin() + index);
    // Keeps each page's index equal to its position: after page 1 of 0 to 3 is removed, the former
    // pages 2 and 3 become 1 and 2.
    for (size_t i = 0; i < m_pages.size(); ++i) m_pages[i]->SetIndex(static_cast<int>(i));
}

int CVLDoc::GetPageWidth(int index) {
    IPage* p = GetPage(index);
    return p ? p->GetPageWidth() : 0;
}

int CVLDoc::GetPageHeight(int index) {
    IPage* p = GetPage(index);
    return p ? p->GetPageHeight() : 0;
}

IPage* CVLDoc::GetPage(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_pages.size()) return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

// Returns false without an owner or a platform delegate, which does the writing.
bool CVLDoc::SaveAsTiff(const WBString& path) {
    if (!m_owner) return false;
    IWhiteBoardPlatformDelegate* delegate = m_owner->GetPlatformDelegate();
    if (!delegate) return false;
    return delegate->SaveDocAsTiff(path, this);
}

void CVLDoc::SetPermission(int level) {
    for (IPage* p : m_pages) p->SetPermission(level);
}

void CVLDoc::SetTool(int type) {
    for (IPage* p : m_pages) p->SetCurTool(type);
}

}  // namespace velmora
