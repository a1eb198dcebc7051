// A board's document: id, name and the ordered pages, which it owns.
//
// Thread: the GUI thread.
#pragma once

#include <vector>

#include "wbmodel/idoc.h"

namespace velmora {

class CVLDoc : public IDoc {
public:
    CVLDoc() = default;
    ~CVLDoc() override;
    CVLDoc(const CVLDoc&) = delete;
    CVLDoc& operator=(const CVLDoc&) = delete;

    // Pen values go to every page; the document keeps none of its own.
    void SetLineWidth(int width) override;
    void SetPenColor(int red, int green, int blue, int alpha) override;
    void SetFill(bool fill) override;
    void SetLineStyle(int style) override;
    int GetLineWidth() override { return 10; }
    int GetPenColor() override { return 255; }
    bool GetFill() override { return false; }
    int GetLineStyle() override { return 0; }

    void SetWhiteBoard(IWhiteBoard* owner) override { m_owner = owner; }
    void SetId(int id) override { m_id = id; }
    int GetId() override { return m_id; }
    int GetPageCount() override { return static_cast<int>(m_pages.size()); }
    IPage* AddPage(int width, int height) override;
    // The pages after it are renumbered, so no two pages share an index.
    void RemovePage(int index) override;
    int GetPageWidth(int index) override;
    int GetPageHeight(int index) override;
    IPage* GetPage(int index) override;
    bool SaveAsTiff(const WBString& path) override;
    void SetPermission(int level) override;
    void SetName(const WBString& name) override { m_name = name; }
    WBString GetName() override { return m_name; }
    void SetTool(int type) override;

private:
    int m_id = -1;
    std::vector<IPage*> m_pages;
    std::vector<IPage*> m_removed;
    WBString m_name;
    IWhiteBoard* m_owner = nullptr;
};

}  // namespace velmora
